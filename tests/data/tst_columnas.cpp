// The columns of INSTALACION are written out in several places besides the table itself: the
// data module's fields, the copy procedure (its insert and its select), the demo data and the
// country-scale data of the benchmarks. The table, as the database holds it, is the one list;
// each of the others must name exactly its columns, so that a column added to the table and
// forgotten elsewhere (a copy that drops it, a module that never shows it) fails here.

#include "data/UDatos.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestDatos.h"
#include "tests/common/VentanaFalsa.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The column lists of every "insert into INSTALACION (...)" of a SQL text, upper case.
QList<QStringList> insertLists(const QString &sql) {
    QList<QStringList> out;
    static const QRegularExpression insert(
        QStringLiteral("insert\\s+into\\s+INSTALACION\\s*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = insert.globalMatch(sql); it.hasNext();) {
        QStringList names;
        for (const QString &n : it.next().captured(1).split(u','))
            names << n.trimmed().toUpper();
        out << names;
    }
    return out;
}

// The select list that follows the procedure's insert into INSTALACION, item by item.
QStringList selectListAfterInsert(const QString &sql) {
    static const QRegularExpression select(
        QStringLiteral("insert\\s+into\\s+INSTALACION\\s*\\([^)]*\\)\\s*select\\s+(.*?)\\s+from\\s+"
                       "INSTALACION\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = select.match(sql);
    QStringList items;
    if (m.hasMatch())
        for (const QString &item : m.captured(1).split(u','))
            items << item.trimmed();
    return items;
}

QString fileText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("No se puede leer %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

} // namespace

class TstColumnas : public QObject {
    Q_OBJECT
private slots:
    void everyListNamesTheTablesColumns();
};

void TstColumnas::everyListNamesTheTablesColumns() {
    TestDatabase tdb;
    auto a = tdb.attach();
    db::Statement columns(*a->transaction);
    columns.prepare(QStringLiteral(
        "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
        "'INSTALACION' order by RDB$FIELD_POSITION"));
    columns.openCursor();
    QStringList table;
    while (columns.fetch())
        table << columns.value(0).toString();
    columns.closeCursor();
    QVERIFY(table.size() > 40);
    const QStringList expected = sorted(table);

    // The data module's data fields.
    {
        VentanaFalsa vista;
        TDatos d(&vista);
        connectDataModule(d, tdb);
        QStringList fields;
        const db::RecordSet &r = d.DSinstalacion();
        for (int i = 0; i < r.fieldCount(); ++i)
            if (r.fieldAt(i).kind() == db::FieldKind::Data)
                fields << r.fieldAt(i).name().toUpper();
        QCOMPARE(sorted(fields), expected);
        d.Cerrar();
    }

    // The copy procedure, as the schema makes it: its insert names every column, and its
    // select gives one value for each.
    const QString schema = fileText(QStringLiteral(SOURCE_DIR "/data/schema/01_schema.sql"));
    const qsizetype from = schema.indexOf(QLatin1String("CREATE PROCEDURE COPIAR_INSTALACION"));
    QVERIFY(from >= 0);
    const QString procedure = schema.mid(from, schema.indexOf(QLatin1String("END^"), from) - from);
    const QList<QStringList> copied = insertLists(procedure);
    QCOMPARE(copied.size(), 1);
    QCOMPARE(sorted(copied.first()), expected);
    QCOMPARE(selectListAfterInsert(procedure).size(), table.size());

    // The demo's and the benchmarks' rows.
    for (const char *script : {"data/schema/03_demo.sql", "tools/benchdata/country.sql"}) {
        const QList<QStringList> lists =
            insertLists(fileText(QStringLiteral(SOURCE_DIR "/") + QLatin1String(script)));
        QVERIFY2(!lists.isEmpty(), script);
        for (const QStringList &l : lists)
            QVERIFY2(sorted(l) == expected, script);
    }
}

QTEST_MAIN(TstColumnas)
#include "tst_columnas.moc"
