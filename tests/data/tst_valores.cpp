// Values that other tools write into an office's database (an import script, isql-fb, another
// program) against the data module's save path: a row holding them can be edited and saved,
// and what the user did not touch goes back as it came. The values are written by isql-fb
// before the module connects; what is stored is compared by the server with literal values.

#include "data/UDatos.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestDatos.h"
#include "tests/common/VentanaFalsa.h"

#include <QProcess>
#include <QtTest>

#include <ctime>

using db::RecordSet;

namespace {

// Runs a script through isql-fb in WIN1252, the database's character set; the script's text
// is given as the bytes to send. From a file: isql-fb's line editing drops some bytes above
// 0x7F when it reads a terminal's input.
void isql(const TestDatabase &tdb, const QByteArray &script) {
    QTemporaryFile guion;
    if (!guion.open() || guion.write(script) != script.size() || !guion.flush())
        qFatal("no se puede escribir el guión");
    QProcess p;
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1252"),
             QStringLiteral("-user"), tdb.user(), QStringLiteral("-password"), tdb.password(),
             QStringLiteral("-i"), guion.fileName(), tdb.connectionString()});
    if (!p.waitForStarted(10000))
        qFatal("isql-fb no arranca");
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() != 0 || !err.isEmpty())
        qFatal("isql-fb: %s", err.constData());
}

// The demo's installation 3, as another tool left it, opened in the data module.
struct Puesto {
    TestDatabase tdb{true};
    VentanaFalsa vista;
    std::unique_ptr<TDatos> datos;

    explicit Puesto(const QByteArray &escrito) {
        isql(tdb, escrito + "\nCOMMIT;\n");
        datos = std::make_unique<TDatos>(&vista);
        connectDataModule(*datos, tdb);
        if (!r().locate(QStringLiteral("ID"), 3))
            qFatal("sin la instalación 3");
    }
    ~Puesto() {
        try {
            datos->Cerrar();
        } catch (const std::exception &) {
            qWarning("%s", qPrintable(db::userText(std::current_exception())));
        }
    }
    RecordSet &r() { return datos->DSinstalacion(); }
    // Whether installation 3 as stored meets a condition, asked of the server through an
    // attachment of the test's own (isql-fb cannot attach while the module holds an embedded
    // database).
    bool guardada(const QString &condicion) {
        return tdb.attach()
                   ->scalar(QStringLiteral("select count(*) from INSTALACION where ID = 3 and ") +
                            condicion)
                   .toInt() == 1;
    }
};

// Sets the process's time zone, and back at the end of the scope.
class ZonaHoraria {
public:
    explicit ZonaHoraria(const char *zona)
        : m_antes(qgetenv("TZ")), m_habia(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zona);
        tzset();
    }
    ~ZonaHoraria() {
        if (m_habia)
            qputenv("TZ", m_antes);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_antes;
    bool m_habia;
};

} // namespace

class TstValores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void timestampBelowTheMillisecond();
    void bytesTheCodePageLeavesUnassigned();
    void timeTheClocksSkip();
    void emptyTextIsNull_data();
    void emptyTextIsNull();
};

// Firebird keeps tenths of a millisecond; the row is found by the value exactly as read, both
// when the timestamp is the column saved and when another column is.
void TstValores::timestampBelowTheMillisecond() {
    Puesto p("UPDATE INSTALACION SET FECHA = '2025-06-01 12:00:00.1239' WHERE ID = 3;");
    RecordSet &r = p.r();
    QCOMPARE(r["FECHA"].asDateTime().time(), QTime(12, 0, 0, 123));

    r.edit();
    r["LOCALIZA_PORTAL"].setValue(QStringLiteral("7"));
    r.post();
    QVERIFY(p.guardada("LOCALIZA_PORTAL = '7'"));
    QVERIFY(p.guardada("FECHA = '2025-06-01 12:00:00.1239'"));

    r.edit();
    r["FECHA"].setValue(QDateTime(QDate(2025, 6, 2), QTime(0, 0)));
    r.post();
    QVERIFY(p.guardada("FECHA = '2025-06-02 00:00:00.0000'"));
    QCOMPARE(p.vista.avisos(), QStringList());
}

// "Á" and "Í" in UTF-8 loaded as WIN1252 hold 0x81 and 0x8D, two of the five bytes the code
// page leaves unassigned. The row is edited and saved, the name keeps its bytes.
void TstValores::bytesTheCodePageLeavesUnassigned() {
    const QByteArray nombre("\xC3\x81LVAREZ \xC3\x8D\xD1IGO \x8F\x90\x9D");
    Puesto p("UPDATE INSTALACION SET SOLICITANTE_NOMBRE = '" + nombre + "' WHERE ID = 3;");
    RecordSet &r = p.r();
    QCOMPARE(r["SOLICITANTE_NOMBRE"].asString(),
             QString::fromUtf16(u"\u00C3\u0081LVAREZ \u00C3\u008D\u00D1IGO \u008F\u0090\u009D"));
    r.edit();
    r["LOCALIZA_PORTAL"].setValue(QStringLiteral("9"));
    r.post();
    const auto bytes = [](const QByteArray &b) {
        return QStringLiteral("cast(SOLICITANTE_NOMBRE as varchar(250) character set octets) = "
                              "x'%1'")
            .arg(QString::fromLatin1(b.toHex()));
    };
    QVERIFY(p.guardada("LOCALIZA_PORTAL = '9'"));
    QVERIFY(p.guardada(bytes(nombre)));

    // Written through the field (a copy of the row, an edit that keeps the text) it goes back
    // the same.
    r.edit();
    r["SOLICITANTE_NOMBRE"].setValue(r["SOLICITANTE_NOMBRE"].asString() + QStringLiteral(" 2"));
    r.post();
    QVERIFY(p.guardada(bytes(nombre + " 2")));
    QCOMPARE(p.vista.avisos(), QStringList());
}

// 02:30 on the night the clocks go forward in Madrid is no local time, but a stored value all
// the same: shown as stored, and saved back unchanged.
void TstValores::timeTheClocksSkip() {
    ZonaHoraria madrid("Europe/Madrid");
    Puesto p("UPDATE INSTALACION SET FECHA = '2025-03-30 02:30:00' WHERE ID = 3;");
    RecordSet &r = p.r();
    QCOMPARE(r["FECHA"].asString(), QStringLiteral("30/03/2025 02:30:00"));
    QCOMPARE(r["FECHA"].displayText(), QStringLiteral("30/03/2025"));
    r.edit();
    r["LOCALIZA_PORTAL"].setValue(QStringLiteral("5"));
    r.post();
    QVERIFY(p.guardada("FECHA = '2025-03-30 02:30:00'"));
    // Typed, it is taken as typed.
    r.edit();
    r["FECHA"].setAsString(QStringLiteral("30/03/2025 02:45"));
    r.post();
    QVERIFY(p.guardada("FECHA = '2025-03-30 02:45:00'"));
}

void TstValores::emptyTextIsNull_data() {
    QTest::addColumn<int>("camino");
    QTest::newRow("setAsString") << 0;
    QTest::newRow("setValue") << 1;
    QTest::newRow("setText") << 2;
}

// However empty text is assigned, the column is null, as the bulletin and the search expect.
void TstValores::emptyTextIsNull() {
    QFETCH(int, camino);
    Puesto p("UPDATE INSTALACION SET LOCALIZA_PORTAL = 'X' WHERE ID = 3;");
    RecordSet &r = p.r();
    r.edit();
    db::Field &f = r["LOCALIZA_PORTAL"];
    switch (camino) {
    case 0:
        f.setAsString(QString());
        break;
    case 1:
        f.setValue(QString(""));
        break;
    default:
        f.setText(QString());
        break;
    }
    QVERIFY(f.isNull());
    r.post();
    QVERIFY(p.guardada("LOCALIZA_PORTAL is null"));
}

QTEST_MAIN(TstValores)
#include "tst_valores.moc"
