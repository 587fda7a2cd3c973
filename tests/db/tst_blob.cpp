// BLOB columns: written from a QByteArray in segments, read back byte for byte through a
// statement and through a record set, which carries only the BLOB's id until its contents are
// asked for.

#include "db/Blob.h"
#include "db/Connection.h"
#include "db/RecordSet.h"
#include "db/Statement.h"
#include "tests/common/TestDatabase.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace db;

namespace {

// Fills `n` bytes from a generator seeded with `semilla`, so each seed gives the same contents on
// every run; bounded(256) returns 0 to 255, so any byte value, zero included, can appear.
QByteArray bytesAlAzar(qsizetype n, quint32 semilla) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(semilla);
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Stores `pdf` (null for null) in a new send row `id` and commits.
void guardar(Transaction &t, int id, const QVariant &pdf) {
    Statement st(t);
    st.prepare(QStringLiteral("insert into INSTALACION_ENVIOS (ID, INSTALACION, MOMENTO, "
                              "RESULTADO, PDF) values (:ID, 1, CURRENT_TIMESTAMP, 'E', :PDF)"));
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("PDF"), pdf);
    st.execute();
    // Committing and starting again makes the row visible to other attachments while the caller's
    // transaction object stays usable for the next write.
    t.commit();
    t.start();
}

// Builds a record set over INSTALACION_ENVIOS with declared fields, PDF declared as a Blob with no
// size; rows come ordered by ID, so ID n is row n-1 when the IDs run from 1.
std::unique_ptr<RecordSet> envios(Transaction &t) {
    auto rs = std::make_unique<RecordSet>(t, QStringLiteral("DSenvios"));
    rs->selectSql = {QStringLiteral("select ID, INSTALACION, MOMENTO, RESULTADO, PDF from "
                                    "INSTALACION_ENVIOS order by ID")};
    rs->setTableStatements(QStringLiteral("INSTALACION_ENVIOS"),
                           {"ID", "INSTALACION", "MOMENTO", "RESULTADO", "PDF"});
    rs->generatorName = QStringLiteral("INSTALACION_ENVIOS");
    rs->addField(QStringLiteral("ID"), FieldType::Integer, 0, true);
    rs->addField(QStringLiteral("INSTALACION"), FieldType::Integer, 0, true);
    rs->addField(QStringLiteral("MOMENTO"), FieldType::DateTime, 0, true);
    rs->addField(QStringLiteral("RESULTADO"), FieldType::FixedChar, 1, true);
    rs->addField(QStringLiteral("PDF"), FieldType::Blob);
    return rs;
}

} // namespace

class TstBlob : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void notReadUntilAsked();
    void recordSetWritesAndEdits();
    void storedIdGoesIntoAnotherRow();
    void textIsNotABlob();
};

// The null row and the 0-byte row tell null from empty. The other sizes sit around the segment
// size: exactly one segment, one segment and a 1-byte second one, and 3 × 65535 + 17 = 196622
// bytes.
void TstBlob::roundTrip_data() {
    QTest::addColumn<QVariant>("pdf");
    QTest::addColumn<bool>("nulo");
    QTest::newRow("null") << QVariant() << true;
    QTest::newRow("0 bytes") << QVariant(QByteArray("")) << false;
    QTest::newRow("1 byte") << QVariant(QByteArray(1, '\0')) << false;
    QTest::newRow("one segment") << QVariant(bytesAlAzar(blob::kSegmentBytes, 1)) << false;
    QTest::newRow("a segment and one byte")
        << QVariant(bytesAlAzar(blob::kSegmentBytes + 1, 2)) << false;
    QTest::newRow("past the server's largest segment")
        << QVariant(bytesAlAzar(3 * 65535 + 17, 3)) << false;
}

void TstBlob::roundTrip() {
    QFETCH(QVariant, pdf);
    QFETCH(bool, nulo);
    TestDatabase tdb;
    {
        Database d;
        tdb.open(d);
        Transaction t(d);
        t.start();
        guardar(t, 7, pdf);
    }
    // A null QVariant converts to an empty QByteArray, so the null case expects empty bytes from
    // blob() and asBytes() as well.
    const QByteArray esperado = pdf.toByteArray();
    // The server's own count of the stored bytes.
    auto otro = tdb.attach();
    const QVariant largo =
        otro->scalar(QStringLiteral("select OCTET_LENGTH(PDF) from INSTALACION_ENVIOS"));
    QCOMPARE(largo.isNull(), nulo);
    // OCTET_LENGTH of a null BLOB is null, so the length is compared only for stored values.
    if (!nulo)
        QCOMPARE(largo.toLongLong(), qlonglong(esperado.size()));

    // Through a statement.
    Statement st(*otro->transaction);
    st.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS where ID = 7"));
    st.execute();
    QCOMPARE(st.columns().at(0).type, FieldType::Blob);
    QCOMPARE(st.isNull(0), nulo);
    QCOMPARE(st.blob(0), esperado);

    // Through a record set of default fields.
    RecordSet rs(*otro->transaction, QStringLiteral("Qenvios"));
    rs.selectSql = {QStringLiteral("select ID, PDF from INSTALACION_ENVIOS")};
    rs.open();
    QCOMPARE(rs[QStringLiteral("PDF")].type(), FieldType::Blob);
    QCOMPARE(rs[QStringLiteral("PDF")].isNull(), nulo);
    const QByteArray leido = rs[QStringLiteral("PDF")].asBytes();
    QCOMPARE(leido.size(), esperado.size());
    QVERIFY(leido == esperado);
}

void TstBlob::notReadUntilAsked() {
    TestDatabase tdb;
    Database d;
    tdb.open(d);
    Transaction t(d);
    t.start();
    const QByteArray grande = bytesAlAzar(500'000, 4);
    // Each row gets 500000 random bytes plus its own ID as text, so the read at ID 3 proves the
    // bytes came from that row.
    for (int id = 1; id <= 5; ++id)
        guardar(t, id, grande + QByteArray::number(id));

    auto rs = envios(t);
    // The counter is read before open, so fetching all five rows and inspecting their values must
    // leave it unchanged. Only the single asBytes() call further on raises it by one.
    const quint64 antes = blob::opened();
    rs->open();
    rs->last(); // every row fetched
    QCOMPARE(rs->recordCount(), 5);
    for (rs->first(); !rs->eof(); rs->next())
        QVERIFY(rs->field(QStringLiteral("PDF")).value().canConvert<BlobId>());
    QCOMPARE(blob::opened(), antes);

    rs->locate(QStringLiteral("ID"), 3);
    QCOMPARE(rs->field(QStringLiteral("PDF")).asBytes(), grande + "3");
    QCOMPARE(blob::opened(), antes + 1);
}

void TstBlob::recordSetWritesAndEdits() {
    TestDatabase tdb;
    Database d;
    tdb.open(d);
    Transaction t(d);
    t.start();
    auto rs = envios(t);
    rs->open();
    const QByteArray primero = bytesAlAzar(100'000, 5);
    rs->insert();
    rs->field(QStringLiteral("INSTALACION")).setValue(12);
    rs->field(QStringLiteral("MOMENTO")).setValue(QDateTime(QDate(2025, 3, 14), QTime(9, 30)));
    rs->field(QStringLiteral("RESULTADO")).setValue(QStringLiteral("E"));
    rs->field(QStringLiteral("PDF")).setValue(primero);
    rs->post();
    QCOMPARE(rs->field(QStringLiteral("PDF")).asBytes(), primero);
    // commitRetaining commits without ending the transaction, so `rs` stays open and the other
    // attachment can read the row.
    t.commitRetaining();

    auto otro = tdb.attach();
    Statement st(*otro->transaction);
    st.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS where INSTALACION = 12"));
    st.execute();
    QVERIFY(st.blob(0) == primero);

    // An edit of another column leaves the BLOB as it was; one of the BLOB replaces it.
    rs->close();
    // Reopening reads the row back from the database, so the edits below start from a stored BLOB
    // rather than from the bytes just posted.
    rs->open();
    rs->edit();
    rs->field(QStringLiteral("RESULTADO")).setValue(QStringLiteral("F"));
    rs->post();
    const QByteArray segundo = bytesAlAzar(70'000, 6);
    rs->edit();
    rs->field(QStringLiteral("PDF")).setValue(segundo);
    rs->post();
    t.commitRetaining();
    // The other attachment restarts its own transaction so that its next reads see what `t`
    // committed after it started.
    otro->transaction->commit();
    otro->transaction->start();
    QCOMPARE(otro->scalar(QStringLiteral("select RESULTADO from INSTALACION_ENVIOS")).toString(),
             QStringLiteral("F"));
    Statement st2(*otro->transaction);
    st2.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS"));
    st2.execute();
    QVERIFY(st2.blob(0) == segundo);
}

void TstBlob::storedIdGoesIntoAnotherRow() {
    TestDatabase tdb;
    Database d;
    tdb.open(d);
    Transaction t(d);
    t.start();
    const QByteArray contenido = bytesAlAzar(90'000, 7);
    guardar(t, 1, contenido);
    Statement leer(t);
    leer.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS where ID = 1"));
    leer.execute();
    // The value read without asking for contents is the BLOB's id. Passed as a parameter to the
    // insert of row 2, it must store the same bytes, which are checked through another attachment.
    const QVariant id = leer.value(0);
    QVERIFY(id.canConvert<BlobId>());
    guardar(t, 2, id);
    auto otro = tdb.attach();
    Statement st(*otro->transaction);
    st.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS where ID = 2"));
    st.execute();
    QVERIFY(st.blob(0) == contenido);
}

void TstBlob::textIsNotABlob() {
    TestDatabase tdb;
    Database d;
    tdb.open(d);
    Transaction t(d);
    t.start();
    auto rs = envios(t);
    rs->open();
    rs->insert();
    // Text assigned to a Blob field is refused with the field's message and leaves the field null;
    // cancel then drops the inserted record.
    QCOMPARE(errorOf([&] { rs->field(QStringLiteral("PDF")).setValue(QStringLiteral("texto")); }),
             QStringLiteral("Valor inválido para el campo 'PDF'"));
    QVERIFY(rs->field(QStringLiteral("PDF")).isNull());
    rs->cancel();
}

QTEST_GUILESS_MAIN(TstBlob)
#include "tst_blob.moc"
