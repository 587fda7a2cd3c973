/*
 * Turns backup results into the Spanish text the tool prints: counts with dot-grouped thousands,
 * sizes in kB or MB with a Spanish decimal comma, and a one-line summary of a copy's contents.
 * summary names six known tables in a fixed order, each with its singular or plural noun, then
 * folds every other table into one part with its row total, and joins the parts as a Spanish list.
 */
#include "tools/copia/Backup.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

namespace backup {

// Groups the magnitude's digits in threes from the right and puts the sign back in front
// afterwards: 1234567 gives "1.234.567", and 999 stays "999".
QString number(qint64 n) {
    // Thousands grouped from four digits on, as an office writes them ("1.245").
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return n < 0 ? u'-' + digits : digits;
}

// Decimal units of 1000 with one decimal place and the Spanish decimal comma: 1500 bytes give "1,5
// kB", 2500000 give "2,5 MB".
QString sizeText(qint64 bytes) {
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    if (bytes < 1000 * 1000)
        return spanish.toString(double(bytes) / 1000.0, 'f', 1) + QStringLiteral(" kB");
    return spanish.toString(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

QString summary(const Contents &contents) {
    struct Known {
        const char *table;
        const char *one;
        const char *many;
    };
    static constexpr Known known[] = {
        {"INSTALACION", "instalación", "instalaciones"},
        {"INSTALACION_ARMARIO", "armario", "armarios"},
        {"INSTALACION_DERIVACIONES", "derivación", "derivaciones"},
        {"INSTALACION_ADJUNTOS", "adjunto", "adjuntos"},
        {"INSTALADOR", "instalador", "instaladores"},
        {"GESTORES", "gestor", "gestores"},
    };
    QStringList parts;
    for (const Known &k : known) {
        const qint64 n = contents.rows(QLatin1String(k.table));
        // A negative count leaves that table out of the summary.
        if (n >= 0)
            parts << number(n) + u' ' + QString::fromUtf8(n == 1 ? k.one : k.many);
    }
    qint64 otherTables = 0, otherRows = 0;
    for (const TableContents &t : contents.tables) {
        if (std::none_of(std::begin(known), std::end(known),
                         [&](const Known &k) { return t.table == QLatin1String(k.table); })) {
            ++otherTables;
            otherRows += t.rows;
        }
    }
    if (otherTables > 0)
        parts << QStringLiteral("%1 %2 con %3 %4")
                     .arg(number(otherTables),
                          otherTables == 1 ? QStringLiteral("tabla más")
                                           : QStringLiteral("tablas más"),
                          number(otherRows),
                          otherRows == 1 ? QStringLiteral("fila") : QStringLiteral("filas"));
    if (parts.size() < 2)
        return parts.join(QString());
    // Spanish list form, e.g. "3 instalaciones, 1 gestor y 2 tablas más con 40 filas"; a single
    // part stands alone, and no parts give an empty string.
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

} // namespace backup
