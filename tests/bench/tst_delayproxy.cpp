#include "bench/DelayProxy.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "tests/common/TestDatabase.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A client and a server joined through the relay, both ends in this thread.
struct Pair {
    QTcpServer listener;
    std::unique_ptr<bench::DelayProxy> proxy;
    QTcpSocket client;
    QTcpSocket *server = nullptr;

    bool start() {
        if (!listener.listen(QHostAddress::LocalHost))
            return false;
        proxy = std::make_unique<bench::DelayProxy>("127.0.0.1", listener.serverPort());
        client.connectToHost(QHostAddress::LocalHost, proxy->port());
        if (!client.waitForConnected(10000) || !listener.waitForNewConnection(10000))
            return false;
        server = listener.nextPendingConnection();
        return server != nullptr;
    }
};

// Writes `data` on `from` and reads on `to` until as many bytes came; what came (shorter when
// the bytes stop coming for 30 s).
QByteArray pass(QTcpSocket &from, QTcpSocket &to, const QByteArray &data) {
    from.write(data);
    QByteArray got;
    QElapsedTimer quiet;
    quiet.start();
    while (got.size() < data.size() && quiet.elapsed() < 30000) {
        if (from.bytesToWrite() > 0)
            from.waitForBytesWritten(5);
        if (to.bytesAvailable() > 0 || to.waitForReadyRead(5)) {
            got += to.readAll();
            quiet.restart();
        }
    }
    return got;
}

QByteArray randomBytes(qsizetype n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// A text of `n` characters of code page 1252, the accented ones included, from `seed`.
QString win1252Text(int n, quint32 seed) {
    static const QString letters =
        QStringLiteral("abcdefghijklmnñopqrstuvwxyzÁÉÍÓÚÜÑáéíóúü 0123456789.,;:-ºª€");
    QRandomGenerator g(seed);
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += letters[g.bounded(int(letters.size()))];
    return s;
}

// "host/port:path" of a database that TestDatabase reaches as "host:path", through `port`.
QString throughPort(const QString &connection, std::uint16_t port) {
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(connection.section(u':', 1));
}

} // namespace

class TestDelayProxy : public QObject {
    Q_OBJECT
private slots:
    void relaysBytesIntactAndInOrder_data();
    void relaysBytesIntactAndInOrder();
    void countsTurnarounds_data();
    void countsTurnarounds();
    void delaysEachTurnaround();
    void holdsTheBandwidth();
    void resetStartsCountsAgain();
    void firebirdThroughTheRelay_data();
    void firebirdThroughTheRelay();
};

void TestDelayProxy::relaysBytesIntactAndInOrder_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("bandwidth"); // bytes per second; 0: no limit
    QTest::addColumn<int>("size");
    QTest::addRow("straight through, 8 MB") << 0 << 0 << 8 * 1024 * 1024;
    QTest::addRow("delayed, 8 MB (beyond the relay's queue)") << 5 << 0 << 8 * 1024 * 1024;
    QTest::addRow("delayed and narrow, 600 kB") << 5 << 4 * 1024 * 1024 << 600 * 1000;
    QTest::addRow("one byte") << 5 << 1000 << 1;
}

// Random bytes each way arrive whole and in order, in any setting of the link.
void TestDelayProxy::relaysBytesIntactAndInOrder() {
    QFETCH(int, delayMs);
    QFETCH(int, bandwidth);
    QFETCH(int, size);
    Pair p;
    QVERIFY(p.start());
    p.proxy->setDelay(std::chrono::milliseconds(delayMs));
    p.proxy->setBandwidth(bandwidth);
    const QByteArray up = randomBytes(size, 1), down = randomBytes(size + 17, 2);
    QCOMPARE(pass(p.client, *p.server, up), up);
    QCOMPARE(pass(*p.server, p.client, down), down);
    const auto c = p.proxy->counters();
    QCOMPARE(c.bytesToServer, qint64(up.size()));
    QCOMPARE(c.bytesToClient, qint64(down.size()));
    QCOMPARE(c.connections, qint64(1));
    QCOMPARE(c.turnarounds, qint64(1));

    // A side that closes is closed on the far side after its last byte.
    p.client.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(p.server->state(), QAbstractSocket::UnconnectedState, 10000);
}

void TestDelayProxy::countsTurnarounds_data() {
    // Each letter one message (C: client to server, S: server to client), read whole at the
    // far end before the next is sent.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("turnarounds");
    QTest::addRow("request and reply") << QStringLiteral("CS") << 1;
    QTest::addRow("a request in three writes") << QStringLiteral("CCCS") << 1;
    QTest::addRow("a reply in three writes") << QStringLiteral("CSSS") << 1;
    QTest::addRow("three exchanges") << QStringLiteral("CSCSCS") << 3;
    QTest::addRow("the server speaks first") << QStringLiteral("SCS") << 1;
    QTest::addRow("the server alone") << QStringLiteral("SS") << 0;
    QTest::addRow("a request with no reply") << QStringLiteral("C") << 0;
    QTest::addRow("a reply, then the last request unanswered") << QStringLiteral("CSC") << 1;
    QTest::addRow("bursts of each") << QStringLiteral("CCSSCCSS") << 2;
}

void TestDelayProxy::countsTurnarounds() {
    QFETCH(QString, script);
    QFETCH(int, turnarounds);
    Pair p;
    QVERIFY(p.start());
    qint64 up = 0, down = 0;
    int n = 0;
    for (QChar step : script) {
        const QByteArray message = randomBytes(100 + 50 * n, quint32(n));
        ++n;
        const bool fromClient = step == u'C';
        QTcpSocket &from = fromClient ? p.client : *p.server;
        QTcpSocket &to = fromClient ? *p.server : p.client;
        QCOMPARE(pass(from, to, message), message);
        (fromClient ? up : down) += message.size();
    }
    const auto c = p.proxy->counters();
    QCOMPARE(c.turnarounds, qint64(turnarounds));
    QCOMPARE(c.bytesToServer, up);
    QCOMPARE(c.bytesToClient, down);
}

// Every round trip through the relay waits for the delay each way: three exchanges at 40 ms
// cannot end before 240 ms. (A bound the link sets, not a speed.)
void TestDelayProxy::delaysEachTurnaround() {
    Pair p;
    QVERIFY(p.start());
    p.proxy->setDelay(40ms);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 3; ++i) {
        const QByteArray ask = randomBytes(10, quint32(i)), answer = randomBytes(20, quint32(i));
        QCOMPARE(pass(p.client, *p.server, ask), ask);
        QCOMPARE(pass(*p.server, p.client, answer), answer);
    }
    QVERIFY2(t.elapsed() >= 3 * 2 * 40, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(p.proxy->counters().turnarounds, qint64(3));
    QVERIFY(p.proxy->delay() == 40ms);
}

// 300,000 bytes at 1,000,000 bytes a second take 300 ms at least, whatever the sender does.
void TestDelayProxy::holdsTheBandwidth() {
    Pair p;
    QVERIFY(p.start());
    p.proxy->setBandwidth(1'000'000);
    const QByteArray data = randomBytes(300'000, 7);
    QElapsedTimer t;
    t.start();
    QCOMPARE(pass(p.client, *p.server, data), data);
    QVERIFY2(t.elapsed() >= 300 - 5, qPrintable(QString::number(t.elapsed()))); // 4 kB slices
    QCOMPARE(p.proxy->bandwidth(), qint64(1'000'000));
}

// After a reset the counts start from zero, and a reply to a request sent before the reset is
// the first turnaround after it.
void TestDelayProxy::resetStartsCountsAgain() {
    Pair p;
    QVERIFY(p.start());
    const QByteArray a = randomBytes(50, 1), b = randomBytes(60, 2);
    QCOMPARE(pass(p.client, *p.server, a), a);
    QCOMPARE(pass(*p.server, p.client, b), b);
    QCOMPARE(pass(p.client, *p.server, a), a);
    QCOMPARE(p.proxy->counters().turnarounds, qint64(1));
    p.proxy->resetCounters();
    const auto zero = p.proxy->counters();
    QCOMPARE(zero.turnarounds, qint64(0));
    QCOMPARE(zero.bytesToServer, qint64(0));
    QCOMPARE(zero.bytesToClient, qint64(0));
    QCOMPARE(zero.connections, qint64(0));
    QCOMPARE(pass(*p.server, p.client, b), b);
    const auto after = p.proxy->counters();
    QCOMPARE(after.turnarounds, qint64(1));
    QCOMPARE(after.bytesToClient, qint64(b.size()));
    QCOMPARE(after.bytesToServer, qint64(0));
}

void TestDelayProxy::firebirdThroughTheRelay_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("bandwidth");
    QTest::addColumn<bool>("compressed");
    QTest::addRow("straight through") << 0 << 0 << false;
    QTest::addRow("10 ms each way") << 10 << 0 << false;
    QTest::addRow("10 ms each way, 2 MB/s, compressed") << 10 << 2'000'000 << true;
}

// A Firebird server through the relay: the attachment (with the server's wire encryption)
// works, rows of long accented text come back exactly as another attachment wrote them, and
// the same query costs the same turnarounds each time, at least two delays apiece.
void TestDelayProxy::firebirdThroughTheRelay() {
    QFETCH(int, delayMs);
    QFETCH(int, bandwidth);
    QFETCH(bool, compressed);
    TestDatabase base;
    if (!base.viaServer())
        QSKIP("Sin servidor Firebird (TRELMA_TEST_SERVER)");
    const int rows = 40;
    {
        auto a = base.attach();
        a->exec(QStringLiteral("create table RELEVO (ID integer not null primary key, "
                               "TEXTO varchar(8000))"));
        a->transaction->commit();
        a->transaction->start();
        db::Statement insert(*a->transaction);
        insert.prepare(QStringLiteral("insert into RELEVO (ID, TEXTO) values (:ID, :TEXTO)"));
        for (int i = 0; i < rows; ++i) {
            insert.setParam(0, i);
            insert.setParam(1, win1252Text(200 * i + 1, quint32(i)));
            insert.execute();
        }
        a->transaction->commit();
    }

    bench::DelayProxy proxy("127.0.0.1", 3050);
    proxy.setDelay(std::chrono::milliseconds(delayMs));
    proxy.setBandwidth(bandwidth);
    db::Database database;
    database.databaseName = throughPort(base.connectionString(), proxy.port());
    database.params = base.params();
    database.wireCompression = compressed;
    database.open();
    QCOMPARE(proxy.counters().connections, qint64(1));
    QVERIFY(proxy.counters().turnarounds > 0);
    db::Transaction transaction(database);
    transaction.start();
    db::Statement select(transaction);
    select.prepare(QStringLiteral("select ID, TEXTO from RELEVO order by ID"));

    std::vector<qint64> turnarounds;
    for (int run = 0; run < 2; ++run) {
        proxy.resetCounters();
        QElapsedTimer t;
        t.start();
        select.openCursor();
        int i = 0;
        while (select.fetch()) {
            QCOMPARE(select.value(0).toInt(), i);
            QCOMPARE(select.value(1).toString(), win1252Text(200 * i + 1, quint32(i)));
            ++i;
        }
        select.closeCursor();
        QCOMPARE(i, rows);
        turnarounds.push_back(proxy.counters().turnarounds);
        QVERIFY(turnarounds.back() > 0);
        QVERIFY(t.elapsed() >= turnarounds.back() * 2 * delayMs);
    }
    QCOMPARE(turnarounds[0], turnarounds[1]);
    QCOMPARE(proxy.counters().connections, qint64(0));

    // What the server says of this attachment's wire.
    db::Statement wire(transaction);
    wire.prepare(QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_COMPRESSED'), "
                                "rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from rdb$database"));
    wire.execute();
    QCOMPARE(wire.value(0).toString(),
             compressed ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    qInfo("cifrado: %s", qPrintable(wire.value(1).toString()));
    transaction.commit();
    database.close();
}

QTEST_GUILESS_MAIN(TestDelayProxy)
#include "tst_delayproxy.moc"
