// Backups of the office's database: made while desks work, verified, restored, refused when
// damaged; and the command as the nightly timer and a person run it.

#include "db/FbApi.h"
#include "db/Statement.h"
#include "tests/common/TestDatabase.h"
#include "tools/copia/Backup.h"
#include "tools/copia/CopyFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {

// 1.240 installations more than the demo's five, with values as an office types them: the
// street at its full 250 characters with accents, "Ñ" and "€", a date with a time of day.
const QStringList kOfficeRows = {
    QStringLiteral(
        "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, LOCALIZA_CALLE, FECHA, POTENCIA, "
        "SOLICITANTE_NOMBRE) "
        "select first 1240 1000 + row_number() over (), "
        "'9' || lpad(1000 + row_number() over (), 9, '0'), 'N', "
        "rpad('AVDA. DE LA CONSTITUCIÓN Nº 12, ESCALERA ÑANDÚ, 1.500 € DE FIANZA ', 250, 'X'), "
        "timestamp '2026-03-15 17:45:12', 13.8, 'COMUNIDAD DE PROPIETARIOS' "
        "from VORTAN_ENTIDAD_POBLACION a cross join VORTAN_PROVINCIA b "
        "cross join TIPO_SUMINISTRO c")};

// Every row of every user table, as text, sorted within each table: what a person would
// compare, independent of the digests the tool compares with.
QMap<QString, QStringList> allRows(const QString &connection, const QString &password) {
    // Opened with WIN1252, as TestDatabase::params opens it, so text is read as the program reads
    // it.
    db::Database database;
    database.databaseName = connection;
    database.params = {QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("user_name=SYSDBA"),
                       QStringLiteral("password=") + password};
    database.open();
    // One transaction for the reads of every table, committed at the end.
    db::Transaction tr(database);
    tr.start();
    QStringList tables;
    {
        db::Statement s(tr);
        // User tables only: a system flag of 0 (null counted as 0) leaves out the engine's own
        // tables, and a null view BLR leaves out views.
        s.prepare(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                 "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
        s.openCursor();
        while (s.fetch())
            tables << s.value(0).toString();
    }
    QMap<QString, QStringList> result;
    for (const QString &table : tables) {
        db::Statement s(tr);
        s.prepare(QStringLiteral("select * from ") + table);
        s.openCursor();
        QStringList &rows = result[table];
        while (s.fetch()) {
            QStringList values;
            for (int i = 0; i < s.columns().size(); ++i)
                values << (s.isNull(i) ? QStringLiteral("<nulo>") : s.value(i).toString());
            rows << values.join(u'|');
        }
        // Sorted because select * has no order, so two databases that hold the same rows compare
        // equal whatever their physical order.
        rows.sort();
    }
    tr.commit();
    return result;
}

// What the copies are compared by: every table's rows and digest, read as the tool reads them.
backup::Contents contentsOf(const TestDatabase &db) {
    db::Database database;
    database.databaseName = db.connectionString();
    // Unlike allRows, the connection asks for no character-set conversion, so the digests are
    // taken over the stored bytes.
    database.params = {QStringLiteral("lc_ctype=NONE"), QStringLiteral("user_name=SYSDBA"),
                       QStringLiteral("password=") + db.password()};
    database.open();
    // userTables and readContents both read within this one snapshot transaction.
    auto snapshot = backup::startSnapshot(database.handle());
    const backup::Contents contents = backup::readContents(
        database.handle(), snapshot.get(), backup::userTables(database.handle(), snapshot.get()));
    // After the rollback, release_ownership keeps the holder from touching the transaction again.
    db::fb::call([&](Firebird::ThrowStatusWrapper *st) { snapshot->rollback(st); });
    snapshot.release_ownership();
    return contents;
}

// A folder the Firebird server may write into as well (it runs as its own user).
void openToAll(const QString &path) {
    // In Qt's hexadecimal flags, read, write and execute for owner, user, group and others.
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
}

// The exit code and both outputs of one run of the command.
struct Run {
    int code;
    QString out, err;
};

// The command as a technician or the timer runs it.
Run runCommand(const QStringList &args, const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    // TRELMA_COPIA_BIN is a string macro given at build time: the command's path.
    p.start(QStringLiteral(TRELMA_COPIA_BIN), args);
    // Standard input is closed at once, so a command that asks for input reads end of file instead
    // of waiting.
    p.closeWriteChannel();
    // Three minutes, then the whole test run aborts.
    if (!p.waitForFinished(180000))
        qFatal("trelmavondis-copia no termina");
    return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
               QString::fromUtf8(p.readAllStandardError())};
}

QProcessEnvironment commandEnvironment(const TestDatabase &db, const QString &xdg) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Configuration is looked up under `xdg`, a folder of the test's own; ISC_PASSWORD hands the
    // password to the Firebird client.
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), xdg);
    env.insert(QStringLiteral("ISC_PASSWORD"), db.password());
    return env;
}

// Waits, without a time of its own, until `ready` holds or the process ends.
bool waitFor(QProcess &p, const std::function<bool()> &ready) {
    // Checks every 2 ms; false tells the caller that the process ended before `ready` held.
    while (!ready()) {
        if (p.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// A small file system of its own (tests run as root): full after `size`, or read-only.
class SmallDisk {
public:
    SmallDisk(const QString &path, const QString &options) : m_path(path) {
        QDir().mkpath(path);
        // Options such as "size=600k" or "ro,size=1m" make the tmpfs fill up or refuse writes; a
        // failed mount is only noted, for the caller to skip the test.
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                            options.toLatin1().constData()) == 0;
        // Opened to every user, so a server running as another user can write there.
        if (m_mounted)
            ::chmod(QFile::encodeName(path).constData(), 0777);
    }
    ~SmallDisk() {
        // MNT_DETACH unmounts lazily, so a file still held open does not stop the teardown.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

// Every hidden and visible entry of a folder.
QStringList entries(const QString &folder) {
    // Sorted by name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

mode_t modeOf(const QString &path) {
    // Zero-initialised, so a failed stat gives mode 0; only the permission and special bits are
    // kept.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Rewrites one field of a copy's manifest (null: removes it).
void setManifestField(const QString &copy, const QString &field, const QJsonValue &value) {
    // The manifest is read and written back as a JSON object.
    QFile m(backup::Manifest::pathFor(copy));
    QVERIFY(m.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(m.readAll()).object();
    m.close();
    // A null QJsonValue removes the field, as the test of a copy with no date needs.
    if (value.isNull())
        o.remove(field);
    else
        o[field] = value;
    // Truncated before the write, so a shorter object leaves no tail of the old one.
    QVERIFY(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
    m.write(QJsonDocument(o).toJson());
}

} // namespace

class TestCopia : public QObject {
    Q_OBJECT

    backup::Options options(const TestDatabase &db) const {
        // Only the password is set; everything else keeps backup::Options' defaults.
        backup::Options o;
        o.login.password = db.password();
        return o;
    }
    // A new database in `dir`: through the server in the server runs, as a file otherwise.
    static QString newDatabase(const TestDatabase &db, const QTemporaryDir &dir,
                               const QString &name) {
        const QString path = dir.filePath(name);
        // In server runs the "localhost:" prefix makes the server create the file; otherwise the
        // embedded engine does.
        return db.viaServer() ? QStringLiteral("localhost:") + path : path;
    }

private slots:
    void theRestoredDatabaseHoldsEveryRow() {
        TestDatabase db(true);
        // The demo's five installations plus the 1240 seeded give the 1245 checked below.
        db.seed(kOfficeRows);
        QTemporaryDir dir;
        openToAll(dir.path());
        // The folder does not exist yet; makeCopy creates it.
        const QString folder = dir.filePath(QStringLiteral("copias"));

        const backup::Result made = backup::makeCopy(db.connectionString(), folder, options(db));
        QVERIFY(QFileInfo(made.file).fileName().startsWith(u"trelmavondis-"));
        QCOMPARE(made.contents.rows(QStringLiteral("INSTALACION")), 1245);
        // Nothing else is left in the folder: no half-made copy, no scratch database.
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                  QDir::NoDotAndDotDot);
        // Only the lock file, the copy and its ".huella" manifest may remain.
        QCOMPARE(left, QStringList({QStringLiteral(".trelmavondis-copias.bloqueo"),
                                    QFileInfo(made.file).fileName(),
                                    QFileInfo(made.file).fileName() + QStringLiteral(".huella")}));
        // summary writes thousands with a dot, as in 1.245.
        QVERIFY(backup::summary(made.contents).startsWith(
            QStringLiteral("1.245 instalaciones, 6 armarios, 23 derivaciones")));

        const QString target = newDatabase(db, dir, QStringLiteral("restaurada.fdb"));
        const backup::Result restored = backup::restoreCopy(made.file, target, options(db));
        // The contents restoreCopy reads back must equal those recorded when the copy was made.
        QCOMPARE(restored.contents, made.contents);
        // Then a check of its own: every table's sorted rows, read through allRows on both
        // databases.
        const auto before = allRows(db.connectionString(), db.password());
        const auto after = allRows(target, db.password());
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        // The accents, "Ñ" and "€" come back as they were written.
        QVERIFY(after.value(QStringLiteral("INSTALACION")).join(u'\n').contains(
            QStringLiteral("ESCALERA ÑANDÚ, 1.500 € DE FIANZA")));
    }

    // A desk commits an edit after the first snapshot and before the backup starts (gbak sees
    // it, that snapshot does not), then keeps editing while the backup runs (neither sees it).
    void aCopyTakenWhileADeskKeepsEditingVerifies() {
        TestDatabase db(true);
        // A second attachment plays the desk; its edits are committed from inside the hook.
        auto desk = db.attach();
        const QVariant first = desk->scalar(QStringLiteral("select min(ID) from INSTALACION"));
        const QVariant last = desk->scalar(QStringLiteral("select max(ID) from INSTALACION"));
        int edits = 0;
        backup::Options o = options(db);
        // Called at each stage: at SnapshotTaken it edits the first row once; at later calls it
        // edits the last row, up to 20 times, numbering each edit.
        o.hook = [&](backup::Stage stage) {
            if (stage == backup::Stage::SnapshotTaken)
                desk->exec(QStringLiteral("update INSTALACION set SOLICITANTE_NOMBRE = "
                                          "'EDITADO ANTES DE LA COPIA' where ID = %1")
                               .arg(first.toInt()));
            else if (edits < 20)
                desk->exec(QStringLiteral("update INSTALACION set SOLICITANTE_NOMBRE = "
                                          "'EDITADO DURANTE LA COPIA %1' where ID = %2")
                               .arg(++edits)
                               .arg(last.toInt()));
            else
                return;
            // The committed transaction is started again, so the next call has one to edit in.
            desk->transaction->commit();
            desk->transaction->start();
        };
        QTemporaryDir dir;
        openToAll(dir.path());
        const backup::Result made = backup::makeCopy(db.connectionString(), dir.path(), o);
        // At least one call came at a later stage, so edits ran while the backup did.
        QVERIFY(edits > 0);
        // A single attempt: the edits made alongside did not make makeCopy try again.
        QCOMPARE(made.attempts, 1);

        const QString target = newDatabase(db, dir, QStringLiteral("restaurada.fdb"));
        backup::restoreCopy(made.file, target, options(db));
        // Built by hand rather than with attach(), because the target is not this TestDatabase's
        // file.
        TestDatabase::Attachment copy;
        copy.database.databaseName = target;
        copy.database.params = db.params();
        copy.database.open();
        copy.transaction = std::make_unique<db::Transaction>(copy.database);
        copy.transaction->start();
        // The edit committed between the snapshot and the backup is in the copy.
        QCOMPARE(copy.scalar(QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where "
                                            "ID = %1")
                                 .arg(first.toInt()))
                     .toString(),
                 QStringLiteral("EDITADO ANTES DE LA COPIA"));
        // No edit made while the backup ran is.
        QVERIFY(!copy.scalar(QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where "
                                            "ID = %1")
                                 .arg(last.toInt()))
                     .toString()
                     .startsWith(u"EDITADO DURANTE"));
    }

    void restoringNeverWritesOverADatabase() {
        TestDatabase db(true);
        QTemporaryDir dir;
        openToAll(dir.path());
        const backup::Result made = backup::makeCopy(db.connectionString(), dir.path(), options(db));

        // A database in use by a desk.
        auto desk = db.attach();
        // The desk's attachment stays open while the restore onto the live database is attempted.
        QString error = errorOf([&] { backup::restoreCopy(made.file, db.connectionString(), options(db)); });
        QVERIFY2(error.startsWith(QStringLiteral("Ya existe la base de datos")), qPrintable(error));
        // The demo's five rows are still there, as the desk sees them.
        QCOMPARE(desk->scalar(QStringLiteral("select count(*) from INSTALACION")).toInt(), 5);

        // Any file at all.
        const QString other = dir.filePath(QStringLiteral("otra.fdb"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no es una base de datos");
        f.close();
        error = errorOf([&] { backup::restoreCopy(made.file, other, options(db)); });
        QVERIFY2(error.startsWith(QStringLiteral("Ya existe la base de datos")), qPrintable(error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file that is not a database is left byte for byte as written.
        QCOMPARE(f.readAll(), QByteArray("no es una base de datos"));
    }

    // With the manifest, the copy's digest catches both a truncation and a single flipped byte;
    // without it, the truncation has to be found by reading the copy itself.
    void aDamagedCopyIsRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("keepManifest");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncada, con huella") << "truncar" << true << "no coincide con la huella";
        QTest::newRow("un byte cambiado, con huella") << "byte" << true << "no coincide con la huella";
        QTest::newRow("truncada, sin huella") << "truncar" << false << "dañada o incompleta";
    }
    void aDamagedCopyIsRefused() {
        QFETCH(QString, damage);
        QFETCH(bool, keepManifest);
        QFETCH(QString, message);
        TestDatabase db(true);
        db.seed(kOfficeRows);
        QTemporaryDir dir;
        openToAll(dir.path());
        const backup::Result made = backup::makeCopy(db.connectionString(), dir.path(), options(db));
        QFile copy(made.file);
        QVERIFY(copy.open(QIODevice::ReadWrite));
        if (damage == u"truncar") {
            // Half the file, so the copy's end is missing.
            QVERIFY(copy.resize(copy.size() / 2));
        } else {
            // A byte inside the rows: the engine restores it without a word.
            QVERIFY(copy.seek(copy.size() * 3 / 4));
            char c;
            QVERIFY(copy.getChar(&c));
            // Back one position after the read, so the flipped byte replaces the one read, three
            // quarters of the way in.
            QVERIFY(copy.seek(copy.pos() - 1));
            QVERIFY(copy.putChar(char(c ^ 0x01)));
        }
        copy.close();
        // Without its manifest the copy has no digest to compare with.
        if (!keepManifest)
            QVERIFY(QFile::remove(backup::Manifest::pathFor(made.file)));

        // checkCopy and restoreCopy must each report the same cause.
        QString error = errorOf([&] { backup::checkCopy(made.file, options(db)); });
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(error.startsWith(QStringLiteral("La copia ")));

        const QString target = newDatabase(db, dir, QStringLiteral("restaurada.fdb"));
        error = errorOf([&] { backup::restoreCopy(made.file, target, options(db)); });
        QVERIFY2(error.contains(message), qPrintable(error));
        // Nothing is left where the configuration would point.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("restaurada.fdb"))));
        // No working database named ".restaurando-*" is left either.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".restaurando-*")},
                                            QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // The backup stops half-way (here the hook gives up, as a lost server or a full disk
    // would): the restore following it stops as well, the error is the backup's and nothing
    // is left in the folder.
    void aBackupThatStopsHalfWayLeavesNothing() {
        TestDatabase db(true);
        db.seed(kOfficeRows);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString folder = dir.filePath(QStringLiteral("copias"));
        backup::Options o = options(db);
        // Throws the engine's kind of error; makeCopy must keep its text after "Detalle del motor:
        // ".
        o.hook = [](backup::Stage stage) {
            if (stage == backup::Stage::BackupRunning)
                throw db::DatabaseError(QStringLiteral("se ha cortado la conexión"));
        };
        const QString error = errorOf([&] { backup::makeCopy(db.connectionString(), folder, o); });
        QVERIFY2(error.startsWith(QStringLiteral("No se ha podido hacer la copia de ")),
                 qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("Detalle del motor: se ha cortado la conexión")),
                 qPrintable(error));
        // Only the lock file stays in the folder makeCopy created.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral(".trelmavondis-copias.bloqueo")});
    }

    // One value changed anywhere in a table changes that table's digest and no other's: what
    // tells a copy that restores other rows from a sound one.
    void theDigestSeesEveryValue_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QString>("table");
        // Subqueries for the lowest and the highest installation ID, spliced into the SQL as text.
        const QString first = QStringLiteral("(select min(ID) from INSTALACION)");
        const QString last = QStringLiteral("(select max(ID) from INSTALACION)");
        // Every row first gets the full 250-character street; then the first row's last character
        // becomes "Y": the same length, one character different.
        const QString street = QStringLiteral(
            "rpad('AVDA. DE LA CONSTITUCIÓN Nº 12, ESCALERA ÑANDÚ, 1.500 € ', 250, 'X')");
        // Columns the search words do not hold, so that the change is in one table alone.
        QTest::newRow("último carácter de una dirección de 250")
            << QStringList{QStringLiteral("update INSTALACION set MEDIDA_DIRECCION = %1").arg(street)}
            << QStringList{QStringLiteral("update INSTALACION set MEDIDA_DIRECCION = "
                                          "substring(%1 from 1 for 249) || 'Y' where ID = %2")
                               .arg(street, first)}
            << "INSTALACION";
        // Null and '' must differ: every note starts null and one becomes empty.
        QTest::newRow("nulo y texto vacío")
            << QStringList{QStringLiteral("update INSTALACION set SOLICITANTE_NOTA = null")}
            << QStringList{QStringLiteral(
                   "update INSTALACION set SOLICITANTE_NOTA = '' where ID = %1").arg(first)}
            << "INSTALACION";
        // The same date, one second later, in one row.
        QTest::newRow("un segundo más en la hora de una fecha")
            << QStringList{QStringLiteral(
                   "update INSTALACION set FECHA = timestamp '2026-03-15 17:45:12'")}
            << QStringList{QStringLiteral("update INSTALACION set FECHA = timestamp "
                                          "'2026-03-15 17:45:13' where ID = %1").arg(first)}
            << "INSTALACION";
        // Two rows swap their values: the table holds the same set of values, so only a digest
        // that sees which row holds which value tells them apart.
        QTest::newRow("dos filas que se cambian la dirección")
            << QStringList{QStringLiteral("update INSTALACION set MEDIDA_DIRECCION = 'CALLE ' || ID")}
            << QStringList{QStringLiteral("update INSTALACION set MEDIDA_DIRECCION = case when ID "
                                          "= %1 then 'CALLE ' || %2 else 'CALLE ' || %1 end "
                                          "where ID in (%1, %2)").arg(first, last)}
            << "INSTALACION";
        // A 40 000-character text blob in a table of its own; the uppercase text gets a lowercase
        // "l" at position 30 000.
        QTest::newRow("un byte de un texto largo en un blob")
            << QStringList{QStringLiteral("create table NOTAS_OFICINA (ID integer not null "
                                          "primary key, TEXTO blob sub_type text)"),
                           QStringLiteral("insert into NOTAS_OFICINA values (1, rpad('', 40000, "
                                          "'LLAMAR AL INSTALADOR. '))")}
            << QStringList{QStringLiteral("update NOTAS_OFICINA set TEXTO = "
                                          "overlay(TEXTO placing 'l' from 30000)")}
            << "NOTAS_OFICINA";
    }
    void theDigestSeesEveryValue() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, change);
        QFETCH(QString, table);
        TestDatabase db(true);
        for (const QString &sql : before)
            db.seed({sql}); // one by one: a table is there to fill once its creation commits
        // Read as the tool reads, before and after the change.
        const backup::Contents was = contentsOf(db);
        db.seed(change);
        const backup::Contents is = contentsOf(db);
        // The row counts match, so the difference reported is one of data alone.
        QCOMPARE(is.rows(table), was.rows(table));
        // Exactly one line, naming the changed table; any other line would mean the change showed
        // in another table's digest.
        QCOMPARE(was.differences(is, QStringLiteral("antes"), QStringLiteral("después")),
                 QStringList{QStringLiteral("%1: las mismas filas (%2) pero con datos distintos "
                                            "en antes y en después")
                                 .arg(table)
                                 .arg(was.rows(table))});
    }

    // The command as the timer runs it: configuration from the system file, one line out,
    // the newest copies kept, the age of the last one for monitoring.
    void theCommand() {
        TestDatabase db(true);
        db.seed(kOfficeRows);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString folder = dir.filePath(QStringLiteral("copias"));
        // The folder of the system configuration file, under the second of the XDG folders.
        QDir().mkpath(dir.filePath(QStringLiteral("xdg/Nirvelo")));
        // Rewrites the whole file each time; only AvisoCopiaDias changes between calls.
        auto configure = [&](int warnDays) {
            QFile conf(dir.filePath(QStringLiteral("xdg/Nirvelo/Trelmavondis.conf")));
            QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            conf.write(QStringLiteral("[General]\nBasededatos=%1\nUsuario=SYSDBA\nCopias=%2\n"
                                      "AvisoCopiaDias=%3\n")
                           .arg(db.connectionString(), folder)
                           .arg(warnDays)
                           .toUtf8());
        };
        configure(7);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The configuration in the second of two folders, as XDG_CONFIG_DIRS allows.
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                   dir.filePath(QStringLiteral("vacia")) + u':' + dir.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("ISC_PASSWORD"), db.password());
        // Like runCommand, but with two minutes and this test's environment.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(TRELMA_COPIA_BIN), args);
            p.closeWriteChannel();
            if (!p.waitForFinished(120000))
                qFatal("trelmavondis-copia no termina");
            return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
        };

        // Three runs keeping two: the third removes the oldest.
        for (int i = 0; i < 3; ++i) {
            const Run r = run({QStringLiteral("hacer"), QStringLiteral("--mantener"), QStringLiteral("2")});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            // Quiet but for its one line when not on a terminal.
            QCOMPARE(r.err, QString());
            // The optional second line is the removal, expected at the third run; the names are
            // "trelmavondis-", eight digits, a dash and six more, with an optional "-digit"
            // suffix.
            static const QRegularExpression line(QStringLiteral(
                "^Copia verificada: 1\\.245 instalaciones, 6 armarios, 23 derivaciones, 7 "
                "adjuntos, 1 instalador, 1 gestor y \\d+ tablas más con [\\d.]+ filas "
                "\\(\\d+,\\d (kB|MB)\\) en .*/copias/trelmavondis-\\d{8}-\\d{6}(-\\d)?\\.fbk\\n"
                "(Borrada la copia antigua .*/copias/trelmavondis-\\d{8}-\\d{6}(-\\d)?\\.fbk\\n)?$"));
            QVERIFY2(line.match(r.out).hasMatch(), qPrintable(r.out));
        }
        // Two copies and two manifests remain after three runs with --mantener 2.
        const QStringList copies = backup::copiesIn(folder);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.huella")}).size(), 2);

        Run r = run({QStringLiteral("estado")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Última copia verificada: ")), qPrintable(r.out));
        // Just made, so 0 days.
        QVERIFY(r.out.contains(QStringLiteral("(hace 0 días)")));

        // The last copy made ten days ago: a warning and a non-zero exit for monitoring.
        for (const QString &c : copies) {
            QFile m(backup::Manifest::pathFor(c));
            QVERIFY(m.open(QIODevice::ReadOnly));
            QJsonObject o = QJsonDocument::fromJson(m.readAll()).object();
            m.close();
            // Each manifest's "hecha" is moved ten days back, in UTC ISO form, so the newest copy
            // is ten days old.
            o[QStringLiteral("hecha")] =
                QDateTime::currentDateTimeUtc().addDays(-10).toString(Qt::ISODate);
            QVERIFY(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
            m.write(QJsonDocument(o).toJson());
        }
        r = run({QStringLiteral("estado")});
        // Ten days is past a warning at 7: exit 1, with the warning on stderr.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Aviso: la última copia verificada es del ")),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("hace 10 días (el aviso salta a los 7)")));
        // With AvisoCopiaDias=0 the same ten-day-old copy gives exit 0.
        configure(0);
        r = run({QStringLiteral("estado")});
        QCOMPARE(r.code, 0);

        // A named copy is checked on its own and reported with the same counts.
        r = run({QStringLiteral("comprobar"), copies.last()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("Copia correcta: 1.245 instalaciones")),
                 qPrintable(r.out));

        // Restoring onto the live test database is refused with exit 1.
        r = run({QStringLiteral("restaurar"), copies.last(), db.connectionString()});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith(QStringLiteral("Ya existe la base de datos")));

        // An unknown command exits with 2, apart from the failures' 1.
        r = run({QStringLiteral("deshacer")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("Orden desconocida: deshacer")));
    }

    // Ignored, so a write to a pipe whose reader was killed returns an error in the writer thread
    // instead of ending the test process.
    void initTestCase() {
        // A copy fed through a pipe to a command the test kills.
        std::signal(SIGPIPE, SIG_IGN);
    }

    // A restore through the server stopped by a signal, early or half-way: nothing stays
    // under the final name, the server's working database is dropped (or, after SIGKILL, by
    // the next run), and a retry restores. The copy reaches the command through a pipe a few
    // kilobytes at a time, as from a slow share, so each moment can be chosen.
    void anInterruptedRestoreThroughTheServerLeavesNothing_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<double>("at"); // share of the copy written before the signal
        // At 0.0 the signal goes as soon as the working database exists.
        QTest::newRow("Ctrl-C al empezar") << int(SIGINT) << 0.0;
        QTest::newRow("SIGTERM a la mitad") << int(SIGTERM) << 0.5;
        QTest::newRow("SIGKILL a la mitad") << int(SIGKILL) << 0.5;
    }
    void anInterruptedRestoreThroughTheServerLeavesNothing() {
        QFETCH(int, signal);
        QFETCH(double, at);
        TestDatabase db(true);
        if (!db.viaServer())
            QSKIP("A través de un servidor");
        db.seed(kOfficeRows);
        QTemporaryDir dir;
        openToAll(dir.path());
        const backup::Result made = backup::makeCopy(db.connectionString(),
                                                     dir.filePath(QStringLiteral("copias")), options(db));
        QFile copy(made.file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray bytes = copy.readAll();
        const QString pipe = dir.filePath(QStringLiteral("copia-lenta.fbk"));
        // The command reads the copy from this FIFO, fed by the thread below.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        std::atomic<qsizetype> written{0};
        std::atomic<bool> stop{false};
        std::jthread writer([&] {
            int fd = -1;
            // A non-blocking open of a FIFO for writing fails until a reader has it open, so this
            // tries every 2 ms until the command opens the pipe or the test stops the thread.
            while (!stop && (fd = ::open(QFile::encodeName(pipe).constData(),
                                         O_WRONLY | O_NONBLOCK)) < 0)
                QThread::msleep(2);
            // Still no descriptor only when the thread was stopped before the command opened the
            // pipe.
            if (fd < 0)
                return;
            ::fcntl(fd, F_SETFL, 0);
            // With the flags cleared the writes block again; chunks of 8192 bytes go every 20 ms,
            // and `written` records how much the command could have read.
            for (qsizetype at = 0; !stop && at < bytes.size(); at += 8192) {
                const qsizetype n = std::min<qsizetype>(8192, bytes.size() - at);
                // A short write or an error, such as EPIPE once the reader has gone (SIGPIPE being
                // ignored), ends the feed.
                if (::write(fd, bytes.constData() + at, size_t(n)) != n)
                    break;
                written = at + n;
                QThread::msleep(20);
            }
            ::close(fd);
        });
        const QString final = dir.filePath(QStringLiteral("nueva.fdb"));
        // The working database's name next to the final one; its appearing marks the restore under
        // way.
        const QString working = dir.filePath(QStringLiteral(".nueva.fdb.restaurando"));
        const QProcessEnvironment env = commandEnvironment(db, dir.filePath(QStringLiteral("xdg")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TRELMA_COPIA_BIN),
                {QStringLiteral("restaurar"), pipe, QStringLiteral("localhost:") + final});
        // The signal waits until the working database exists and `at` of the copy has been
        // written: 0.0 needs only the file, 0.5 half the bytes.
        QVERIFY(waitFor(p, [&] {
            return QFileInfo::exists(working) && written >= qsizetype(double(bytes.size()) * at);
        }));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(120000));
        // `stop` ends the writer's loops; join waits for the thread.
        stop = true;
        writer.join();
        QVERIFY(!QFileInfo::exists(final));
        // After SIGINT and SIGTERM the command exits with 128 plus the signal and has removed the
        // working database; SIGKILL gives it no chance, so for it only the final name is checked.
        if (signal != SIGKILL) {
            QCOMPARE(p.exitCode(), 128 + signal);
            QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                     QStringLiteral("Interrumpido por el usuario: no se ha restaurado nada.\n"));
            QVERIFY(!QFileInfo::exists(working));
        }
        // The retry reads the copy file itself, not the pipe; it must succeed and leave no working
        // database, including the one a SIGKILL left.
        const Run retry = runCommand({QStringLiteral("restaurar"), made.file,
                                      QStringLiteral("localhost:") + final},
                                     env);
        QVERIFY2(retry.code == 0, qPrintable(retry.err));
        QVERIFY(QFileInfo::exists(final));
        QVERIFY(!QFileInfo::exists(working));
    }

    // hacer stopped while it backs up or verifies: Ctrl-C and SIGTERM clean up at once; what
    // SIGKILL leaves is removed by the next run, which leaves alone the scratch folder of a
    // run still going (here one whose lock the test holds).
    void anInterruptedCopyLeavesNothingForLong_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("moment");
        // `moment` names the file in the scratch folder whose first bytes set off the signal:
        // copia.fbk while backing up, verificacion.fdb while verifying.
        QTest::newRow("Ctrl-C copiando") << int(SIGINT) << "copia.fbk";
        QTest::newRow("SIGTERM comprobando") << int(SIGTERM) << "verificacion.fdb";
        QTest::newRow("SIGKILL copiando") << int(SIGKILL) << "copia.fbk";
        QTest::newRow("SIGKILL comprobando") << int(SIGKILL) << "verificacion.fdb";
    }
    void anInterruptedCopyLeavesNothingForLong() {
        QFETCH(int, signal);
        QFETCH(QString, moment);
        TestDatabase db(true);
        db.seed(kOfficeRows);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString folder = dir.filePath(QStringLiteral("copias"));
        const QProcessEnvironment env = commandEnvironment(db, dir.filePath(QStringLiteral("xdg")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TRELMA_COPIA_BIN), {QStringLiteral("hacer"), QStringLiteral("--carpeta"),
                                                   folder, db.connectionString()});
        // The first hidden scratch folder ".trelmavondis-verificacion-*", or empty with none.
        auto scratch = [&] {
            const QStringList found =
                QDir(folder).entryList({QStringLiteral(".trelmavondis-verificacion-*")},
                                       QDir::Dirs | QDir::Hidden);
            return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
        };
        // The signal goes once the chosen file in the scratch folder has some bytes.
        QVERIFY(waitFor(p, [&] {
            const QString s = scratch();
            return !s.isEmpty() && QFileInfo(QDir(s).filePath(moment)).size() > 0;
        }));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(120000));
        // No copy appears under a final name, whatever the signal.
        QCOMPARE(backup::copiesIn(folder), QStringList());
        if (signal != SIGKILL) {
            QCOMPARE(p.exitCode(), 128 + signal);
            QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                     QStringLiteral("Interrumpido por el usuario: no se ha hecho ninguna copia.\n"));
            QCOMPARE(scratch(), QString());
            return;
        }
        // A SIGKILL leaves the scratch folder behind for the next run.
        const QString leftover = scratch();
        QVERIFY(!leftover.isEmpty());
        // A run still going: its scratch folder and the lock it holds.
        const QString going = QDir(folder).filePath(QStringLiteral(".trelmavondis-verificacion-enmarcha"));
        QVERIFY(QDir().mkpath(going));
        const int lock = ::open(QFile::encodeName(going + QStringLiteral("/bloqueo")).constData(),
                                O_RDWR | O_CREAT, 0600);
        // LOCK_EX is held on the test's own descriptor until the next run has returned.
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        const Run next = runCommand({QStringLiteral("hacer"), QStringLiteral("--carpeta"), folder,
                                     db.connectionString()},
                                    env);
        ::close(lock);
        QVERIFY2(next.code == 0, qPrintable(next.err));
        // The killed run's leftover is gone, the locked folder remains, and exactly one copy was
        // made.
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(going));
        QCOMPARE(backup::copiesIn(folder).size(), 1);
    }

    // --mantener counts and removes only the verified copies the command made: not hand
    // copies, not one whose bytes changed, and never the copy just made, even when others
    // carry a later date (a clock once ahead).
    void retentionRemovesOnlyItsOwnOlderCopies() {
        TestDatabase db(true);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString folder = dir.filePath(QStringLiteral("copias"));
        const QProcessEnvironment env = commandEnvironment(db, dir.filePath(QStringLiteral("xdg")));
        const QStringList make = {QStringLiteral("hacer"), QStringLiteral("--carpeta"), folder,
                                  db.connectionString()};
        // Two of ours dated in 2027 and one changed since it was made, all with manifests.
        QStringList ours;
        // After the third run, `ours` lists three copies, each with its manifest.
        for (int i = 0; i < 3; ++i) {
            const Run r = runCommand(make, env);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            ours = backup::copiesIn(folder);
        }
        // Two of the copies get dates past this machine's clock; the third keeps its own date.
        setManifestField(ours[0], QStringLiteral("hecha"), QStringLiteral("2027-03-01T10:00:00Z"));
        setManifestField(ours[1], QStringLiteral("hecha"), QStringLiteral("2027-03-02T10:00:00Z"));
        {
            QFile changed(ours[2]);
            QVERIFY(changed.open(QIODevice::ReadWrite));
            QVERIFY(changed.seek(changed.size() / 2));
            // The middle byte of the third copy is set to 0x7f.
            QVERIFY(changed.putChar('\x7f'));
        }
        // Hand copies: the command's names, no manifest.
        const QStringList hand = {QDir(folder).filePath(QStringLiteral("trelmavondis-20200101-000000.fbk")),
                                  QDir(folder).filePath(QStringLiteral("trelmavondis-20200102-000000.fbk"))};
        for (const QString &h : hand) {
            QFile f(h);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("copia hecha a mano con gbak");
        }
        const Run r = runCommand(make + QStringList{QStringLiteral("--mantener"), QStringLiteral("2")}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The copy just made, taken from the output: the text after the last " en ", up to the end
        // of that line.
        const QString justMade = r.out.section(QStringLiteral(" en "), -1).section(u'\n', 0, 0);
        QVERIFY2(QFileInfo::exists(justMade), qPrintable(r.out));
        // Kept: the one just made and the newest other (2027-03-02); removed: the older 2027 one.
        QVERIFY(QFileInfo::exists(ours[1]));
        QVERIFY(!QFileInfo::exists(ours[0]));
        QVERIFY(!QFileInfo::exists(backup::Manifest::pathFor(ours[0])));
        QVERIFY(r.out.contains(QStringLiteral("Borrada la copia antigua ") + ours[0] + u'\n'));
        // A single removal: the changed copy and the hand copies were neither counted nor removed.
        QCOMPARE(r.out.count(QStringLiteral("Borrada")), 1);
        // Left alone: the changed copy and the hand copies.
        QVERIFY(QFileInfo::exists(ours[2]));
        for (const QString &h : hand)
            QVERIFY(QFileInfo::exists(h));
    }

    // estado on a newest copy that is not as it was made, or whose date cannot be trusted.
    void theStatusRefusesWhatItCannotVouchFor_data() {
        // Each row damages the newest copy in one way and names the exit code and the text
        // expected, on stdout for 0 and on stderr otherwise; with --rapido a changed byte still
        // gives 0.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("sin fecha") << "sin fecha" << QStringList() << 1 << "no tiene una fecha legible";
        QTest::newRow("fecha ilegible") << "fecha ilegible" << QStringList() << 1 << "no tiene una fecha legible";
        QTest::newRow("fecha futura") << "futura" << QStringList() << 1 << "después de la hora de este equipo";
        QTest::newRow("cortada a 1.000 bytes") << "cortar" << QStringList() << 1 << "tiene 1000 bytes";
        QTest::newRow("un byte cambiado") << "byte" << QStringList() << 1 << "no coincide con la huella";
        QTest::newRow("un byte cambiado, --rapido") << "byte" << QStringList{QStringLiteral("--rapido")} << 0
                                                   << "Última copia verificada: ";
    }
    void theStatusRefusesWhatItCannotVouchFor() {
        QFETCH(QString, damage);
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestDatabase db(true);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString folder = dir.filePath(QStringLiteral("copias"));
        const backup::Result made = backup::makeCopy(db.connectionString(), folder, options(db));
        if (damage == u"sin fecha")
            setManifestField(made.file, QStringLiteral("hecha"), QJsonValue());
        else if (damage == u"fecha ilegible")
            setManifestField(made.file, QStringLiteral("hecha"), QStringLiteral("ayer por la tarde"));
        else if (damage == u"futura")
            setManifestField(made.file, QStringLiteral("hecha"),
                             QDateTime::currentDateTimeUtc().addDays(325).toString(Qt::ISODate));
        else {
            QFile f(made.file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == u"cortar") {
                // Cut to 1000 bytes, the size the message quotes.
                QVERIFY(f.resize(1000));
            } else {
                QVERIFY(f.seek(f.size() / 2));
                char c;
                QVERIFY(f.getChar(&c));
                // Back to the same middle, so the flipped byte replaces the one read.
                QVERIFY(f.seek(f.size() / 2));
                QVERIFY(f.putChar(char(c ^ 1)));
            }
        }
        const Run r = runCommand(QStringList{QStringLiteral("estado"), QStringLiteral("--carpeta"), folder} + extra,
                                 commandEnvironment(db, dir.filePath(QStringLiteral("xdg"))));
        QCOMPARE(r.code, code);
        QVERIFY2((code == 0 ? r.out : r.err).contains(message), qPrintable(r.out + r.err));
    }

    // Where writing fails, the message says where and why, and never calls the copy damaged.
    void aFailureSaysWhereAndWhy_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("disk"); // mount options of the small disk, or "servidor-sin-permiso"
        QTest::addColumn<QString>("message");
        // "size=600k" makes a tmpfs too small for the copy; "ro" mounts it read-only.
        QTest::newRow("hacer, disco lleno") << "hacer" << "size=600k" << "No queda espacio en ";
        QTest::newRow("hacer, disco de sólo lectura") << "hacer" << "ro,size=1m" << "es un disco o una carpeta de sólo lectura";
        QTest::newRow("comprobar, temporal lleno") << "comprobar" << "size=600k" << "No queda espacio en ";
        QTest::newRow("restaurar, disco lleno") << "restaurar" << "size=600k" << "No queda espacio en ";
        QTest::newRow("restaurar, sólo lectura") << "restaurar" << "ro,size=1m" << "sólo lectura";
        QTest::newRow("restaurar, carpeta que no existe") << "restaurar-sin-carpeta" << "" << "No existe la carpeta";
        QTest::newRow("restaurar, carpeta sin permiso") << "restaurar" << "servidor-sin-permiso" << "no puede escribir en";
        QTest::newRow("clave equivocada") << "clave" << "" << "El usuario o la clave no son válidos";
    }
    void aFailureSaysWhereAndWhy() {
        QFETCH(QString, command);
        QFETCH(QString, disk);
        QFETCH(QString, message);
        TestDatabase db(true);
        QTemporaryDir dir;
        openToAll(dir.path());
        const backup::Result made = backup::makeCopy(db.connectionString(),
                                                     dir.filePath(QStringLiteral("copias")), options(db));
        const QString small = dir.filePath(QStringLiteral("pequeno"));
        // Mounted only for the rows that give options; the optional unmounts it when the test
        // ends.
        std::optional<SmallDisk> mounted;
        // A folder only its owner may write (group nothing, others read and enter): the server,
        // running as another user, cannot create files in it, so the row needs a server run.
        if (disk == u"servidor-sin-permiso") {
            if (!db.viaServer())
                QSKIP("Una carpeta donde el servidor no puede escribir");
            QVERIFY(QDir().mkpath(small));
            QFile::setPermissions(small, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
        } else if (!disk.isEmpty()) {
            mounted.emplace(small, disk);
            // Without the privilege to mount, the row is skipped rather than failed.
            if (!mounted->mounted())
                QSKIP("Sin permiso para montar un disco pequeño");
        }
        QProcessEnvironment env = commandEnvironment(db, dir.filePath(QStringLiteral("xdg")));
        QStringList args;
        if (command == u"hacer") {
            args = {QStringLiteral("hacer"), QStringLiteral("--carpeta"), small, db.connectionString()};
        } else if (command == u"comprobar") {
            // comprobar's temporary folder is pointed at the small disk.
            env.insert(QStringLiteral("TMPDIR"), small);
            args = {QStringLiteral("comprobar"), made.file};
        } else if (command == u"clave") {
            if (!db.viaServer())
                QSKIP("El motor embebido no comprueba la clave");
            // A wrong password through ISC_PASSWORD; the embedded engine does not check it, so the
            // row needs a server run.
            env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("equivocada"));
            args = {QStringLiteral("hacer"), QStringLiteral("--carpeta"), dir.path(), db.connectionString()};
        } else {
            const QString folder = command == u"restaurar-sin-carpeta"
                                       ? dir.filePath(QStringLiteral("no/existe"))
                                       : small;
            if (command == u"restaurar-sin-carpeta" && !db.viaServer())
                QSKIP("Una carpeta que no existe en el servidor");
            // newDatabase adds the server prefix when needed; its folder is then swapped for the
            // small disk or the missing folder, giving for example "localhost:<small>/nueva.fdb".
            args = {QStringLiteral("restaurar"), made.file, newDatabase(db, dir, QStringLiteral("x")).replace(dir.filePath(QStringLiteral("x")), folder + QStringLiteral("/nueva.fdb"))};
        }
        const Run r = runCommand(args, env);
        // Not 0; the engine at times crashes at exit after a full disk (11), which is not ours
        // to hide but not what this checks either.
        QVERIFY2(r.code != 0, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A write failure must not be blamed on the copy.
        QVERIFY2(!r.err.contains(QStringLiteral("dañada")), qPrintable(r.err));
        // The engine's own words, if any, below the Spanish sentence.
        QVERIFY2(!r.err.startsWith(QStringLiteral("Your")) && !r.err.startsWith(QStringLiteral("I/O")),
                 qPrintable(r.err));
    }

    // The copies hold names, NIF and telephone numbers: only their owner reads them.
    void onlyTheOwnerReadsTheCopies() {
        TestDatabase db(true);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString folder = dir.filePath(QStringLiteral("copias"));
        const backup::Result made = backup::makeCopy(db.connectionString(), folder, options(db));
        // "& 077" keeps the group and other bits; all of them must be clear on the folder, the
        // copy and its manifest.
        QCOMPARE(modeOf(folder) & 077, mode_t(0));
        QCOMPARE(modeOf(made.file) & 077, mode_t(0));
        QCOMPARE(modeOf(backup::Manifest::pathFor(made.file)) & 077, mode_t(0));
    }

    // A copy of a database that is not the program's is refused, unless asked for.
    void aCopyOfAnotherDatabaseIsRefused() {
        TestDatabase db(true);
        QTemporaryDir dir;
        openToAll(dir.path());
        const QString other = newDatabase(db, dir, QStringLiteral("otra.fdb"));
        namespace fb = db::fb;
        using namespace Firebird;
        // Creates, through the raw Firebird interface, a database with a single one-row table, so
        // it holds none of the program's tables.
        fb::call([&](ThrowStatusWrapper *st) {
            fb::Ref<IXpbBuilder> dpb(fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
            dpb->insertString(st, isc_dpb_user_name, "SYSDBA");
            const QByteArray password = db.password().toUtf8();
            // An empty password is left out of the DPB rather than sent empty.
            if (!password.isEmpty())
                dpb->insertString(st, isc_dpb_password, password.constData());
            // Dialect 3, the same dialect each execute below passes.
            dpb->insertInt(st, isc_dpb_sql_dialect, 3);
            fb::Ref<IProvider> provider(fb::master()->getDispatcher());
            const QByteArray name = other.toLocal8Bit();
            IAttachment *att = provider->createDatabase(st, name.constData(), dpb->getBufferLength(st),
                                                        dpb->getBuffer(st));
            ITransaction *tra = att->startTransaction(st, 0, nullptr);
            att->execute(st, tra, 0, "create table UNA_TABLA (ID integer)", 3, nullptr, nullptr,
                         nullptr, nullptr);
            // commitRetaining commits the new table and keeps the same transaction handle for the
            // insert.
            tra->commitRetaining(st);
            att->execute(st, tra, 0, "insert into UNA_TABLA values (1)", 3, nullptr, nullptr,
                         nullptr, nullptr);
            tra->commit(st);
            att->detach(st);
        });
        // Backing it up is allowed; only the restore checks whose database it was.
        const backup::Result made = backup::makeCopy(other, dir.filePath(QStringLiteral("copias")), options(db));
        const QString target = newDatabase(db, dir, QStringLiteral("restaurada.fdb"));
        const QString error = errorOf([&] { backup::restoreCopy(made.file, target, options(db)); });
        QVERIFY2(error.contains(QStringLiteral("no es de una base de datos de Trelmavondis")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("restaurada.fdb"))));
        // Nothing with "restaura" in its name is left, neither the final database nor a working
        // one.
        QCOMPARE(entries(dir.path()).filter(QStringLiteral("restaura")), QStringList());
        // The trailing true asks for the restore all the same; the one row comes back.
        const backup::Result restored = backup::restoreCopy(made.file, target, options(db), true);
        QCOMPARE(restored.contents.rows(QStringLiteral("UNA_TABLA")), 1);
    }

    // The computed column is not in a copy: one whose value overflows does not stop it.
    void aComputedColumnThatOverflowsDoesNotStopACopy() {
        TestDatabase db(true);
        // Two seeds: the table's creation has to commit before the table takes rows.
        db.seed({QStringLiteral("create table GRANDES (GRANDE bigint, DOBLE computed by (GRANDE * 2))")});
        // The largest bigint, so GRANDE * 2 overflows whenever the computed column is evaluated.
        db.seed({QStringLiteral("insert into GRANDES (GRANDE) values (9223372036854775807)")});
        QTemporaryDir dir;
        openToAll(dir.path());
        const backup::Result made = backup::makeCopy(db.connectionString(), dir.path(), options(db));
        // The copy completes with its one row.
        QCOMPARE(made.contents.rows(QStringLiteral("GRANDES")), 1);
    }

    // A global temporary table is backed up (its definition) as a table: the count of tables
    // copied never passes its total.
    void theProgressCountsEveryTableCopied() {
        TestDatabase db(true);
        if (db.viaServer())
            QSKIP("gbak dice sus tablas con el motor embebido");
        // On commit delete rows: the table has no rows to copy, only its definition.
        db.seed({QStringLiteral("create global temporary table TEMPORAL (ID integer) on commit delete rows")});
        QTemporaryDir dir;
        openToAll(dir.path());
        QStringList said;
        backup::Options o = options(db);
        // Every progress text is kept; only the "Copiando: tabla N de M" ones are checked.
        o.progress = [&](const QString &text) { said << text; };
        backup::makeCopy(db.connectionString(), dir.path(), o);
        static const QRegularExpression count(QStringLiteral("^Copiando: tabla (\\d+) de (\\d+)$"));
        int last = 0, total = 0;
        for (const QString &text : said)
            if (const auto m = count.match(text); m.hasMatch()) {
                last = m.captured(1).toInt();
                total = m.captured(2).toInt();
                // No table number may pass the total at any step, and the last one must equal it.
                QVERIFY2(last <= total, qPrintable(text));
            }
        QVERIFY(last > 0);
        QCOMPARE(last, total);
    }

    // The backup's last block reaches the file after the restore following it has read its
    // end record: the copy verified is the whole file all the same.
    void aLateLastBlockIsPartOfTheCopy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copia.fbk"));
        QFile file(path);
        // Unbuffered, so each write reaches the file at once, before the feed reads.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray head(70000, 'a'), tail(30000, 'z');
        file.write(head);
        // The feed is told the copy is still being written, so reaching the file's current end
        // does not end the copy.
        backup::CopyFeed feed(path, backup::CopyFeed::Copy::BeingWritten);
        QByteArray buffer(int(head.size()), '\0');
        // The restore asks for exactly what is there and gets it all: nothing short.
        QCOMPARE(feed.read(buffer.data(), head.size()), qsizetype(head.size()));
        file.write(tail);
        file.close();
        // After finish and drain, the 30 000 bytes written late must have been read as well.
        feed.finish(true);
        feed.drain();
        QVERIFY(feed.allRead());
        // 70 000 + 30 000 = 100 000 bytes, and the digest matches fileSha256 of the whole file.
        QCOMPARE(feed.size(), qint64(head.size() + tail.size()));
        QCOMPARE(feed.sha256(), backup::fileSha256(path));
    }
};

// A main with no GUI application, since these tests open no window.
QTEST_GUILESS_MAIN(TestCopia)
#include "tst_copia.moc"
