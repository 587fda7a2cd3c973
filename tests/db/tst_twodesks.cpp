// Two desks on one database, each an attachment with its own read-committed transaction that
// commits after every save, as the data module's: what one desk saves is never written back
// stale by the other, and a save or deletion of a row the other desk deleted is refused.

#include "db/RecordSet.h"
#include "tests/common/SeedRows.h"
#include "tests/common/TestDatabase.h"

#include <QtTest>

#include <thread>

using namespace db;

namespace {

// Records what a data source tells its controls.
class Recorder : public DataLink {
public:
    // Events are appended in the order the data source sends them; tests clear the list before an
    // action so that a later contains() sees only what that action caused.
    QList<DataEvent> events;
    void dataEvent(DataEvent e, Field *) override { events << e; }
};

// Refused edits, saves and deletions of a row another desk has removed must start with this text;
// it is checked with startsWith, so the message may go on to name the set and the row.
const QString kDeleted = QStringLiteral("Otro puesto ha borrado este registro");

// A desk: an attachment, its transaction and the installations' record set.
struct Desk {
    // The members are built in declaration order and each one below takes the one above it, so
    // reordering them would hand an unconstructed object to a constructor; they are destroyed in
    // reverse order.
    Database database;
    Transaction transaction{database};
    RecordSet inst{transaction, QStringLiteral("DSinstalacion")};
    DataSource source{&inst};
    Recorder recorder;

    // With commitEachSave false, afterPost and afterDelete are left unset, so A's saves and
    // deletions stay uncommitted until the test itself calls commitRetaining; the waiting tests
    // rely on this.
    explicit Desk(const TestDatabase &tdb, bool commitEachSave = true) {
        // Isolation and lock timeout are set before start() so the transaction begins with them.
        transaction.isolation = Transaction::Isolation::ReadCommitted;
        transaction.lockTimeoutSeconds = 10;
        tdb.open(database);
        transaction.start();
        const QStringList columns = {
            "ID",       "EXPEDIENTE", "ENVIADO", "SOLICITANTE_NOMBRE", "LOCALIZA_CALLE",
            "POTENCIA", "FECHA"};
        // The three parts are select, an empty where and the ordering; ordering by ID puts dossier
        // 1 first, and the tests expect it to be the current row after open.
        inst.selectSql = {"select " + columns.join(", ") + " from INSTALACION", "", "order by id"};
        inst.setTableStatements("INSTALACION", columns);
        inst.addField("ID", FieldType::Integer, 0, true);
        inst.addField("EXPEDIENTE", FieldType::String, 25, true);
        inst.addField("ENVIADO", FieldType::FixedChar, 1, true);
        inst.addField("SOLICITANTE_NOMBRE", FieldType::String, 250);
        inst.addField("LOCALIZA_CALLE", FieldType::String, 250);
        inst.addField("POTENCIA", FieldType::Float);
        inst.addField("FECHA", FieldType::DateTime);
        if (commitEachSave) {
            // commitRetaining makes each save or deletion visible to the other desk while keeping
            // this desk's transaction open; the lambdas capture this, so a Desk must stay where it
            // was built.
            inst.afterPost = [this](RecordSet &) { transaction.commitRetaining(); };
            inst.afterDelete = [this](RecordSet &) { transaction.commitRetaining(); };
        }
        // The recorder is linked before open() so it hears every event from the first read on.
        recorder.setDataSource(&source);
        inst.open();
    }
    // The set is closed before the transaction is rolled back; the rollback runs only while the
    // transaction is active and discards anything a desk built with commitEachSave false left
    // uncommitted.
    ~Desk() {
        inst.close();
        if (transaction.active())
            transaction.rollback();
    }
};

// Two dossiers, the first with every column filled.
struct TwoDesks {
    TestDatabase tdb;
    TwoDesks() {
        // Row 1 fills every column, with accented text and a time carrying 250 ms; row 2 fills
        // only ID, EXPEDIENTE and ENVIADO, and is the only row left once row 1 is deleted.
        tdb.seed({"insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, SOLICITANTE_NOMBRE, "
                  "LOCALIZA_CALLE, POTENCIA, FECHA) values (1, '1000000002', 'N', 'JOSÉ MUÑOZ', "
                  "'CALLE MAYOR 1', 10.25, '2025-03-07 09:15:30.250')",
                  "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO) values (2, '5000000000', "
                  "'N')"});
    }
    // Reads through an attachment of its own, separate from both desks, so the checks see the
    // stored row rather than either desk's buffer; column and id are put straight into the SQL
    // text.
    QVariant stored(const QString &column, int id = 1) {
        auto a = tdb.attach();
        return a->scalar(
            QStringLiteral("select %1 from INSTALACION where ID = %2").arg(column).arg(id));
    }
    // Filtered by ID, so the result is 1 while the dossier exists and 0 once it is deleted.
    int rows(int id = 1) {
        auto a = tdb.attach();
        return a->scalar(QStringLiteral("select count(*) from INSTALACION where ID = %1").arg(id))
            .toInt();
    }
};

// The 14-character start ("ÑANDÚ «ÉXITO» ") is padded with 236 middle dots to 250 characters, the
// width given to the name and street columns, so the round trip covers non-ASCII text at full
// length.
QString fullLengthText() {
    return QStringLiteral("ÑANDÚ «ÉXITO» ").leftJustified(250, u'·');
}

} // namespace

class TstTwoDesks : public QObject {
    Q_OBJECT
private slots:
    // The Spanish locale makes messages show 12345.5 as "12345,5" and dates as day/month/year, as
    // the shownA column expects.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void editStartsFromTheSavedRow();
    void linkedSetSeesAnotherDesksRows_data();
    void linkedSetSeesAnotherDesksRows();
    void editOfADeletedRowIsRefused();
    void saveKeepsTheOtherDesksColumns_data();
    void saveKeepsTheOtherDesksColumns();
    void sameColumnChangedByBothIsRefused_data();
    void sameColumnChangedByBothIsRefused();
    void saveOnADeletedRowIsRefused_data();
    void saveOnADeletedRowIsRefused();
    void deleteOfADeletedRowIsRefused();
    void rowUnderADeletedRowIsRefused();
    void saveMeetingADeletionInProgress();
    void saveWaitingForAnotherColumnsSaveGoesThrough();
    void deleteWaitingForAnotherDesksSaveGoesThrough();
};

// B's buffer still holds what it read before A's save; edit() must read the row again, so the
// value and oldValue both become A's, and cancel() returns to that fresh value rather than the
// stale one.
void TstTwoDesks::editStartsFromTheSavedRow() {
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    a.inst.edit();
    a.inst["SOLICITANTE_NOMBRE"].setValue("ANA PÉREZ");
    a.inst.post();
    QCOMPARE(b.inst["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("JOSÉ MUÑOZ")); // read before
    // Cleared so the check below sees only the events caused by edit().
    b.recorder.events.clear();
    b.inst.edit();
    QCOMPARE(b.inst["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("ANA PÉREZ"));
    QCOMPARE(b.inst["SOLICITANTE_NOMBRE"].oldValue().toString(), QStringLiteral("ANA PÉREZ"));
    // The controls are told to show the record again.
    QVERIFY(b.recorder.events.contains(DataEvent::RecordChanged));
    b.inst.cancel();
    QCOMPARE(b.inst["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("ANA PÉREZ"));
}

// The cabinets another desk adds to the dossier on screen show when this desk refreshes it,
// starts an edit, saves it, or comes back to it: each of them reads the linked set again.
void TstTwoDesks::linkedSetSeesAnotherDesksRows_data() {
    QTest::addColumn<QString>("happening");
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("edit") << "edit";
    QTest::newRow("save") << "save";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("back to it") << "back";
}

void TstTwoDesks::linkedSetSeesAnotherDesksRows() {
    QFETCH(QString, happening);
    TwoDesks t;
    Desk b(t.tdb);
    // The linked set runs in B's transaction, and its where clause takes :ID from the current
    // dossier of b.source.
    RecordSet cabinets(b.transaction, QStringLiteral("DSarmarios"));
    cabinets.selectSql = {"select ID, INSTALACION, N_COLUMNAS from INSTALACION_ARMARIO",
                          "where INSTALACION=:ID", "order by ID"};
    cabinets.setMasterSource(&b.source);
    cabinets.open();
    QVERIFY(cabinets.isEmpty());
    // For save and cancel the edit starts before the cabinets are seeded, so the edit's own read
    // cannot be what brings them in.
    if (happening == "save" || happening == "cancel") {
        b.inst.edit();
        b.inst["LOCALIZA_CALLE"].setValue("CALLE NUEVA 2");
    }
    // Seeded through another attachment: the two cabinets that the checks below count under
    // dossier 1.
    t.tdb.seed({armario(11, 1, 1), armario(12, 1, 2)});
    // A plain fetch does not bring them in; only the happening below reads the linked set again.
    cabinets.fetchAll();
    QVERIFY(cabinets.isEmpty()); // read before
    if (happening == "refresh")
        b.inst.refresh();
    else if (happening == "edit")
        b.inst.edit();
    else if (happening == "save")
        b.inst.post();
    else if (happening == "cancel")
        b.inst.cancel();
    else {
        // Moving to dossier 2 and back makes the linked set follow dossier 1 again.
        b.inst.next();
        b.inst.prior();
    }
    cabinets.fetchAll();
    QCOMPARE(cabinets.recordCount(), 2);
    QCOMPARE(cabinets["INSTALACION"].asInteger(), 1);
    QCOMPARE(b.inst["ID"].asInteger(), 1);
}

void TstTwoDesks::editOfADeletedRowIsRefused() {
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    // A's deletion is committed at once by its afterDelete.
    a.inst.remove();
    QVERIFY(errorOf([&] { b.inst.edit(); }).startsWith(kDeleted));
    // After the refusal B stays in Browse and its list has been read again, leaving only row 2.
    QCOMPARE(b.inst.state(), State::Browse);
    // The list shows what is there now.
    QCOMPARE(b.inst.recordCount(), 1);
    QCOMPARE(b.inst["ID"].asInteger(), 2);
}

void TstTwoDesks::saveKeepsTheOtherDesksColumns_data() {
    QTest::addColumn<QString>("columnA");
    QTest::addColumn<QVariant>("valueA");
    QTest::addColumn<QString>("columnB");
    QTest::addColumn<QVariant>("valueB");
    // Each case pairs columns of different types; the last one clears A's column to null.
    QTest::newRow("text, text") << "SOLICITANTE_NOMBRE" << QVariant(fullLengthText())
                                << "LOCALIZA_CALLE" << QVariant("AVENIDA DEL PUERTO 7");
    QTest::newRow("number, text") << "POTENCIA" << QVariant(12345.5) << "SOLICITANTE_NOMBRE"
                                  << QVariant("ANA PÉREZ");
    QTest::newRow("date and time, number")
        << "FECHA" << QVariant(QDateTime(QDate(2026, 1, 31), QTime(23, 59, 58, 125))) << "POTENCIA"
        << QVariant(0.1);
    QTest::newRow("cleared, text")
        << "LOCALIZA_CALLE" << QVariant() << "SOLICITANTE_NOMBRE" << QVariant("LUIS");
}

// Both desks are editing the same dossier; A saves one column, then B saves another.
void TstTwoDesks::saveKeepsTheOtherDesksColumns() {
    QFETCH(QString, columnA);
    QFETCH(QVariant, valueA);
    QFETCH(QString, columnB);
    QFETCH(QVariant, valueB);
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    // B starts editing before A saves, so B's buffer holds the row as it was; B then changes only
    // columnB.
    b.inst.edit();
    a.inst.edit();
    a.inst[columnA].setValue(valueA);
    a.inst.post();
    b.inst[columnB].setValue(valueB);
    b.inst.post();
    QCOMPARE(b.inst.state(), State::Browse);
    // Compared with the field's value rather than valueA, since the field may convert what it is
    // given.
    QCOMPARE(t.stored(columnA), a.inst[columnA].value());
    QCOMPARE(t.stored(columnB), b.inst[columnB].value());
    // B's screen shows the row as saved, A's column included.
    QCOMPARE(b.inst[columnA].value(), a.inst[columnA].value());
}

void TstTwoDesks::sameColumnChangedByBothIsRefused_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("valueA");
    QTest::addColumn<QVariant>("valueB");
    QTest::addColumn<QString>("shownA"); // A's value as B's message names it
    QTest::newRow("text at full length") << "SOLICITANTE_NOMBRE" << QVariant(fullLengthText())
                                         << QVariant("LUIS") << fullLengthText();
    // The date differs from the seeded one by a single millisecond (251 against 250) and still
    // counts as a change, though the message shows only seconds; "vacío" is how a cleared value is
    // named.
    QTest::newRow("number") << "POTENCIA" << QVariant(12345.5) << QVariant(7.0) << "12345,5";
    QTest::newRow("date and time")
        << "FECHA" << QVariant(QDateTime(QDate(2025, 3, 7), QTime(9, 15, 30, 251)))
        << QVariant(QDateTime(QDate(2025, 3, 8), QTime(0, 0))) << "07/03/2025 09:15:30";
    QTest::newRow("cleared") << "LOCALIZA_CALLE" << QVariant() << QVariant("CALLE NUEVA")
                             << "vacío";
}

void TstTwoDesks::sameColumnChangedByBothIsRefused() {
    QFETCH(QString, column);
    QFETCH(QVariant, valueA);
    QFETCH(QVariant, valueB);
    QFETCH(QString, shownA);
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    b.inst.edit();
    a.inst.edit();
    a.inst[column].setValue(valueA);
    a.inst.post();
    // Kept to prove below that the refused save wrote nothing.
    const QVariant savedA = t.stored(column);
    b.inst[column].setValue(valueB);
    // The message must name only the column both desks changed, not this one.
    b.inst["EXPEDIENTE"].setValue("5000000000-B"); // a column only B changed
    const QString message = errorOf([&] { b.inst.post(); });
    QVERIFY2(message.startsWith(QStringLiteral("Otro puesto ha cambiado este registro")),
             qPrintable(message));
    QVERIFY2(message.contains(column) && message.contains(shownA), qPrintable(message));
    QVERIFY2(!message.contains("EXPEDIENTE"), qPrintable(message));
    // Nothing written; the edit stays to keep or drop.
    QCOMPARE(t.stored(column), savedA);
    QCOMPARE(t.stored("EXPEDIENTE").toString(), QStringLiteral("1000000002"));
    QCOMPARE(b.inst.state(), State::Edit);
    // convert() gives the form the field keeps valueB in.
    QCOMPARE(b.inst[column].value(), b.inst[column].convert(valueB));
    QCOMPARE(b.inst["EXPEDIENTE"].asString(), QStringLiteral("5000000000-B"));
    // Saving again keeps B's values over A's.
    b.inst.post();
    QCOMPARE(t.stored(column), b.inst[column].convert(valueB));
    QCOMPARE(t.stored("EXPEDIENTE").toString(), QStringLiteral("5000000000-B"));
}

void TstTwoDesks::saveOnADeletedRowIsRefused_data() {
    // A save is refused on a deleted row even when no column was changed.
    QTest::addColumn<bool>("changed");
    QTest::newRow("a column changed") << true;
    QTest::newRow("nothing changed") << false;
}

void TstTwoDesks::saveOnADeletedRowIsRefused() {
    QFETCH(bool, changed);
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    b.inst.edit();
    if (changed)
        b.inst["SOLICITANTE_NOMBRE"].setValue("LO QUE B ESCRIBIÓ");
    a.inst.remove();
    const QString message = errorOf([&] { b.inst.post(); });
    QVERIFY2(message.startsWith(kDeleted), qPrintable(message));
    // The message names the set and the deleted ID; the contains check on '1' is that ID.
    QVERIFY2(message.contains("DSinstalacion") && message.contains(u'1'), qPrintable(message));
    QCOMPARE(t.rows(), 0);
    // The edit stays on screen to be copied.
    QCOMPARE(b.inst.state(), State::Edit);
    if (changed)
        QCOMPARE(b.inst["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("LO QUE B ESCRIBIÓ"));
    // cancel() alone keeps the deleted row's buffer; refresh() reads the list again, leaving row
    // 2.
    b.inst.cancel();
    b.inst.refresh();
    QCOMPARE(b.inst.recordCount(), 1);
    QCOMPARE(b.inst["ID"].asInteger(), 2);
}

void TstTwoDesks::deleteOfADeletedRowIsRefused() {
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    a.inst.remove();
    const QString message = errorOf([&] { b.inst.remove(); });
    QVERIFY2(message.startsWith(kDeleted), qPrintable(message));
    // Row 2 must still exist after the refused deletion.
    QCOMPARE(t.rows(2), 1); // the next row is not deleted in its place
}

// A cabinet added by B under the dossier A has deleted.
void TstTwoDesks::rowUnderADeletedRowIsRefused() {
    TwoDesks t;
    Desk a(t.tdb), b(t.tdb);
    RecordSet cabinets(b.transaction, QStringLiteral("DSarmarios"));
    cabinets.selectSql = {"select ID, INSTALACION, N_COLUMNAS from INSTALACION_ARMARIO"};
    cabinets.setTableStatements("INSTALACION_ARMARIO", {"ID", "INSTALACION", "N_COLUMNAS"});
    cabinets.generatorName = "INSTALACION_ARMARIO";
    cabinets.open();
    // Dossier 1 is deleted after the cabinet set is open; the new cabinet below points at it.
    a.inst.remove();
    cabinets.insert();
    cabinets["INSTALACION"].setValue(1);
    cabinets["N_COLUMNAS"].setValue(3);
    const QString message = errorOf([&] { cabinets.post(); });
    QVERIFY2(message.startsWith("El registro al que pertenece éste ya no existe: otro puesto lo "
                                "ha borrado."),
             qPrintable(message));
    // The insert stays open so the entered values are not lost.
    QCOMPARE(cabinets.state(), State::Insert);
}

// Desk A's deletion is not committed yet when B saves: B's save waits for it and, once it is
// committed, is refused as a save on a deleted row.
void TstTwoDesks::saveMeetingADeletionInProgress() {
    TwoDesks t;
    // A's deletion stays uncommitted until the thread commits it after 500 ms, well within the
    // 10-second lock timeout set in Desk, so B's post has to wait for it.
    Desk a(t.tdb, false), b(t.tdb);
    b.inst.edit();
    b.inst["SOLICITANTE_NOMBRE"].setValue("LO QUE B ESCRIBIÓ");
    a.inst.remove();
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        a.transaction.commitRetaining();
    });
    const QString message = errorOf([&] { b.inst.post(); });
    // Joined before the checks so the commit has finished, and before a is destroyed, since the
    // thread uses it and a joinable std::thread aborts the program when destroyed.
    commitLater.join();
    QVERIFY2(message.startsWith(kDeleted), qPrintable(message));
    QCOMPARE(b.inst.state(), State::Edit);
    QCOMPARE(t.rows(), 0);
}

// A's save of another column is not committed yet when B saves: B's save waits and then goes
// through, and both columns are kept.
void TstTwoDesks::saveWaitingForAnotherColumnsSaveGoesThrough() {
    TwoDesks t;
    Desk a(t.tdb, false), b(t.tdb);
    b.inst.edit();
    b.inst["LOCALIZA_CALLE"].setValue("AVENIDA DEL PUERTO 7");
    a.inst.edit();
    a.inst["SOLICITANTE_NOMBRE"].setValue("ANA PÉREZ");
    // A's save holds the row uncommitted until the thread commits it.
    a.inst.post();
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        a.transaction.commitRetaining();
    });
    const QString message = errorOf([&] { b.inst.post(); });
    commitLater.join();
    // An empty message means B's post raised no error.
    QCOMPARE(message, QString());
    QCOMPARE(t.stored("SOLICITANTE_NOMBRE").toString(), QStringLiteral("ANA PÉREZ"));
    QCOMPARE(t.stored("LOCALIZA_CALLE").toString(), QStringLiteral("AVENIDA DEL PUERTO 7"));
}

void TstTwoDesks::deleteWaitingForAnotherDesksSaveGoesThrough() {
    TwoDesks t;
    Desk a(t.tdb, false), b(t.tdb);
    // A's uncommitted save makes B's deletion wait for the commit; B's deletion then goes through
    // and B's current row moves to dossier 2.
    a.inst.edit();
    a.inst["SOLICITANTE_NOMBRE"].setValue("ANA PÉREZ");
    a.inst.post();
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        a.transaction.commitRetaining();
    });
    const QString message = errorOf([&] { b.inst.remove(); });
    commitLater.join();
    QCOMPARE(message, QString());
    QCOMPARE(t.rows(), 0);
    QCOMPARE(b.inst["ID"].asInteger(), 2);
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstTwoDesks)
#include "tst_twodesks.moc"
