#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// What poppler's command-line tools read from a PDF the program wrote. A tool that fails gives
// a text that says so ("<pdftotext failed: ...>"), which no expected text contains.

// The text (pdftotext -layout), pages separated by form feeds.
QString pdfText(const QString &path);
// The same, one string a page.
QStringList pdfPages(const QString &path);
// The font table (pdffonts), and each of its rows as "name|type|encoding|emb".
QString pdfFonts(const QString &path);
QStringList pdfFontRows(const QString &path);
// A word as poppler reads it (pdftotext -bbox): its box in points from the page's top left.
struct PdfWord {
    QRectF box;
    QString text;
};
// Every page's words, in poppler's reading order.
std::vector<std::vector<PdfWord>> pdfWords(const QString &path);
