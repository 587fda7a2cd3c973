// CompresionRed in the configuration reaches the desk's attachment: the program started with
// it asks the Firebird server for a compressed wire, and the server says it has one. The
// embedded engine has no wire: there the test is skipped.

#include "app/Arranque.h"
#include "app/Uinstalaciones.h"
#include "data/UDatos.h"
#include "db/Statement.h"
#include "platform/dialogs/LoginDialog.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TstCompresionRed : public QObject {
    Q_OBJECT
private slots:
    void startUpAsksForIt_data();
    void startUpAsksForIt();
};

void TstCompresionRed::startUpAsksForIt_data() {
    QTest::addColumn<QString>("line"); // empty: no CompresionRed in the configuration
    QTest::addColumn<QString>("compressed");
    QTest::addRow("CompresionRed=1") << QStringLiteral("CompresionRed=1") << "TRUE";
    QTest::addRow("CompresionRed=0") << QStringLiteral("CompresionRed=0") << "FALSE";
    // Without the key the wire stays uncompressed, the same as CompresionRed=0.
    QTest::addRow("not set") << QString() << "FALSE";
}

void TstCompresionRed::startUpAsksForIt() {
    QFETCH(QString, line);
    QFETCH(QString, compressed);
    TestDatabase tdb(true);
    if (!tdb.viaServer())
        QSKIP("Sin servidor Firebird (TRELMA_TEST_SERVER): el motor embebido no usa la red");
    QTemporaryDir conf;
    QVERIFY(QDir(conf.path()).mkpath(QStringLiteral("Nirvelo")));
    QFile f(conf.filePath(QStringLiteral("Nirvelo/Trelmavondis.conf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The row's line goes last; for the "not set" row it is empty, so the file ends with a blank
    // line and has no CompresionRed key.
    f.write(
        QStringLiteral("[General]\nBasededatos=%1\nUsuario=%2\nImpresos=/tmp\nDirectory=/tmp\n%3\n")
            .arg(tdb.connectionString(), tdb.user(), line)
            .toUtf8());
    f.close();
    // This must be set before Arranque reads its settings, so that the system-wide store it reads
    // resolves to this temporary Nirvelo/Trelmavondis.conf.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(conf.path()));

    ModalAnswers modal;
    // The login dialog is the only modal start-up should show; this queued answer types the test
    // database's password and presses OK so iniciar() can attach.
    modal.push([&tdb](QWidget *w) {
        auto *d = qobject_cast<LoginDialog *>(w);
        QVERIFY(d);
        d->passwordEdit()->setText(tdb.password());
        d->okButton()->click();
    });
    Arranque arranque;
    QVERIFY(arranque.iniciar());
    // Exactly one modal, the login dialog, shows that no error box interrupted start-up.
    QCOMPARE(modal.seen, QStringList{QStringLiteral("LoginDialog|Database Login")});

    // The query runs on the desk's own transaction, so it reports the attachment start-up opened,
    // not a fresh one; Firebird gives the context value as the text TRUE or FALSE.
    const auto wire = [&arranque] {
        db::Statement s(arranque.datos()->IBTrans());
        s.prepare(QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_COMPRESSED') "
                                 "from rdb$database"));
        s.execute();
        return s.value(0).toString();
    };
    QCOMPARE(wire(), compressed);
}

QTEST_MAIN(TstCompresionRed)
#include "tst_compresionred.moc"
