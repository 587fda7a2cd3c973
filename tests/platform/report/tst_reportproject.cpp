// Report projects without a database: loading, selection, refusals, static layout, the PDF
// that poppler reads, the setup dialog, the preview and the printer path.

#include "platform/report/Document.h"
#include "platform/report/Layout.h"
#include "platform/report/Model.h"
#include "platform/report/Report.h"
#include "platform/report/SetupDialog.h"
#include "tests/common/ModalAnswers.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QScreen>
#include <QtTest>

#include <map>

using report::Destination;
using report::ReportError;
using report::ReportProject;

namespace {

// Runs f and returns the message of a ReportError it throws, or an empty string if f returns
// normally. Other exception types are not caught and leave the test function. Comparisons against
// an expected message therefore fail with an empty actual value when no report error is raised.
QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const ReportError &e) {
        return e.message();
    }
    return QString();
}

// Three reports: the third's component name repeats the first's full name.
const QString kThree = projectXml(QStringLiteral(R"(
  <report name="Boletín de la instalación" component="Boletin">
    <band height="10"><text x="0" y="0" width="50" height="5">uno</text></band>
  </report>
  <report name="Listado" component="ListadoComp">
    <band height="10"><text x="0" y="0" width="50" height="5">dos</text></band>
  </report>
  <report name="Otro" component="boletín de la instalación">
    <band height="10"><text x="0" y="0" width="50" height="5">tres</text></band>
  </report>)"));

// Static bands: accents, word wrap, many bands over several pages, page numbers.
QString staticReport(int bands) {
    // Builds one band per number from 1 to bands, each 20 high with a single text "Banda i". A
    // count of zero adds no bands and leaves only the title. The page tests ask for 40 so that the
    // bands run over several A4 pages.
    QString body;
    for (int i = 1; i <= bands; ++i)
        body += QStringLiteral("    <band height=\"20\"><text x=\"0\" y=\"0\" width=\"100\" "
                               "height=\"5\">Banda %1</text></band>\n")
                    .arg(i);
    // The title's "debajo" text starts at y 12, below the wrapping text that starts at y 6 with
    // height 4.5. wordWrapGrowsBand relies on that gap to check that growth pushes lower items
    // down. The page footer's "%p" and "%n" become the page number and the page count, which
    // pageNumbers checks on every page.
    return projectXml(QStringLiteral(R"(
  <report name="Estático" component="Estatico">
    <page size="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
    <page-header height="10">
      <text x="0" y="0" width="100" height="6" size="12" bold="true">Cabecera de página</text>
    </page-header>
    <page-footer height="8">
      <page-number x="100" y="2" width="90" height="5" align="right" format="página %p de %n"/>
    </page-footer>
    <title height="12">
      <text x="0" y="0" width="190" height="5" font="Times" italic="true">Ñandú, cigüeña, pingüino: 1º, 2ª, 3 €</text>
      <text x="0" y="6" width="40" height="4.5" wrap="true">uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce</text>
      <text x="50" y="12" width="40" height="4.5" font="Courier">debajo</text>
      <rect x="45" y="0" width="2" height="10" stretch="true"/>
    </title>
)") + body + QStringLiteral("  </report>"));
}

} // namespace

// Qt Test runs the private slots in the order declared. Each slot ending in _data supplies the
// rows for the slot of the same name without the suffix. Every test writes its projects and
// outputs into m_dir, which lives as long as this object.
class TestReportProject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void projectPathJoins();
    void selectsByNameInAnyCase();
    void missingFile();
    void malformedFile();
    void unknownAttributeOrElement_data();
    void unknownAttributeOrElement();
    void realProjectsLoad();
    void parametersReachTheLayout();
    void wordWrapGrowsBand();
    void oneLineShrinks_data();
    void oneLineShrinks();
    void growthPushesDownAndBreaksPages();
    void pageNumbers();
    void pdfStandardFontsWinAnsi();
    void pagesHandedOverAsLaidOut();
    void pdfWrittenPageByPage();
    void setupCancelledGivesNoOutput();
    void setupChoosesFile();
    void previewNavigates();
    void previewFitsItsWindow();
    void previewOpensWithinTheScreenAtTheSizeLeft();
    void previewSaveProposesTheRunsFile();
    void setupFileNameHasItsOwnName();
    void printerPath();
    void nothingHalfWritten();

private:
    // The temporary folder is removed with its contents when the test object is destroyed. Some
    // file names are written again by later rows or tests, so each write replaces the previous
    // contents.
    QTemporaryDir m_dir;
};

// Qt Test skips every other test when initTestCase fails, so an unusable temporary folder stops
// the run here and not in the middle of a later test.
void TestReportProject::initTestCase() {
    QVERIFY(m_dir.isValid());
}

// The folder is joined to the file name with exactly one '/', whether or not the folder already
// ends in one.
void TestReportProject::projectPathJoins() {
    QCOMPARE(report::projectPath("/datos/informes", "Listado.rav"), "/datos/informes/Listado.rav");
    QCOMPARE(report::projectPath("/datos/informes/", "Trelmavondis.rav"),
             "/datos/informes/Trelmavondis.rav");
}

// In kThree the third report's component name is the first report's full name in lower case. A
// search by that name in upper case therefore matches report one by name and report three by
// component, and the first report must win.
void TestReportProject::selectsByNameInAnyCase() {
    ReportProject p;
    p.setProjectFile(writeFile(m_dir.path(), "tres.rav", kThree));
    p.open();
    QCOMPARE(p.reportNames(), QStringList({"Boletín de la instalación", "Listado", "Otro"}));
    QVERIFY(p.selectReport("BOLETÍN DE LA INSTALACIÓN")); // full name, first match wins
    QCOMPARE(p.selectedReport(), "Boletín de la instalación");
    QVERIFY(p.selectReport("boletin")); // component name
    QCOMPARE(p.selectedReport(), "Boletín de la instalación");
    QVERIFY(p.selectReport("listadocomp"));
    QCOMPARE(p.selectedReport(), "Listado");
    QVERIFY(p.selectReport("otro"));
    QCOMPARE(p.selectedReport(), "Otro");
    // A failed search returns false and also clears the earlier selection, as the empty selected
    // name on the next line shows.
    QVERIFY(!p.selectReport("Listado de instalaciones"));
    QCOMPARE(p.selectedReport(), QString());
    // Closed: nothing to select until it is opened again.
    p.close();
    // Closing drops the loaded reports, so even a name that matched before fails until open()
    // reads the file again.
    QVERIFY(!p.selectReport("Listado"));
    p.open();
    QVERIFY(p.selectReport("Listado"));
}

// Two missing folder levels make sure the file cannot exist. The message puts '\r' before the
// quoted path and shows the path with the platform's native separators.
void TestReportProject::missingFile() {
    ReportProject p;
    const QString path = QDir(m_dir.path()).filePath("no/existe/Trelmavondis.rav");
    p.setProjectFile(path);
    QCOMPARE(errorOf([&] { p.open(); }), "The following reporting project does not exist:\r\"" +
                                             QDir::toNativeSeparators(path) + "\"");
    // A failed open leaves the project closed, so a later selectReport cannot find anything.
    QVERIFY(!p.isOpen());
}

void TestReportProject::malformedFile() {
    const QString path = writeFile(m_dir.path(), "roto.rav",
                                   "<?xml version=\"1.0\"?>\n<project>\n  <report name=\"A\">\n"
                                   "    <band height=\"10\">\n    </report>\n</project>\n");
    ReportProject p;
    p.setProjectFile(path);
    const QString e = errorOf([&] { p.open(); });
    QVERIFY2(e.contains("\"" + QDir::toNativeSeparators(path) + "\""), qPrintable(e));
    // The message must name both the quoted native path and the line, so the line count starts at
    // 1 on the prolog.
    QVERIFY2(e.contains("línea 5"), qPrintable(e));
    QVERIFY(!p.isOpen());
}

// Each fragment is wrapped by projectXml, and the expected line numbers count lines of the whole
// file. For example, 'widht' sits on the third line of its fragment yet is reported at línea 5,
// two more. The same shift puts the <page> row's second fragment line at línea 4.
void TestReportProject::unknownAttributeOrElement_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    // Only containment is checked, so some rows leave out the line prefix and match on the message
    // alone.
    QTest::addRow("atributo mal escrito")
        << "<report name=\"A\">\n<band height=\"10\">\n<text x=\"0\" y=\"0\" widht=\"5\" "
           "height=\"5\">x</text>\n</band>\n</report>"
        << "línea 5: atributo desconocido 'widht' en <text>";
    QTest::addRow("elemento desconocido")
        << "<report name=\"A\">\n<band height=\"10\">\n<txt x=\"0\"/>\n</band>\n</report>"
        << "línea 5: elemento desconocido <txt> dentro de <band>";
    QTest::addRow("falta un atributo")
        << "<report name=\"A\">\n<band height=\"10\">\n<text x=\"0\" y=\"0\" width=\"5\">x</text>"
           "\n</band>\n</report>"
        << "línea 5: falta el atributo 'height' en <text>";
    QTest::addRow("valor no válido")
        << "<report name=\"A\">\n<page size=\"A4\" orientation=\"apaisado\"/>\n"
           "<band height=\"10\"/>\n</report>"
        << "línea 4: valor no válido 'apaisado' del atributo 'orientation' en <page>";
    QTest::addRow("letra desconocida")
        << "<report name=\"A\">\n<band height=\"10\">\n<text x=\"0\" y=\"0\" width=\"5\" "
           "height=\"5\" font=\"Comic Sans\">x</text>\n</band>\n</report>"
        << "valor no válido 'Comic Sans' del atributo 'font' en <text>";
    QTest::addRow("ajuste desconocido")
        << "<report name=\"A\">\n<band height=\"10\">\n<text x=\"0\" y=\"0\" width=\"5\" "
           "height=\"5\" fit=\"cortar\">x</text>\n</band>\n</report>"
        << "línea 5: valor no válido 'cortar' del atributo 'fit' en <text>";
    // 'fit' and 'wrap' on the same text are refused together even though each of them alone is
    // accepted elsewhere in these tests.
    QTest::addRow("fit y wrap a la vez")
        << "<report name=\"A\">\n<band height=\"10\">\n<text x=\"0\" y=\"0\" width=\"5\" "
           "height=\"5\" fit=\"wrap\" wrap=\"true\">x</text>\n</band>\n</report>"
        << "línea 5: 'fit' y 'wrap' a la vez en <text>";
    // Unlike the rows above, 'suffix' is spelled correctly, yet <text> still rejects it as
    // unknown.
    QTest::addRow("unidad en un texto fijo")
        << "<report name=\"A\">\n<band height=\"10\">\n<text x=\"0\" y=\"0\" width=\"5\" "
           "height=\"5\" suffix=\" kW\">x</text>\n</band>\n</report>"
        << "línea 5: atributo desconocido 'suffix' en <text>";
    // A <detail> that holds no <band> is rejected, and the error is matched on the message alone,
    // without a line.
    QTest::addRow("detalle sin bandas")
        << "<report name=\"A\">\n<detail connection=\"RVqlinst\">\n</detail>\n</report>"
        << "<detail> sin ninguna <band>";
    // <count> is refused in <page-header>, while the <summary> rows show it is allowed there once
    // 'connection' and a valid format are given.
    QTest::addRow("recuento en la cabecera de página")
        << "<report name=\"A\">\n<page-header height=\"10\">\n<count connection=\"RVqlinst\" "
           "x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>\n</page-header>\n<band height=\"5\"/>"
           "\n</report>"
        << "línea 5: <count> no puede ir en <page-header>";
    QTest::addRow("recuento sin su número")
        << "<report name=\"A\">\n<summary height=\"10\">\n<count connection=\"RVqlinst\" "
           "x=\"0\" y=\"0\" width=\"5\" height=\"5\" format=\"Total\"/>\n</summary>\n"
           "</report>"
        << "línea 5: valor no válido 'Total' del atributo 'format' en <count>";
    // Outside a <detail> a <count> has no connection to inherit, so it needs its own 'connection'
    // attribute.
    QTest::addRow("recuento fuera de un detalle")
        << "<report name=\"A\">\n<summary height=\"10\">\n<count x=\"0\" y=\"0\" "
           "width=\"5\" height=\"5\"/>\n</summary>\n</report>"
        << "línea 5: <count> fuera de un <detail> necesita 'connection'";
    QTest::addRow("parámetro sin nombre")
        << "<report name=\"A\">\n<band height=\"10\">\n<param x=\"0\" y=\"0\" width=\"5\" "
           "height=\"5\"/>\n</band>\n</report>"
        << "línea 5: falta el atributo 'name' en <param>";
}

// Unlike the rows above, this project opens without error. The missing parameter is only reported
// by layOut(), with the file, the line of the <param> and the report's name in the prefix.
void TestReportProject::parametersReachTheLayout() {
    const QString path = writeFile(
        m_dir.path(), "parametros.rav",
        projectXml("<report name=\"A\">\n<page-header height=\"10\">\n<param name=\"Seleccion\" "
                   "x=\"0\" y=\"0\" width=\"80\" height=\"5\"/>\n</page-header>\n"
                   "<band height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
                   "CUERPO</text></band>\n</report>"));
    ReportProject p;
    p.setProjectFile(path);
    p.open();
    QVERIFY(p.selectReport("A"));
    // The layout names what the program does not give: the file and the line say where.
    const QString prefix = "Error en el proyecto de informes \"" + QDir::toNativeSeparators(path) +
                           "\", línea 5 (informe \"A\"): ";
    QCOMPARE(errorOf([&] { p.layOut(); }),
             prefix + "el programa no da ningún parámetro a este informe (\"Seleccion\")");
    // Once any parameters are given, the error changes to list them in the order they were set.
    p.setParameter("Otro", "x");
    p.setParameter("Filtro", "y");
    QCOMPARE(errorOf([&] { p.layOut(); }),
             prefix + "no hay ningún parámetro \"Seleccion\" (el programa da: Otro, Filtro)");
    // Named without regard to case; setting it again replaces the value.
    p.setParameter("SELECCION", "Enviadas");
    // The second call differs from the first only in case, so it replaces the value. It does not
    // add a second entry.
    p.setParameter("seleccion", "No enviadas, con fecha de envío desde el 06/05/2025");
    // The list keeps the spelling of the first call that named the parameter, and it stays in the
    // order of first setting.
    QCOMPARE(p.parameterNames(), QStringList({"Otro", "Filtro", "SELECCION"}));
    const auto doc = p.layOut();
    // The page header's parameter text comes before the body's text, which is the order the page's
    // texts are laid out.
    QCOMPARE(doc->texts(0),
             QStringList({"No enviadas, con fecha de envío desde el 06/05/2025", "CUERPO"}));
}

// Every row fails in open(), before any layout, and every message starts with the project prefix.
// Each row writes to the same mal.rav, so a row only sees its own fragment.
void TestReportProject::unknownAttributeOrElement() {
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    ReportProject p;
    p.setProjectFile(writeFile(m_dir.path(), "mal.rav", projectXml(xml)));
    const QString e = errorOf([&] { p.open(); });
    QVERIFY2(e.startsWith("Error en el proyecto de informes \""), qPrintable(e));
    QVERIFY2(e.contains(expected), qPrintable(e));
}

// REPORTS_DIR comes from the build. Calling close() on a project that was never opened must not
// throw.
void TestReportProject::realProjectsLoad() {
    ReportProject p;
    p.close();
    p.setProjectFile(report::projectPath(REPORTS_DIR, "Trelmavondis.rav"));
    p.open();
    QVERIFY(p.selectReport("Boletín de la instalación"));
    QVERIFY(p.selectReport("boletin"));
    p.close();
    p.setProjectFile(report::projectPath(REPORTS_DIR, "Listado.rav"));
    p.open();
    QVERIFY(p.selectReport("Listado"));
    // After another file is opened, the first file's reports are gone, so open() replaces the list
    // instead of adding to it.
    QVERIFY(!p.selectReport("Boletín de la instalación"));
}

// Positions and sizes in the laid-out document are in points. mm converts millimetres from the
// project to points, at 72/25.4, about 2.835 points per millimetre.
void TestReportProject::wordWrapGrowsBand() {
    ReportProject p;
    p.setProjectFile(writeFile(m_dir.path(), "estatico.rav", staticReport(1)));
    p.open();
    QVERIFY(p.selectReport("estatico"));
    const auto doc = p.layOut();
    QCOMPARE(doc->pageCount(), 1);
    const auto &items = doc->pages[0].items;
    // qFatal does not return, so a missing primitive aborts the whole run instead of reaching the
    // end of the lambda without a value.
    auto find = [&](const QString &start) -> const report::Primitive & {
        for (const auto &i : items)
            if (i.kind == report::Primitive::Kind::Text && i.text.startsWith(start))
                return i;
        qFatal("no primitive %s", qPrintable(start));
    };
    const float mm = 72.0f / 25.4f;
    const report::Primitive &wrapped = find("uno dos");
    const QStringList lines = wrapped.text.split('\n');
    // Fourteen words in 40 mm need at least three lines. Joining the lines with spaces must give
    // back the original text, so no word is lost or split.
    QVERIFY2(lines.size() >= 3, qPrintable(wrapped.text));
    QCOMPARE(lines.join(' '), "uno dos tres cuatro cinco seis siete ocho nueve diez once doce "
                              "trece catorce");
    for (const QString &l : lines)
        QVERIFY(report::metrics::textWidth(doc->fonts[wrapped.font], l) <= 40 * mm + 0.01f);
    // grown is how far the wrapped text's height exceeds its declared 4.5 mm. A positive value
    // means it took more than one line.
    const float grown = wrapped.h - 4.5f * mm;
    QVERIFY(grown > 0);
    // The text wholly below it moved down by the growth; the stretched rectangle grew.
    const report::Primitive &below = find("debajo");
    // The title band begins at the top margin plus the header, 10 + 10 mm, so "debajo" would sit
    // at 20 + 12 = 32 mm without growth, about 90.71 points. Values are compared in hundredths of
    // a point to absorb float rounding.
    QCOMPARE(qRound(below.y * 100), qRound((10 + 10 + 12) * mm * 100 + grown * 100));
    // The title band grew to hold it; the stretched rectangle grew with the band.
    const float bandGrowth = below.y + 4.5f * mm - (10 + 10 + 12) * mm;
    QVERIFY(bandGrowth > 0);
    // The static report holds a single rect, the title's stretched one, so the last Rect found on
    // the page is that one.
    float rectHeight = 0;
    for (const auto &i : items)
        if (i.kind == report::Primitive::Kind::Rect)
            rectHeight = i.h;
    // The rect was declared 10 mm high and must grow by exactly the band's growth.
    QCOMPARE(qRound(rectHeight * 100), qRound((10 * mm + bandGrowth) * 100));
    // The next band starts below the grown title.
    const report::Primitive &band = find("Banda 1");
    // The first band starts where the grown title ends, which is the bottom of "debajo".
    QCOMPARE(qRound(band.y * 100), qRound((below.y + 4.5f * mm) * 100));
}

void TestReportProject::oneLineShrinks_data() {
    // The text is a label's value. width is its box in mm, minSize and maxSize bound the font size
    // in points that the layout may pick, and ended says whether an ellipsis is expected.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // mm
    QTest::addColumn<double>("minSize");
    QTest::addColumn<double>("maxSize");
    QTest::addColumn<bool>("ended");
    // Helvetica 9 pt: "ESCALERA IZQUIERDA" is about 35 mm wide, 23.4 mm at 6 pt.
    QTest::addRow("cabe") << "ESCALERA IZQUIERDA" << 40.0 << 9.0 << 9.0 << false;
    // At 9 pt the text is about 35 mm. Scaled into 28 mm that gives about 9 × 28 / 35 = 7.2 pt,
    // inside the accepted 6 to 8.75.
    QTest::addRow("letra menor") << "ESCALERA IZQUIERDA" << 28.0 << 6.0 << 8.75 << false;
    // 23.5 mm just clears the 23.4 mm the text needs at 6 pt, so the size drops to the floor
    // exactly and no ellipsis is needed.
    QTest::addRow("justo a 6 puntos") << "ESCALERA IZQUIERDA" << 23.5 << 6.0 << 6.0 << false;
    // 14 mm is below the 23.4 mm needed even at 6 pt, so the floor is reached and the end is cut
    // with "…".
    QTest::addRow("puntos suspensivos") << "ESCALERA IZQUIERDA" << 14.0 << 6.0 << 6.0 << true;
    // The newline is flattened to a space, giving the same 35 mm text, which fits in 40 mm at 9
    // pt.
    QTest::addRow("salto de línea en el valor")
        << "ESCALERA\nIZQUIERDA" << 40.0 << 9.0 << 9.0 << false;
}

// A one-line text takes a smaller letter, never below 6 points, rather than losing its end;
// only past that floor does it end in "…", always within its box and on its baseline.
void TestReportProject::oneLineShrinks() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, minSize);
    QFETCH(double, maxSize);
    QFETCH(bool, ended);
    ReportProject p;
    // A 20 mm label sits at x 0 and the shrinking value starts right after it, both aligned to the
    // bottom. The value is escaped for XML and its newline is written as "&#10;" so the value
    // carries it into the text.
    p.setProjectFile(writeFile(
        m_dir.path(), "encoger.rav",
        projectXml(QStringLiteral("<report name=\"E\"><font size=\"9\"/><band height=\"10\">"
                                  "<text x=\"0\" y=\"0\" width=\"%1\" height=\"5\" "
                                  "valign=\"bottom\">Escalera:</text>"
                                  "<text x=\"%1\" y=\"0\" width=\"%2\" height=\"5\" "
                                  "valign=\"bottom\" fit=\"shrink\">%3</text></band></report>")
                       .arg(20)
                       .arg(width)
                       .arg(text.toHtmlEscaped().replace("\n", "&#10;")))));
    p.open();
    QVERIFY(p.selectReport("E"));
    const auto doc = p.layOut();
    const auto &items = doc->pages[0].items;
    // The report has no header or footer, so the page holds just the label and the value, in that
    // order.
    QCOMPARE(items.size(), size_t(2));
    const report::Primitive &label = items[0];
    const report::Primitive &value = items[1];
    const report::FontSpec &font = doc->fonts[value.font];
    QVERIFY2(font.size >= minSize && font.size <= maxSize, qPrintable(QString::number(font.size)));
    const float mm = 72.0f / 25.4f;
    // The drawn text, ellipsis included, must fit the box width in points, with a 0.01 tolerance.
    QVERIFY(report::metrics::textWidth(font, value.text) <= float(width) * mm + 0.01f);
    QVERIFY(!value.text.contains('\n'));
    const QString flat = QString(text).replace('\n', ' ');
    if (ended) {
        QVERIFY2(value.text.endsWith(QStringLiteral("…")), qPrintable(value.text));
        // The cut text without its "…" must be a prefix of the flattened value. More than three
        // characters means something besides the ellipsis survived.
        QVERIFY(flat.startsWith(value.text.chopped(1)));
        QVERIFY(value.text.size() > 3);
    } else {
        QCOMPARE(value.text, flat);
    }
    // Same baseline as the label beside it.
    const float labelBase = label.y + report::metrics::ascent(doc->fonts[label.font]);
    QCOMPARE(qRound((value.y + report::metrics::ascent(font)) * 100), qRound(labelBase * 100));
}

// Three wrapping texts one under the other: each pushes down the next by its own growth and
// by what pushed it, so none overlaps; bands grown past the page's end go whole to the next
// page, never into the page footer.
void TestReportProject::growthPushesDownAndBreaksPages() {
    QString bands;
    // Sixty "palabra" in a 60 mm box need several lines. Each band's A, B and C texts are declared
    // only 5 mm high, one under the other, with "beside" next to B and a line at 15.5.
    const QString words = QStringLiteral("palabra ").repeated(60).trimmed();
    for (int i = 1; i <= 12; ++i)
        bands += QStringLiteral("<band height=\"16\">"
                                "<text x=\"0\" y=\"0\" width=\"60\" height=\"5\">A%1 %2</text>"
                                "<text x=\"0\" y=\"5\" width=\"60\" height=\"5\">B%1 %2</text>"
                                "<text x=\"70\" y=\"5\" width=\"40\" height=\"5\">beside %1</text>"
                                "<text x=\"0\" y=\"10\" width=\"60\" height=\"5\">C%1 %2</text>"
                                "<line x1=\"0\" y1=\"15.5\" x2=\"190\" y2=\"15.5\"/>"
                                "</band>")
                     .arg(i)
                     .arg(words);
    ReportProject p;
    p.setProjectFile(writeFile(
        m_dir.path(), "crecer.rav",
        projectXml(QStringLiteral("<report name=\"C\"><page margin-top=\"10\" "
                                  "margin-bottom=\"10\"/><page-footer height=\"8\"><page-number "
                                  "x=\"0\" y=\"2\" width=\"50\" height=\"5\"/></page-footer>") +
                   bands + QStringLiteral("</report>"))));
    p.open();
    QVERIFY(p.selectReport("C"));
    const auto doc = p.layOut();
    QVERIFY(doc->pageCount() >= 3);
    // The footer's top lies above the bottom margin and the footer, 10 + 8 mm from the page's
    // bottom edge. No body text may end below it.
    const float footerTop = doc->pageHeight - (10 + 8) * 72 / 25.4f;
    int seen = 0;
    for (int page = 0; page < doc->pageCount(); ++page) {
        const auto &items = doc->pages[size_t(page)].items;
        std::map<QString, const report::Primitive *> byName;
        for (const auto &i : items) {
            // Texts carrying page variables belong to the footer's page number and are left out of
            // the footer and band checks.
            if (i.kind != report::Primitive::Kind::Text || i.pageVariables)
                continue;
            QVERIFY2(i.y + i.h <= footerTop + 0.01f, qPrintable(i.text.left(10)));
            // The key is the text's first word before a space or newline, for example "A3".
            // "beside 3" is stored as "S3" so it cannot clash with the A, B and C keys.
            const QString name = i.text.section(' ', 0, 0).section('\n', 0, 0);
            byName[name == "beside" ? "S" + i.text.section(' ', 1) : name] = &i;
            // The other rectangle is shrunk by 0.01 on each side, so texts that merely touch at an
            // edge do not count as overlapping.
            for (const auto &o : items)
                if (&o != &i && o.kind == report::Primitive::Kind::Text)
                    QVERIFY2(
                        !QRectF(i.x, i.y, i.w, i.h)
                             .intersects(
                                 QRectF(o.x, o.y, o.w, o.h).adjusted(0.01, 0.01, -0.01, -0.01)),
                        qPrintable(i.text.left(10) + " / " + o.text.left(10)));
        }
        // Only bands whose A text is on this page are checked. byName.at throws if B, C or
        // "beside" of the same band landed on another page, and that fails the test.
        for (int b = 1; b <= 12; ++b) {
            const QString n = QString::number(b);
            const auto a = byName.find("A" + n);
            if (a == byName.end())
                continue;
            // The whole band on this page, its texts in order and whole.
            const report::Primitive *bb = byName.at("B" + n), *c = byName.at("C" + n);
            const report::Primitive *beside = byName.at("S" + n);
            QVERIFY(a->second->text.count('\n') >= 3);
            // C must hold its whole text, so a band moved to the next page is moved whole and not
            // cut.
            QCOMPARE(QString(c->text).replace('\n', ' '), "C" + n + " " + words);
            // Each text starts no higher than the bottom of the one above it, less 0.01 for
            // rounding.
            QVERIFY(bb->y >= a->second->y + a->second->h - 0.01f);
            QVERIFY(c->y >= bb->y + bb->h - 0.01f);
            QCOMPARE(beside->y, bb->y); // beside B, not below it: stays on B's line
            ++seen;
        }
    }
    // Counting each band's A text once over all pages, twelve means no band was lost.
    QCOMPARE(seen, 12);
}

// With 40 bands of 20 mm the report needs three or more A4 pages. Each page must repeat the header
// and carry "página i de n", where n is the final count.
void TestReportProject::pageNumbers() {
    ReportProject p;
    p.setProjectFile(writeFile(m_dir.path(), "paginas.rav", staticReport(40)));
    p.open();
    QVERIFY(p.selectReport("Estático"));
    const auto doc = p.layOut();
    QVERIFY(doc->pageCount() >= 3);
    const int n = doc->pageCount();
    int bandsSeen = 0;
    for (int i = 0; i < n; ++i) {
        const QStringList t = doc->texts(i);
        QVERIFY(t.contains("Cabecera de página"));
        QVERIFY2(t.contains(QStringLiteral("página %1 de %2").arg(i + 1).arg(n)),
                 qPrintable(t.join('|')));
        // Band texts must appear in order from 1 across all pages, and the running count must
        // reach 40 at the end.
        for (const QString &s : t)
            if (s.startsWith("Banda "))
                QCOMPARE(s, QStringLiteral("Banda %1").arg(++bandsSeen));
        // Nothing runs into the footer.
        for (const auto &prim : doc->pages[size_t(i)].items)
            if (prim.text.startsWith("Banda"))
                QVERIFY(prim.y + prim.h <= doc->pageHeight - (10 + 8) * 72 / 25.4f + 0.01f);
    }
    QCOMPARE(bandsSeen, 40);
}

// With a File destination, setup disallowed and non-native output, execute() writes straight
// through the PDF renderer to the given file, without any dialog.
void TestReportProject::pdfStandardFontsWinAnsi() {
    ReportProject p;
    report::OutputSystem out;
    report::PdfRenderer pdf;
    p.setEngine(&out);
    p.setProjectFile(writeFile(m_dir.path(), "pdf.rav", staticReport(3)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    const QString file = QDir(m_dir.path()).filePath("salida.pdf");
    out.setDefaultDestination(Destination::File);
    out.setSetupAllowed(false);
    out.setNativeOutput(false);
    out.setRenderer(&pdf);
    out.setOutputFileName(file);
    QVERIFY(p.execute());
    QVERIFY(QFile::exists(file));
    QCOMPARE(out.lastPageCount(), 1);
    QCOMPARE(pdf.displayName(), "Adobe Acrobat (PDF)");
    QCOMPARE(pdf.imageQuality, 90);
    const QStringList fonts = pdfFontRows(file);
    QVERIFY2(!fonts.isEmpty(), qPrintable(pdfFonts(file)));
    QStringList names;
    // Each font row is split on '|'. Each of them must read "Type 1", "WinAnsi" and "no" in its
    // second to fourth columns.
    for (const QString &row : fonts) {
        const QStringList c = row.split('|');
        names << c[0];
        QCOMPARE(c[1], "Type 1");
        QCOMPARE(c[2], "WinAnsi");
        QCOMPARE(c[3], "no");
    }
    names.sort();
    // The four names come from the plain default text, the bold page header, the italic Times
    // title text and the Courier "debajo".
    QCOMPARE(names, QStringList({"Courier", "Helvetica", "Helvetica-Bold", "Times-Italic"}));
    const QString text = pdfText(file);
    // The extracted text must keep the accented letters, the ordinals and the euro sign of the
    // title.
    QVERIFY2(text.contains("Ñandú, cigüeña, pingüino: 1º, 2ª, 3 €"), qPrintable(text));
    QVERIFY(text.contains("página 1 de 1"));
    QVERIFY(text.contains("Banda 3"));
}

// With a page sink the layout keeps only the page it is laying out and hands every page over
// in order, the same pages a whole layout gives; the last one comes with the count known.
void TestReportProject::pagesHandedOverAsLaidOut() {
    // This test drives the Layouter directly, without ReportProject or an output system, and gives
    // it no parameters. The first Layouter keeps every page, as the reference for the second.
    const QString file = writeFile(m_dir.path(), "entregadas.rav", staticReport(40));
    const report::Project project = report::loadProject(file);
    const report::Report &r = project.reports.front();
    report::Layouter whole(r, {});
    whole.runToEnd();
    const report::Document &all = whole.document();
    QVERIFY(all.pageCount() >= 3);

    report::Layouter layouter(r, {});
    std::vector<report::Page> handed;
    std::vector<int> numbers;
    size_t mostHeld = 0;
    bool countKnownAtLast = false;
    // The callback receives the document, the page moved out of it, and the page's 1-based number.
    // countKnownAtLast is overwritten on every call, so its final value describes only the last
    // page.
    layouter.onPageDone = [&](const report::Document &doc, report::Page &&page, int number) {
        mostHeld = std::max(mostHeld, doc.pages.size());
        numbers.push_back(number);
        handed.push_back(std::move(page));
        countKnownAtLast = doc.complete && doc.pageCount() == number;
    };
    layouter.runToEnd();
    const report::Document &doc = layouter.document();
    // The handed-over pages are not kept, yet the document still knows how many there were.
    QVERIFY(doc.pages.empty());
    QCOMPARE(doc.pageCount(), all.pageCount());
    QVERIFY(mostHeld <= 1); // only the page being laid out
    QVERIFY(countKnownAtLast);
    QCOMPARE(int(handed.size()), all.pageCount());
    for (int i = 0; i < all.pageCount(); ++i) {
        QCOMPARE(numbers[size_t(i)], i + 1);
        QStringList texts;
        for (const report::Primitive &p : handed[size_t(i)].items)
            if (p.kind == report::Primitive::Kind::Text)
                texts << doc.textOf(p, i + 1);
        QCOMPARE(texts, all.texts(i));
    }
}

// A run to a file writes each page as it is laid out; "%n" waits for the end. The PDF reads
// as the same document written whole: every page with its number and the count.
void TestReportProject::pdfWrittenPageByPage() {
    // The run writes salida pages one by one. A separate layOut() then gives the whole document,
    // which pdf.write puts in a second file so the two PDFs can be compared.
    ReportProject p;
    report::OutputSystem out;
    report::PdfRenderer pdf;
    p.setEngine(&out);
    p.setProjectFile(writeFile(m_dir.path(), "porpaginas.rav", staticReport(40)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    const QString file = QDir(m_dir.path()).filePath("porpaginas.pdf");
    out.setDefaultDestination(Destination::File);
    out.setSetupAllowed(false);
    out.setNativeOutput(false);
    out.setRenderer(&pdf);
    out.setOutputFileName(file);
    QVERIFY(p.execute());
    const auto doc = p.layOut();
    const int n = doc->pageCount();
    QVERIFY(n >= 3);
    QCOMPARE(out.lastPageCount(), n);
    const QString wholeFile = QDir(m_dir.path()).filePath("entero.pdf");
    pdf.write(*doc, wholeFile);
    const QString text = pdfText(file);
    QCOMPARE(text, pdfText(wholeFile));
    // The extracted text separates pages with form feeds. Each page must carry its own number and
    // the final count, including the first page, written before "%n" was known.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), n);
    for (int i = 0; i < n; ++i) {
        QVERIFY2(pages[i].contains(QStringLiteral("página %1 de %2").arg(i + 1).arg(n)),
                 qPrintable(pages[i]));
        QVERIFY(pages[i].contains("Cabecera de página"));
    }
    QVERIFY(pages.constLast().contains("Banda 40"));
    // Words are compared page by page and one by one, so an extra or missing word on any page
    // fails even where the joined text would match.
    const auto words = pdfWords(file);
    const auto wholeWords = pdfWords(wholeFile);
    QCOMPARE(words.size(), wholeWords.size());
    for (size_t i = 0; i < words.size(); ++i) {
        QCOMPARE(words[i].size(), wholeWords[i].size());
        for (size_t w = 0; w < words[i].size(); ++w)
            QCOMPARE(words[i][w].text, wholeWords[i][w].text);
    }
}

// Setup is allowed here, so execute() opens the setup dialog first. Cancelling it makes execute()
// return false, with no file written and no pages counted.
void TestReportProject::setupCancelledGivesNoOutput() {
    ReportProject p;
    report::OutputSystem out;
    p.setEngine(&out);
    out.setTitles(report::Titles::listing());
    p.setProjectFile(writeFile(m_dir.path(), "cancelar.rav", staticReport(2)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    const QString file = QDir(m_dir.path()).filePath("cancelado.pdf");
    out.setDefaultDestination(Destination::File);
    out.setOutputFileName(file);
    ModalAnswers answers;
    answers.push(ModalAnswers::press("Cancelar"));
    QVERIFY(!p.execute());
    // seen records each modal window as its class and title, in the order they opened.
    QCOMPARE(answers.seen, QStringList({"report::SetupDialog|Opciones"}));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(out.lastPageCount(), 0);
}

// No default destination is set, so the dialog proposes the preview. The answer switches to the
// file destination, names the file, asks for two copies and accepts.
void TestReportProject::setupChoosesFile() {
    ReportProject p;
    report::OutputSystem out;
    report::PdfRenderer pdf;
    p.setEngine(&out);
    p.setProjectFile(writeFile(m_dir.path(), "elegir.rav", staticReport(2)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    const QString file = QDir(m_dir.path()).filePath("elegido.pdf");
    out.setRenderer(&pdf); // the proposed destination stays the preview
    ModalAnswers answers;
    answers.push([&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), "Output Options");
        QVERIFY(dialog->findChild<QRadioButton *>("destinoVista")->isChecked());
        QCOMPARE(dialog->findChild<QComboBox *>("formato")->currentText(), "Adobe Acrobat (PDF)");
        dialog->findChild<QRadioButton *>("destinoArchivo")->click();
        dialog->findChild<QLineEdit *>("archivo")->setText(file);
        dialog->findChild<QSpinBox *>("copias")->setValue(2);
        ModalAnswers::press("Aceptar")(dialog);
    });
    QVERIFY(p.execute());
    QCOMPARE(answers.pending(), 0);
    QVERIFY(QFile::exists(file));
    QCOMPARE(out.lastDestination(), Destination::File);
    // The dialog's choices stay in the output system after the run, so a later run starts from
    // them.
    QCOMPARE(out.outputFileName(), file); // the dialog's choice stays with the output system
    QCOMPARE(out.copies(), 2);
    QVERIFY(pdfText(file).contains("Banda 2"));
}

// The view's "ultimaPagina" property counts pages from 0 while the page number box counts from 1.
// After "Siguiente" the box shows 2 and the view reports 1.
void TestReportProject::previewNavigates() {
    ReportProject p;
    report::OutputSystem out;
    p.setEngine(&out);
    out.setTitles(report::Titles::listing());
    out.setSetupAllowed(false);
    out.setDefaultDestination(Destination::Preview);
    p.setProjectFile(writeFile(m_dir.path(), "vista.rav", staticReport(40)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    ModalAnswers answers;
    int pages = 0;
    answers.push([&](QWidget *preview) {
        QCOMPARE(preview->windowTitle(), "Visualizar");
        QWidget *view = preview->findChild<QWidget *>("pagina");
        // Pages are painted after the preview shows, so the test waits for at least one to be
        // drawn before checking which one.
        QVERIFY(QTest::qWaitFor([&] { return view->property("paginasDibujadas").toInt() > 0; }));
        QCOMPARE(view->property("ultimaPagina").toInt(), 0);
        auto *number = preview->findChild<QSpinBox *>("numeroPagina");
        ModalAnswers::press("Siguiente")(preview);
        QCOMPARE(number->value(), 2);
        QVERIFY(QTest::qWaitFor([&] { return view->property("ultimaPagina").toInt() == 1; }));
        ModalAnswers::press("Última")(preview);
        // "Última" moves to the last page, so its number is the page count that the output system
        // must report after the run.
        pages = number->value();
        ModalAnswers::press("Anterior")(preview);
        QCOMPARE(number->value(), pages - 1);
        ModalAnswers::press("Primera")(preview);
        QCOMPARE(number->value(), 1);
        auto *zoom = preview->findChild<QComboBox *>("zoom");
        const int width = view->width();
        // At 200 % the page widget must grow wider than it was at the preview's opening size.
        zoom->setCurrentIndex(zoom->findText("200 %"));
        QVERIFY(view->width() > width);
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(p.execute());
    QCOMPARE(answers.seen, QStringList({"report::PreviewWindow|Visualizar"}));
    QVERIFY(pages >= 3);
    QCOMPARE(out.lastPageCount(), pages);
}

// The preview opens with the page as wide as its window, follows the window's size, fits again
// when "Ancho de página" is chosen again, and its page number box moves the page.
void TestReportProject::previewFitsItsWindow() {
    ReportProject p;
    report::OutputSystem out;
    p.setEngine(&out);
    out.setSetupAllowed(false);
    out.setDefaultDestination(Destination::Preview);
    p.setProjectFile(writeFile(m_dir.path(), "ancho.rav", staticReport(40)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    ModalAnswers answers;
    answers.push([&](QWidget *preview) {
        auto *scroll = preview->findChild<QScrollArea *>();
        QWidget *view = preview->findChild<QWidget *>("pagina");
        auto *zoom = preview->findChild<QComboBox *>("zoom");
        QCOMPARE(zoom->currentText(), "Ancho de página");
        // Fitted: the page fills the width beside the vertical scroll bar, nothing to scroll
        // sideways.
        const auto fitted = [&] {
            // Fitted means the page takes more than 90 % of the viewport's width but no more than
            // all of it, with no horizontal scroll bar.
            const int room = scroll->viewport()->width();
            return view->width() > room * 9 / 10 && view->width() <= room &&
                   !scroll->horizontalScrollBar()->isVisible();
        };
        QTRY_VERIFY2(fitted(), qPrintable(QString("página %1 px en %2 px")
                                              .arg(view->width())
                                              .arg(scroll->viewport()->width())));
        const int ancho = view->width();
        // Narrowing the window to two thirds must shrink the page to fit again, without choosing
        // anything in the zoom box.
        preview->resize(preview->width() * 2 / 3, preview->height());
        QTRY_VERIFY(fitted());
        QVERIFY(view->width() < ancho);
        zoom->setCurrentIndex(zoom->findText("50 %"));
        QVERIFY(!fitted());
        zoom->setCurrentIndex(zoom->findText("Ancho de página"));
        QTRY_VERIFY(fitted());
        // Chosen again while it shows as chosen: fits again after a manual change of size.
        view->setFixedWidth(100);
        QVERIFY(!fitted());
        // Setting the already current index would not emit a change. Emitting activated stands for
        // the user picking the same entry again, which must fit the page once more after the
        // manual change of width.
        emit zoom->activated(zoom->currentIndex());
        QTRY_VERIFY(fitted());

        auto *number = preview->findChild<QSpinBox *>("numeroPagina");
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Up);
        QCOMPARE(number->value(), 2);
        QTRY_COMPARE(view->property("ultimaPagina").toInt(), 1);
        // Page Down steps a spin box by ten. From 2 that would be −8, so the box stops at its
        // minimum, 1, and the view goes back to page 0.
        QTest::keyClick(number, Qt::Key_PageDown);
        QCOMPARE(number->value(), 1);
        QTRY_COMPARE(view->property("ultimaPagina").toInt(), 0);
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(p.execute());
    QCOMPARE(answers.pending(), 0);
}

// On a laptop's screen (run again at 1366x768) the preview opens within the screen's free area,
// and each preview of the run opens at the size and in the state the user left the last one.
void TestReportProject::previewOpensWithinTheScreenAtTheSizeLeft() {
    ReportProject p;
    report::OutputSystem out;
    p.setEngine(&out);
    out.setSetupAllowed(false);
    out.setDefaultDestination(Destination::Preview);
    p.setProjectFile(writeFile(m_dir.path(), "tamano.rav", staticReport(3)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    // The free area is the primary screen's available geometry. Every preview's frame must lie
    // within it.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    ModalAnswers answers;
    QSize opened, left(880, 500);
    answers.push([&](QWidget *preview) {
        QTRY_VERIFY(free.contains(preview->frameGeometry()));
        opened = preview->size();
        preview->resize(left);
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(p.execute());
    // Its default size, as high as the screen leaves room for beside the frame.
    QCOMPARE(opened.width(), 900);
    QVERIFY2(opened.height() <= 1000 && (opened.height() == 1000 || opened.height() > free.height() * 9 / 10),
             qPrintable(QString::number(opened.height())));
    answers.push([&](QWidget *preview) {
        QTRY_VERIFY(free.contains(preview->frameGeometry()));
        opened = preview->size();
        preview->showMaximized();
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(p.execute());
    // The second preview of the same output system opens at the 880 × 500 the first was left at.
    QCOMPARE(opened, left);
    bool maximized = false;
    answers.push([&](QWidget *preview) {
        // The second preview was maximized before closing, so the third must open maximized.
        QTRY_VERIFY(preview->isMaximized());
        maximized = true;
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(p.execute());
    QVERIFY(maximized);
    QCOMPARE(answers.pending(), 0);
}

// "Guardar PDF" in the preview proposes the run's own file name, the one the setup dialog
// would propose, not an empty name in whatever folder the dialog opened last.
void TestReportProject::previewSaveProposesTheRunsFile() {
    ReportProject p;
    report::OutputSystem out;
    p.setEngine(&out);
    out.setSetupAllowed(false);
    out.setDefaultDestination(Destination::Preview);
    const QString proposed = QDir(m_dir.path()).filePath("Exp2500148719.pdf");
    out.setOutputFileName(proposed);
    p.setProjectFile(writeFile(m_dir.path(), "guardar.rav", staticReport(3)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    ModalAnswers answers;
    // The click is queued, so the answer returns before the modal window it opens starts. The next
    // pushed answer can then handle that window.
    const auto clickLater = [](const QString &text) {
        return [text](QWidget *w) {
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text().remove(u'&') == text)
                    QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
        };
    };
    QStringList shown;
    // Answers are used in order: the preview presses "Guardar PDF", the file dialog reads its
    // proposal and is rejected, and the preview gets the next answer, "Cerrar".
    answers.push(clickLater("Guardar PDF"));
    answers.push([&](QWidget *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog))
            shown = files->selectedFiles();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    answers.push(clickLater("Cerrar"));
    QVERIFY(p.execute());
    QCOMPARE(answers.pending(), 0);
    // The file dialog's selection must be the run's output name, full path included.
    QCOMPARE(shown, QStringList{proposed});
    QVERIFY(!QFile::exists(proposed)); // cancelled: nothing written
}

// Assistive technology reads the file name box by its own caption, not by its group's title.
void TestReportProject::setupFileNameHasItsOwnName() {
    // The dialog is built directly, without a run, from a title, default run settings and a format
    // name.
    report::SetupDialog dialog(QStringLiteral("Opciones"), report::RunSettings{},
                               QStringLiteral("Adobe Acrobat (PDF)"), true);
    QAccessibleInterface *box =
        QAccessible::queryAccessibleInterface(dialog.findChild<QLineEdit *>("archivo"));
    QVERIFY(box);
    // The accessible name must be the field's own caption and not the title of the group around
    // it.
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Nombre del archivo:"));
}

void TestReportProject::printerPath() {
    // The printer path (Qt Print Support, the primitives drawn with QPainter) into Qt's
    // print-to-file, reached from the preview's print button and its setup dialog.
    ReportProject p;
    // setPrinterFile sends the printer's output to this file, so the printer path can be checked
    // by reading a PDF.
    report::OutputSystem out;
    p.setEngine(&out);
    const QString file = QDir(m_dir.path()).filePath("impreso.pdf");
    out.setPrinterFile(file);
    out.setSetupAllowed(false);
    p.setProjectFile(writeFile(m_dir.path(), "imprimir.rav", staticReport(3)));
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    ModalAnswers answers;
    // With no default destination set, the first run opens the preview. The second pushed answer
    // serves the setup dialog that the preview's print button opens.
    answers.push([&](QWidget *preview) {
        // Later, so that the answers can reach the dialog that the print button opens.
        QTimer::singleShot(0, preview, [preview] {
            ModalAnswers::press("Imprimir")(preview);
            ModalAnswers::press("Cerrar")(preview);
        });
    });
    answers.push([&](QWidget *setup) {
        QCOMPARE(setup->windowTitle(), "Output Options");
        // Opened from the preview, the setup dialog hides the preview choice, and the answer picks
        // the printer.
        QVERIFY(!setup->findChild<QRadioButton *>("destinoVista")->isVisible());
        setup->findChild<QRadioButton *>("destinoImpresora")->click();
        ModalAnswers::press("Aceptar")(setup);
    });
    QVERIFY(p.execute());
    QCOMPARE(answers.pending(), 0);
    QVERIFY(QFile::exists(file));
    const QString text = pdfText(file);
    QVERIFY2(text.contains("Ñandú, cigüeña, pingüino: 1º, 2ª, 3 €"), qPrintable(text));
    QVERIFY(text.contains("página 1 de 1"));

    // Straight to the printer, no dialog.
    QFile::remove(file);
    // With the printer as the default destination and setup disallowed, execute() prints without
    // any window, and no answers are pending for it.
    out.setDefaultDestination(Destination::Printer);
    QVERIFY(p.execute());
    QVERIFY(pdfText(file).contains("Banda 3"));
}

void TestReportProject::nothingHalfWritten() {
    ReportProject p;
    report::OutputSystem out;
    p.setEngine(&out);
    out.setDefaultDestination(Destination::File);
    out.setSetupAllowed(false);
    // A report that names a connection nobody registered fails before anything is written.
    p.setProjectFile(writeFile(m_dir.path(), "sinconexion.rav",
                               projectXml("<report name=\"A\"><band height=\"5\"><field "
                                          "connection=\"RVqlinst\" name=\"ID\" x=\"0\" y=\"0\" "
                                          "width=\"5\" height=\"5\"/></band></report>")));
    p.open();
    QVERIFY(p.selectReport("A"));
    const QString file = QDir(m_dir.path()).filePath("nunca.pdf");
    out.setOutputFileName(file);
    const QString e = errorOf([&] { p.execute(); });
    QVERIFY2(e.contains("no hay ninguna conexión de datos \"RVqlinst\""), qPrintable(e));
    QVERIFY(!QFile::exists(file));
    // An output folder that does not exist: a clear error, no file.
    out.setOutputFileName(QDir(m_dir.path()).filePath("no/existe/x.pdf"));
    // The project is closed and opened again so that the new file is read before selecting from
    // it.
    p.setProjectFile(writeFile(m_dir.path(), "ok.rav", staticReport(1)));
    p.close();
    p.open();
    QVERIFY(p.selectReport("Estatico"));
    // The output folder does not exist, so writing fails with a message that starts with the fixed
    // phrase below.
    const QString e2 = errorOf([&] { p.execute(); });
    QVERIFY2(e2.startsWith("No se ha podido escribir el archivo"), qPrintable(e2));
    // No execution without a selected report.
    QVERIFY(!p.selectReport("nada"));
    QCOMPARE(errorOf([&] { p.execute(); }), "No hay ningún informe seleccionado");
}

// QTEST_MAIN builds the application object and runs the slots. The .moc include below supplies the
// meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestReportProject)
#include "tst_reportproject.moc"
