/*
 * Exercises platform::Settings against real files: a temporary folder becomes the system
 * configuration directory through XDG_CONFIG_DIRS, and each case writes Nirvelo/Trelmavondis.conf
 * with write() before building a Settings and calling read(), readMail() or clear(). Data-driven
 * rows pair file contents with the expected four values (Basededatos, Usuario, Impresos,
 * Directory), the mail limit and certificate, or the CompresionRed flag, along with the exact
 * message read() returns for a bad value. init() deletes both files before each case. write()
 * gives each file a fresh modification time, so QSettings' cache of parsed files never returns an
 * older version.
 */
#include "platform/config/Settings.h"

#include <QtTest>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using platform::Settings;

// The settings store is pointed at a folder of the test's own through
// XDG_CONFIG_DIRS; each case writes (or removes) Nirvelo/Trelmavondis.conf.
class TestConfiguracion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void reads_data();
    void reads();
    void rereadsChangedFile();
    void readingAgainReplacesValues();
    void clearEmptiesValues();
    void storeFileIsTheSystemOne();
    void readsMailSettings_data();
    void readsMailSettings();
    void readsWireCompression_data();
    void readsWireCompression();

private:
    // The system-scope file for organisation Nirvelo and application Trelmavondis under dir_;
    // storeFileIsTheSystemOne checks that QSettings resolves to this path.
    QString confPath() const { return dir_.path() + QStringLiteral("/Nirvelo/Trelmavondis.conf"); }
    // The organisation-wide fallback file that QSettings would also consult; the rows below show
    // Settings never takes values from it.
    QString organisationPath() const { return dir_.path() + QStringLiteral("/Nirvelo.conf"); }
    void write(const QString &path, const QByteArray &content);

    QTemporaryDir dir_;
    // Counts calls to write(); each call adds one second to a fixed base time, so no two writes
    // share a modification time.
    int writes_ = 0;
};

void TestConfiguracion::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Nirvelo")));
    // Set once, before any Settings or QSettings is built, so the system-scope store points at
    // dir_ for the whole run.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir_.path()));
}

void TestConfiguracion::init() {
    // Each case starts with neither file present, so a row with present false really reads a
    // missing file and no organisation file leaks in from an earlier row.
    QFile::remove(confPath());
    QFile::remove(organisationPath());
}

void TestConfiguracion::write(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // QSettings keeps parsed files and re-reads one only when its size or
    // time stamp changed: give every write a time stamp of its own.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The first write gets 2020-01-01 00:00:01 and the second 00:00:02, so two writes within the
    // same real second still differ.
    const QDateTime stamp = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(++writes_);
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
}

void TestConfiguracion::reads_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("organisationContent");
    QTest::addColumn<QStringList>("values"); // Basededatos, Usuario, Impresos, Directory
    QTest::addColumn<QString>("error");      // empty: no error

    // The message read() gives when Basededatos is empty or absent from an existing file.
    const QString sinBase = Settings::NoDatabase.toString();
    const QByteArray all = "[General]\n"
                           "Basededatos=servidor:/datos/trelma.fdb\n"
                           "Usuario=SYSDBA\n"
                           "Impresos=/srv/impresos\n"
                           "Directory=/srv/informes\n";

    // A missing file is not an error and leaves all four empty, while an existing empty file is
    // reported as having no database.
    QTest::addRow("missing file") << false << QByteArray() << QByteArray()
                                  << QStringList{"", "", "", ""} << QString();
    QTest::addRow("all four") << true << all << QByteArray()
                              << QStringList{"servidor:/datos/trelma.fdb", "SYSDBA",
                                             "/srv/impresos", "/srv/informes"}
                              << QString();
    QTest::addRow("empty file") << true << QByteArray() << QByteArray()
                                << QStringList{"", "", "", ""} << sinBase;
    QTest::addRow("empty Basededatos")
        << true << QByteArray("[General]\nBasededatos=\nUsuario=ana\nImpresos=/i\nDirectory=/d\n")
        << QByteArray() << QStringList{"", "ana", "/i", "/d"} << sinBase;
    QTest::addRow("missing Basededatos")
        << true << QByteArray("[General]\nUsuario=ana\n") << QByteArray()
        << QStringList{"", "ana", "", ""} << sinBase;
    QTest::addRow("other keys ignored")
        << true << QByteArray("[General]\nBasededatos=/b\nOtro=x, y\n[Otro]\nUsuario=z\n")
        << QByteArray() << QStringList{"/b", "", "", ""} << QString();
    // A comma makes QSettings read a string list, which read() rejects by key name. Reading stops
    // there: Usuario is bad, so Impresos and Directory stay empty although the file has /i and /d.
    QTest::addRow("list in Usuario")
        << true
        << QByteArray("[General]\nBasededatos=/b\nUsuario=ana, luis\nImpresos=/i\n"
                      "Directory=/d\n")
        << QByteArray() << QStringList{"/b", "", "", ""} << "Invalid data type for 'Usuario'";
    // The bad key comes first, so nothing is kept, not even the valid Usuario=ana.
    QTest::addRow("list in Basededatos")
        << true << QByteArray("[General]\nBasededatos=a, b\nUsuario=ana\n") << QByteArray()
        << QStringList{"", "", "", ""} << "Invalid data type for 'Basededatos'";
    // @ByteArray() is QSettings' byte-array form and is rejected too; Basededatos and Usuario,
    // read before it, are kept.
    QTest::addRow("byte array in Impresos")
        << true
        << QByteArray("[General]\nBasededatos=/b\nUsuario=ana\nImpresos=@ByteArray(/i)\n"
                      "Directory=/d\n")
        << QByteArray() << QStringList{"/b", "ana", "", ""} << "Invalid data type for 'Impresos'";
    QTest::addRow("invalid variant in Directory")
        << true << QByteArray("[General]\nBasededatos=/b\nDirectory=@Invalid()\n") << QByteArray()
        << QStringList{"/b", "", "", ""} << "Invalid data type for 'Directory'";
    // Quotes make the comma part of one string, so it is accepted as text.
    QTest::addRow("quoted comma is text")
        << true << QByteArray("[General]\nBasededatos=/b\nUsuario=\"ana, luis\"\n") << QByteArray()
        << QStringList{"/b", "ana, luis", "", ""} << QString();
    QTest::addRow("number is text")
        << true << QByteArray("[General]\nBasededatos=/b\nUsuario=1234\n") << QByteArray()
        << QStringList{"/b", "1234", "", ""} << QString();
    // $HOME and %TEMP% are kept as written: no environment variable is expanded.
    QTest::addRow("no expansion") << true
                                  << QByteArray(
                                         "[General]\nBasededatos=$HOME/b.fdb\nImpresos=%TEMP%\n")
                                  << QByteArray() << QStringList{"$HOME/b.fdb", "", "%TEMP%", ""}
                                  << QString();
    QTest::addRow("organisation file not used when missing")
        << false << QByteArray() << QByteArray("[General]\nBasededatos=/org\n")
        << QStringList{"", "", "", ""} << QString();
    // Basededatos is only in the organisation file, yet it is reported as missing: that file is
    // never used as a fallback.
    QTest::addRow("organisation file not used")
        << true << QByteArray("[General]\nUsuario=ana\n")
        << QByteArray("[General]\nBasededatos=/org\n") << QStringList{"", "ana", "", ""} << sinBase;
}

void TestConfiguracion::reads() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, organisationContent);
    QFETCH(QStringList, values);
    QFETCH(QString, error);

    if (present)
        write(confPath(), content);
    if (!organisationContent.isEmpty())
        write(organisationPath(), organisationContent);

    Settings config;
    // read() gives no value on success and the Spanish or English message on failure.
    const std::optional<QString> result = config.read();
    QCOMPARE(result.value_or(QString()), error);
    // This separates a reported error from an engaged optional holding an empty string.
    QCOMPARE(result.has_value(), !error.isEmpty());
    QCOMPARE(config.basededatos(), values.at(0));
    QCOMPARE(config.usuario(), values.at(1));
    QCOMPARE(config.impresos(), values.at(2));
    QCOMPARE(config.directory(), values.at(3));
}

void TestConfiguracion::rereadsChangedFile() {
    // Same size on purpose: only the time stamp tells the files apart.
    write(confPath(), "[General]\nBasededatos=/uno.fdb\n");
    Settings first;
    QVERIFY(!first.read());
    QCOMPARE(first.basededatos(), QStringLiteral("/uno.fdb"));

    write(confPath(), "[General]\nBasededatos=/dos.fdb\n");
    Settings second;
    QVERIFY(!second.read());
    QCOMPARE(second.basededatos(), QStringLiteral("/dos.fdb"));

    // Removing the file between reads gives no error and empty values, as in the missing-file row.
    QFile::remove(confPath());
    Settings third;
    QVERIFY(!third.read());
    QCOMPARE(third.basededatos(), QString());
}

void TestConfiguracion::readingAgainReplacesValues() {
    write(confPath(), "[General]\nBasededatos=/b\nUsuario=ana\nImpresos=/i\nDirectory=/d\n");
    Settings config;
    QVERIFY(!config.read());
    // Reading again on the same object starts from empty values: /i and /d from the first read are
    // gone, and /c, read before the bad Usuario, is kept.
    write(confPath(), "[General]\nBasededatos=/c\nUsuario=a, b\n");
    QCOMPARE(config.read(), std::optional<QString>(Settings::invalidType("Usuario")));
    QCOMPARE(config.basededatos(), QStringLiteral("/c"));
    QCOMPARE(config.usuario(), QString());
    QCOMPARE(config.impresos(), QString());
    QCOMPARE(config.directory(), QString());
}

void TestConfiguracion::clearEmptiesValues() {
    write(confPath(), "[General]\nBasededatos=/b\nUsuario=ana\nImpresos=/i\nDirectory=/d\n");
    Settings config;
    QVERIFY(!config.read());
    QCOMPARE(config.directory(), QStringLiteral("/d"));
    // After clear() every getter returns an empty string, as before any read.
    config.clear();
    QCOMPARE(config.basededatos(), QString());
    QCOMPARE(config.usuario(), QString());
    QCOMPARE(config.impresos(), QString());
    QCOMPARE(config.directory(), QString());
}

void TestConfiguracion::storeFileIsTheSystemOne() {
    // The store read is the system-wide file under XDG_CONFIG_DIRS.
    const QSettings store(QSettings::NativeFormat, QSettings::SystemScope,
                          Settings::Organization.toString(), Settings::Application.toString());
    QCOMPARE(QFileInfo(store.fileName()).absoluteFilePath(),
             QFileInfo(confPath()).absoluteFilePath());
    // Nothing is ever written.
    Settings config;
    QVERIFY(!config.read());
    // read() does not create the file when it is missing.
    QVERIFY(!QFile::exists(confPath()));
}

void TestConfiguracion::readsMailSettings_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("error"); // empty: no error

    const QByteArray four = "[General]\nBasededatos=/b\nUsuario=ana\nImpresos=/i\nDirectory=/d\n";
    const QString badLimit =
        QStringLiteral("El valor LimiteCorreoMB de la configuración no es válido: «%1» (debe ser "
                       "un número entero de megabytes, por ejemplo 25)");
    // With no file the limit defaults to 25 MB and the certificate to empty, with no error.
    QTest::addRow("missing file") << false << QByteArray() << 25 << QString() << QString();
    QTest::addRow("not set: 25 MB, the system's store alone")
        << true << four << 25 << QString() << QString();
    QTest::addRow("both set")
        << true
        << four + "LimiteCorreoMB=10\nCertificadoCorreo=/srv/oficina/certificados/CA Peña.pem\n"
        << 10 << QStringLiteral("/srv/oficina/certificados/CA Peña.pem") << QString();
    // 150000 is accepted; limitBytes() must be 64-bit: 150000 * 1024 * 1024 = 157286400000, far
    // beyond an int.
    QTest::addRow("a large limit") << true << four + "LimiteCorreoMB=150000\n"
                                   << 150000 << QString() << QString();
    QTest::addRow("words") << true << four + "LimiteCorreoMB=veinte\n"
                           << 25 << QString() << badLimit.arg(QStringLiteral("veinte"));
    // A unit after the number is rejected, and the /ca.pem in the same file is not kept: any error
    // leaves both defaults.
    QTest::addRow("with its unit")
        << true << four + "LimiteCorreoMB=25 MB\nCertificadoCorreo=/ca.pem\n"
        << 25 << QString() << badLimit.arg(QStringLiteral("25 MB"));
    QTest::addRow("decimals") << true << four + "LimiteCorreoMB=2.5\n"
                              << 25 << QString() << badLimit.arg(QStringLiteral("2.5"));
    // Zero and negative limits are refused, so the limit is always at least 1 MB.
    QTest::addRow("zero") << true << four + "LimiteCorreoMB=0\n"
                          << 25 << QString() << badLimit.arg(QStringLiteral("0"));
    QTest::addRow("negative") << true << four + "LimiteCorreoMB=-5\n"
                              << 25 << QString() << badLimit.arg(QStringLiteral("-5"));
    // 9999999999 exceeds the int maximum of 2147483647 and is refused instead of wrapping.
    QTest::addRow("beyond an int") << true << four + "LimiteCorreoMB=9999999999\n"
                                   << 25 << QString() << badLimit.arg(QStringLiteral("9999999999"));
    QTest::addRow("a list") << true << four + "LimiteCorreoMB=1, 2\n"
                            << 25 << QString() << badLimit.arg(QStringLiteral("1, 2"));
    // The limit 10 is valid, but the list in CertificadoCorreo still resets the limit to 25.
    QTest::addRow("certificate list")
        << true << four + "LimiteCorreoMB=10\nCertificadoCorreo=/a.pem, /b.pem\n"
        << 25 << QString()
        << QStringLiteral("El valor CertificadoCorreo de la configuración no es válido: debe ser "
                          "la ruta de un archivo");
}

// The mail settings beside the four values: defaults when absent, a Spanish message for a
// value that cannot be used (and the defaults kept); the start-up's reading ignores them.
void TestConfiguracion::readsMailSettings() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(int, limit);
    QFETCH(QString, certificate);
    QFETCH(QString, error);
    if (present)
        write(confPath(), content);

    Settings::Mail correo;
    // Starting values that differ from the defaults show that readMail replaces both fields: no
    // row expects 7 or /anterior.pem back.
    correo.limitMB = 7;
    correo.certificate = QStringLiteral("/anterior.pem");
    const std::optional<QString> result = Settings::readMail(correo);
    QCOMPARE(result.value_or(QString()), error);
    QCOMPARE(correo.limitMB, limit);
    QCOMPARE(correo.limitBytes(), qint64(limit) * 1024 * 1024);
    QCOMPARE(correo.certificate, certificate);

    Settings config;
    QCOMPARE(config.read(), std::optional<QString>());
    // With no file there is nothing to compare; directory() being /d shows that the four values
    // were still read past the mail keys.
    if (present)
        QCOMPARE(config.directory(), QStringLiteral("/d"));
}

void TestConfiguracion::readsWireCompression_data() {
    QTest::addColumn<QByteArray>("line"); // empty: no CompresionRed at all
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("error"); // empty: no error

    const QString bad =
        QStringLiteral("El valor CompresionRed de la configuración no es válido: «%1» (debe ser 1 "
                       "para comprimir la red o 0 para no hacerlo)");
    QTest::addRow("not set") << QByteArray() << false << QString();
    QTest::addRow("1") << QByteArray("CompresionRed=1") << true << QString();
    QTest::addRow("0") << QByteArray("CompresionRed=0") << false << QString();
    // QSettings parses true and false as booleans, so a flag written by QSettings itself is
    // accepted.
    QTest::addRow("true, as QSettings writes a bool")
        << QByteArray("CompresionRed=true") << true << QString();
    QTest::addRow("false") << QByteArray("CompresionRed=false") << false << QString();
    // QSettings trims the spaces around key and value, so this reads as 1.
    QTest::addRow("spaces around") << QByteArray("CompresionRed = 1 ") << true << QString();
    // An empty value counts as off, with no error.
    QTest::addRow("empty") << QByteArray("CompresionRed=") << false << QString();
    QTest::addRow("a word") << QByteArray("CompresionRed=sí") << false
                            << bad.arg(QStringLiteral("sí"));
    // Any value other than 0 or 1 is refused, even though it is non-zero.
    QTest::addRow("2") << QByteArray("CompresionRed=2") << false << bad.arg(QStringLiteral("2"));
    QTest::addRow("a list") << QByteArray("CompresionRed=1, 0") << false
                            << bad.arg(QStringLiteral("1, 0"));
}

// CompresionRed is read at start-up with the four values, which it leaves as read; a value
// that is not 0 or 1 is named in Spanish and leaves compression off. clear() turns it off.
void TestConfiguracion::readsWireCompression() {
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    QFETCH(QString, error);
    // The row's line follows the four values; for "not set" it adds only a blank line.
    write(confPath(),
          "[General]\nBasededatos=/b\nUsuario=ana\nImpresos=/i\nDirectory=/d\n" + line + '\n');
    Settings config;
    QCOMPARE(config.read().value_or(QString()), error);
    QCOMPARE(config.compresionRed(), on);
    // A bad CompresionRed does not stop the four values from being read.
    QCOMPARE(config.basededatos(), QStringLiteral("/b"));
    QCOMPARE(config.directory(), QStringLiteral("/d"));
    config.clear();
    QVERIFY(!config.compresionRed());
}

QTEST_GUILESS_MAIN(TestConfiguracion)
#include "tst_configuracion.moc"
