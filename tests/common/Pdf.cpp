/*
 * Runs poppler's pdftotext and pdffonts as child processes and turns their output into what the
 * tests compare: the layout text whole or split into pages, the font table whole or as rows picked
 * out by a pattern, and each page's words with their boxes, parsed from the document that -bbox
 * writes. A tool that fails comes back from `run` as a marked string, never as an exception, so
 * the callers just compare texts.
 */
#include "tests/common/Pdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    // Waits at most two minutes; a timeout, a crash and a non-zero exit all give the failure text
    // with the tool's stderr.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdftotext(const QString &mode, const QString &path) {
    // The trailing "-" sends the text to standard output, which `run` reads.
    return run(QStringLiteral("pdftotext"), {mode, QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             path, QStringLiteral("-")});
}
} // namespace

QString pdfText(const QString &path) {
    return pdftotext(QStringLiteral("-layout"), path);
}

QStringList pdfPages(const QString &path) {
    // pdftotext ends each page with a form feed, so a two-page text splits into three parts, the
    // last one empty; that part is dropped. A text with no form feed stays a single element.
    QStringList pages = pdfText(path).split(u'\f');
    if (pages.size() > 1 && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfFonts(const QString &path) {
    return run(QStringLiteral("pdffonts"), {path});
}

QStringList pdfFontRows(const QString &path) {
    QStringList rows;
    const QStringList lines = pdfFonts(path).split(u'\n', Qt::SkipEmptyParts);
    // name, type (two words for "Type 1"), encoding, emb, sub, uni, object, id
    static const QRegularExpression row(
        QStringLiteral("^(\\S+)\\s+(Type 1|TrueType|Type 3|CID \\S+)\\s+(\\S+)\\s+(yes|no)\\s"));
    // Lines that do not match, such as the header and its dashed rule, are skipped.
    for (const QString &l : lines) {
        const auto m = row.match(l);
        if (m.hasMatch())
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(
                u'|');
    }
    return rows;
}

std::vector<std::vector<PdfWord>> pdfWords(const QString &path) {
    std::vector<std::vector<PdfWord>> pages;
    // The -bbox output has a `page` element for each page and a `word` element for each word, with
    // attributes xMin, yMin, xMax and yMax.
    QXmlStreamReader xml(pdftotext(QStringLiteral("-bbox"), path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.emplace_back();
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            const QXmlStreamAttributes a = xml.attributes();
            auto at = [&](const char *n) { return a.value(QLatin1String(n)).toDouble(); };
            const QPointF topLeft(at("xMin"), at("yMin"));
            const QPointF bottomRight(at("xMax"), at("yMax"));
            pages.back().push_back({QRectF(topLeft, bottomRight), xml.readElementText()});
        }
    }
    // A parse error keeps the pages read so far and only warns.
    if (xml.hasError())
        qWarning() << "pdftotext -bbox:" << xml.errorString();
    return pages;
}
