// The record-set contract against a real database: states, hooks and their order,
// fields, lookups, linked record sets, locate, and the messages of each refusal.

#include "db/RecordSet.h"
#include "tests/common/SeedRows.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestRecordSets.h"

#include <QtTest>

using namespace db;

Q_DECLARE_METATYPE(db::DataEvent)

namespace {

// Records what a data source tells its controls.
class Recorder : public DataLink {
public:
    QList<DataEvent> events;
    QList<QString> fields;
    std::function<void()> onUpdateData;
    void dataEvent(DataEvent e, Field *f) override {
        events << e;
        if (f)
            fields << f->name();
        if (e == DataEvent::UpdateData && onUpdateData)
            onUpdateData();
    }
    int count(DataEvent e) const { return int(events.count(e)); }
};

// A connection with its transaction, and the record sets of a small master-detail.
struct Fixture {
    TestDatabase tdb;
    Database database;
    Transaction transaction{database};
    std::unique_ptr<RecordSet> gestores;
    std::unique_ptr<RecordSet> inst;
    std::unique_ptr<RecordSet> armarios;
    std::unique_ptr<RecordSet> tipos;
    DataSource sGestores, sInst, sArmarios;
    QStringList log;

    Fixture() {
        tdb.open(database);
        transaction.start();
        gestores = gestoresSet(transaction);
        RecordSet &g = *gestores;
        sGestores.setDataSet(&g);

        tipos = tiposArmarioSet(transaction);

        inst = std::make_unique<RecordSet>(transaction, QStringLiteral("DSinstalacion"));
        inst->selectSql = {
            "select ID, EXPEDIENTE, ENVIADO, GESTOR, POTENCIA, FECHA from INSTALACION", "",
            "order by id"};
        inst->setTableStatements("INSTALACION",
                                 {"ID", "EXPEDIENTE", "ENVIADO", "GESTOR", "POTENCIA", "FECHA"});
        inst->generatorName = "INSTALACION";
        inst->addField("ID", FieldType::Integer, 0, true);
        inst->addField("EXPEDIENTE", FieldType::String, 25, true);
        inst->addField("ENVIADO", FieldType::FixedChar, 1, true);
        inst->addField("GESTOR", FieldType::Integer);
        inst->addField("POTENCIA", FieldType::Float).displayFormat = "#,##0.00";
        inst->addField("FECHA", FieldType::DateTime).displayFormat = "dd/mm/yyyy";
        inst->addLookupField("Ngestor", FieldType::String, 250, "GESTOR", g, "ID", "NOMBRE");
        sInst.setDataSet(inst.get());

        armarios = armariosSet(transaction, *tipos);
        RecordSet &a = *armarios;
        a.selectSql = {"select * from INSTALACION_ARMARIO", "where INSTALACION=:ID",
                       "order by N_COLUMNAS,ID"};
        a.setMasterSource(&sInst);
        a.onNewRecord = [this](RecordSet &r) {
            r["INSTALACION"].setValue(inst->field("ID").value());
        };
        sArmarios.setDataSet(&a);
    }
    ~Fixture() {
        armarios.reset();
        inst.reset();
        tipos.reset();
        gestores.reset();
    }

    // The managers' (installations') set open on `n` seeded rows.
    RecordSet &openGestores(int n) {
        addGestores(n);
        gestores->open();
        return *gestores;
    }
    RecordSet &openInstalaciones(int n) {
        addInstalaciones(n);
        inst->open();
        return *inst;
    }
    void addGestores(int n) {
        QStringList sql;
        for (int i = 1; i <= n; ++i)
            sql << QStringLiteral(
                       "insert into GESTORES (ID, NOMBRE, EMAIL) values (%1, 'G%2', 'g%1@x.es')")
                       .arg(i)
                       .arg(i, 3, 10, QLatin1Char('0'));
        sql << "alter sequence NGESTOR restart with 1000";
        tdb.seed(sql);
        seeNewData();
    }
    // Each statement reads what other desks have committed, as the program's transaction.
    void readCommitted() {
        transaction.commit();
        transaction.isolation = Transaction::Isolation::ReadCommitted;
        transaction.start();
    }
    // The transaction is a snapshot: data seeded by another attachment shows after a restart.
    void seeNewData() {
        transaction.commit();
        transaction.start();
    }
    void addInstalaciones(int n, int armariosPorInstalacion = 0) {
        QStringList sql;
        for (int i = 1; i <= n; ++i) {
            sql << QStringLiteral(
                       "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO) values (%1, 'E%1', 'N')")
                       .arg(i);
            for (int j = 1; j <= armariosPorInstalacion; ++j)
                sql << armario(i * 100 + j, i, j);
        }
        sql << "alter sequence INSTALACION restart with 1000"
            << "alter sequence INSTALACION_ARMARIO restart with 100000";
        tdb.seed(sql);
        seeNewData();
    }
    int countInDatabase(const QString &table) {
        auto a = tdb.attach();
        return a->scalar("select count(*) from " + table).toInt();
    }
    void logHooks(RecordSet &r) {
        r.beforeInsert = [this](RecordSet &) { log << "beforeInsert"; };
        r.onNewRecord = [this](RecordSet &) { log << "onNewRecord"; };
        r.afterInsert = [this](RecordSet &) { log << "afterInsert"; };
        r.beforeEdit = [this](RecordSet &) { log << "beforeEdit"; };
        r.afterEdit = [this](RecordSet &) { log << "afterEdit"; };
        r.beforePost = [this](RecordSet &) { log << "beforePost"; };
        r.afterPost = [this](RecordSet &) { log << "afterPost"; };
        r.afterCancel = [this](RecordSet &) { log << "afterCancel"; };
        r.afterOpen = [this](RecordSet &) { log << "afterOpen"; };
        r.afterScroll = [this](RecordSet &x) {
            log << "afterScroll:" + (x.recNo() < 0 ? QString("-") : x.field("ID").asString());
        };
    }
};

} // namespace

class TstRecordSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void openFetchesOnDemand();
    void hookOrder_data();
    void hookOrder();
    void editOnEmptySetInserts();
    void navigationResolvesPendingRecord_data();
    void navigationResolvesPendingRecord();
    void defaultsDoNotCountAsChange();
    void newRecordHookFailureUndoesInsert();
    void requiredFieldMessage();
    void deleteRules_data();
    void deleteRules();
    void textConversion_data();
    void textConversion();
    void postedTextReachesTheDatabase_data();
    void postedTextReachesTheDatabase();
    void emptyTextIsNull();
    void tooLongTextIsRefused();
    void fieldHooks();
    void postErrorHook();
    void silentAbortStopsTheMove();
    void locateRunsAfterScrollOnceOnTheFoundRecord();
    void locateNotFoundRestores();
    void lookupComputedAfreshAndLeavesListAlone();
    void lookupListItsOwnerOpensStaysClosed();
    void declaredFieldMissingFailsOpen();
    void linkedSetFollowsMaster();
    void linkedSetResolvesBeforeMasterMoves();
    void linkedSetDroppedWhenMasterCancelsOrRefreshes_data();
    void linkedSetDroppedWhenMasterCancelsOrRefreshes();
    void linkedSetReopensOncePerHappening_data();
    void linkedSetReopensOncePerHappening();
    void referenceListKeepsRowsReadWhole();
    void openTogetherReadsAsEachAlone();
    void openTogetherFallsBackToEachAlone_data();
    void openTogetherFallsBackToEachAlone();
    void linkedSetKeepsRowsWhenMasterComesBack_data();
    void linkedSetKeepsRowsWhenMasterComesBack();
    void lastReadsOnlyTheLastRows_data();
    void lastReadsOnlyTheLastRows();
    void openOnOneRowReadsFromTheEnd_data();
    void openOnOneRowReadsFromTheEnd();
    void locateAKeyNotThereAfterRowsReadFromTheEnd();
    void moveThatDoesNotMoveRunsNoHook();
    void newRecordReadsAsNullsElsewhere();
    void hasNextRowReadsAhead();
    void unidirectionalLetsEarlierRowsGo();
    void controlsPushPendingTextBeforePost();
    void refreshRereadsRow();
    void displayFormats();
    void cancelRestoresValues();
};

void TstRecordSet::openFetchesOnDemand() {
    Fixture f;
    RecordSet &g = f.openGestores(30);
    QCOMPARE(g.state(), State::Browse);
    QCOMPARE(g.recordCount(), 1);
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G001"));
    g.next();
    g.next();
    QCOMPARE(g.recordCount(), 3);
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G003"));
    g.last();
    QCOMPARE(g.recordCount(), 30);
    QVERIFY(g.eof());
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G030"));
    g.first();
    QVERIFY(g.bof());
    QCOMPARE(g.recNo(), 0);
    g.close();
    QCOMPARE(g.state(), State::Inactive);
    QVERIFY(g["NOMBRE"].isNull());
}

void TstRecordSet::hookOrder_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("open") << "open" << QStringList{"afterOpen", "afterScroll:1"};
    QTest::newRow("insert") << "insert"
                            << QStringList{"beforeInsert", "onNewRecord", "afterInsert",
                                           "afterScroll:1001"};
    QTest::newRow("edit") << "edit" << QStringList{"beforeEdit", "afterEdit"};
    QTest::newRow("post") << "post"
                          << QStringList{"beforeEdit", "afterEdit", "beforePost", "afterPost"};
    QTest::newRow("cancel edit") << "cancelEdit"
                                 << QStringList{"beforeEdit", "afterEdit", "afterCancel"};
    QTest::newRow("cancel insert")
        << "cancelInsert" << QStringList{"beforeInsert",     "onNewRecord", "afterInsert",
                                         "afterScroll:1001", "afterCancel", "afterScroll:1"};
    QTest::newRow("first on empty") << "firstEmpty" << QStringList{"afterScroll:-"};
}

void TstRecordSet::hookOrder() {
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);
    Fixture f;
    if (operation != "firstEmpty")
        f.addInstalaciones(2);
    RecordSet &r = *f.inst;
    f.logHooks(r);
    if (operation != "open") {
        r.open();
        f.log.clear();
    }
    if (operation == "open") {
        r.open();
    } else if (operation == "insert") {
        r.insert();
    } else if (operation == "edit") {
        r.edit();
    } else if (operation == "post") {
        r.edit();
        r["EXPEDIENTE"].setValue("X");
        r.post();
    } else if (operation == "cancelEdit") {
        r.edit();
        r.cancel();
    } else if (operation == "cancelInsert") {
        r.insert();
        r.cancel();
    } else if (operation == "firstEmpty") {
        r.first();
    }
    QCOMPARE(f.log, expected);
}

void TstRecordSet::editOnEmptySetInserts() {
    Fixture f;
    RecordSet &g = *f.gestores;
    g.open();
    QVERIFY(g.isEmpty());
    g.edit();
    QCOMPARE(g.state(), State::Insert);
    QVERIFY(!g["ID"].isNull()); // the generator filled the key
}

void TstRecordSet::navigationResolvesPendingRecord_data() {
    QTest::addColumn<bool>("touch");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("untouched insert is dropped") << false << 2;
    QTest::newRow("touched insert is saved") << true << 3;
}

void TstRecordSet::navigationResolvesPendingRecord() {
    QFETCH(bool, touch);
    QFETCH(int, rowsAfter);
    Fixture f;
    RecordSet &g = f.openGestores(2);
    g.insert();
    if (touch)
        g["EMAIL"].setValue("nuevo@x.es");
    g.last();
    QCOMPARE(g.state(), State::Browse);
    QCOMPARE(g.recordCount(), rowsAfter);
    f.transaction.commitRetaining();
    QCOMPARE(f.countInDatabase("GESTORES"), rowsAfter);
}

void TstRecordSet::defaultsDoNotCountAsChange() {
    Fixture f;
    RecordSet &g = *f.gestores;
    g.onNewRecord = [](RecordSet &r) { r["TELEFONO"].setValue("900000000"); };
    g.open();
    g.insert();
    QCOMPARE(g["TELEFONO"].asString(), QStringLiteral("900000000"));
    QVERIFY(!g.modified());
    g.first();
    QVERIFY(g.isEmpty());
}

void TstRecordSet::newRecordHookFailureUndoesInsert() {
    Fixture f;
    f.addGestores(1);
    RecordSet &g = *f.gestores;
    g.onNewRecord = [](RecordSet &) { throw DatabaseError("no"); };
    g.open();
    QCOMPARE(errorOf([&] { g.insert(); }), QStringLiteral("no"));
    QCOMPARE(g.state(), State::Browse);
    QCOMPARE(g.recordCount(), 1);
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G001"));
}

void TstRecordSet::requiredFieldMessage() {
    Fixture f;
    RecordSet &g = *f.gestores;
    Recorder rec;
    rec.setDataSource(&f.sGestores);
    g.open();
    g.insert();
    g["NOMBRE"].setValue("SIN CORREO");
    QCOMPARE(errorOf([&] { g.post(); }),
             QStringLiteral("Es necesario que el campo 'EMAIL' contenga algún valor"));
    QCOMPARE(g.state(), State::Insert);
    QVERIFY(rec.events.contains(DataEvent::FocusField));
    QCOMPARE(rec.fields.last(), QStringLiteral("EMAIL"));
    // Clearing a required field of a stored row is refused the same way.
    g["EMAIL"].setValue("a@b.es");
    g.post();
    g.edit();
    g["EMAIL"].setAsString("");
    QCOMPARE(errorOf([&] { g.post(); }),
             QStringLiteral("Es necesario que el campo 'EMAIL' contenga algún valor"));
}

void TstRecordSet::deleteRules_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("insert state cancels") << "insert" << QString() << 2;
    QTest::newRow("empty set") << "empty"
                               << "No es posible realizar ésta operación en un DataSet vacío" << 0;
    QTest::newRow("browse deletes") << "browse" << QString() << 1;
    QTest::newRow("edit deletes") << "edit" << QString() << 1;
}

void TstRecordSet::deleteRules() {
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QFETCH(int, rowsAfter);
    Fixture f;
    if (situation != "empty")
        f.addGestores(2);
    RecordSet &g = *f.gestores;
    g.open();
    if (situation == "insert") {
        g.insert();
        g["EMAIL"].setValue("x@y.es");
    } else if (situation == "edit") {
        g.edit();
        g["NOMBRE"].setValue("CAMBIADO");
    }
    QCOMPARE(errorOf([&] { g.remove(); }), message);
    QCOMPARE(g.state(), State::Browse);
    g.last();
    QCOMPARE(g.recordCount(), rowsAfter);
    f.transaction.commitRetaining();
    QCOMPARE(f.countInDatabase("GESTORES"), rowsAfter);
}

void TstRecordSet::textConversion_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("error");
    const QString invalid = "Valor inválido para el campo '%1'";
    QTest::newRow("integer") << "GESTOR"
                             << "12" << QVariant(12) << QString();
    QTest::newRow("integer not a number") << "GESTOR"
                                          << "doce" << QVariant() << invalid.arg("GESTOR");
    QTest::newRow("integer with decimals") << "GESTOR"
                                           << "1,5" << QVariant() << invalid.arg("GESTOR");
    QTest::newRow("integer with a decimal point") << "GESTOR"
                                                  << "1.5" << QVariant() << invalid.arg("GESTOR");
    QTest::newRow("integer grouped") << "GESTOR"
                                     << "1.000" << QVariant(1000) << QString();
    QTest::newRow("integer grouped twice") << "GESTOR"
                                           << "-1.234.567" << QVariant(-1234567) << QString();
    QTest::newRow("integer misgrouped") << "GESTOR"
                                        << "10.00" << QVariant() << invalid.arg("GESTOR");
    QTest::newRow("integer largest") << "GESTOR"
                                     << "2147483647" << QVariant(2147483647) << QString();
    QTest::newRow("integer out of range") << "GESTOR"
                                          << "2147483648" << QVariant() << invalid.arg("GESTOR");
    QTest::newRow("integer far out of range")
        << "GESTOR"
        << "99999999999999999999" << QVariant() << invalid.arg("GESTOR");
    QTest::newRow("decimal comma") << "POTENCIA"
                                   << "12,5" << QVariant(12.5) << QString();
    QTest::newRow("decimal point") << "POTENCIA"
                                   << "12.5" << QVariant(12.5) << QString();
    QTest::newRow("grouped") << "POTENCIA"
                             << "12.345,5" << QVariant(12345.5) << QString();
    QTest::newRow("float not a number") << "POTENCIA"
                                        << "mucha" << QVariant() << invalid.arg("POTENCIA");
    QTest::newRow("date") << "FECHA"
                          << "10/12/2026" << QVariant(QDateTime(QDate(2026, 12, 10), QTime(0, 0)))
                          << QString();
    QTest::newRow("bad date") << "FECHA"
                              << "32/13/2026" << QVariant() << invalid.arg("FECHA");
}

void TstRecordSet::textConversion() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);
    QFETCH(QString, error);
    Fixture f;
    RecordSet &r = f.openInstalaciones(1);
    r.edit();
    QCOMPARE(errorOf([&] { r[field].setText(text); }), error);
    if (error.isEmpty())
        QCOMPARE(r[field].value(), stored);
    else
        QVERIFY(r[field].isNull()); // the old value stays
}

// The text a post sends is the row's own WIN1252 bytes: every character of the code page,
// including those that differ from Latin-1 (0x80-0x9F), arrives as typed.
void TstRecordSet::postedTextReachesTheDatabase_data() {
    QTest::addColumn<bool>("inserting");
    QTest::newRow("insert") << true;
    QTest::newRow("modify") << false;
}

void TstRecordSet::postedTextReachesTheDatabase() {
    QFETCH(bool, inserting);
    Fixture f;
    RecordSet &r = f.openInstalaciones(1);
    const QString text = QStringLiteral("Ñandú 1.000 € ‰Œ“”");
    if (inserting)
        r.insert();
    else
        r.edit();
    r["EXPEDIENTE"].setText(text);
    r["ENVIADO"].setText(QStringLiteral("S"));
    r.post();
    f.transaction.commitRetaining();
    const int id = r["ID"].asInteger();
    auto other = f.tdb.attach();
    QCOMPARE(
        other->scalar(QStringLiteral("select EXPEDIENTE from INSTALACION where ID = %1").arg(id)),
        QVariant(text));
    QCOMPARE(other->scalar(QStringLiteral("select ENVIADO from INSTALACION where ID = %1").arg(id)),
             QVariant(QStringLiteral("S")));
    QCOMPARE(r["EXPEDIENTE"].asString(), text);
}

void TstRecordSet::emptyTextIsNull() {
    Fixture f;
    RecordSet &g = f.openGestores(1);
    g.edit();
    g["NOMBRE"].setAsString("");
    QVERIFY(g["NOMBRE"].isNull());
    g.post();
    f.transaction.commitRetaining();
    auto a = f.tdb.attach();
    QVERIFY(a->scalar("select NOMBRE from GESTORES").isNull());
}

void TstRecordSet::tooLongTextIsRefused() {
    Fixture f;
    RecordSet &g = f.openGestores(1);
    g.edit();
    const QString msg = errorOf([&] { g["TELEFONO"].setValue(QString(26, u'9')); });
    QVERIFY2(msg.contains("TELEFONO") && msg.contains("25"), qPrintable(msg));
    QVERIFY(g["TELEFONO"].isNull());
    QVERIFY(errorOf([&] { g["NOMBRE"].setValue(QStringLiteral("ÁREA ∑")); }).contains("«∑»"));
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G001"));
}

void TstRecordSet::fieldHooks() {
    Fixture f;
    f.addInstalaciones(1);
    RecordSet &r = *f.inst;
    QStringList seen;
    r["EXPEDIENTE"].onValidate = [&](Field &fld, const QVariant &v) {
        seen << "validate:" + v.toString() + " old:" + fld.asString();
        if (v.toString() == "MALO")
            throw DatabaseError("El número de expediente no es válido");
    };
    r["EXPEDIENTE"].onChange = [&](Field &fld) { seen << "change:" + fld.asString(); };
    r["POTENCIA"].onSetText = [&](Field &fld, const QString &t) { fld.setValue(t.size()); };
    r.open();
    r.edit();
    r["EXPEDIENTE"].setValue("BUENO");
    QCOMPARE(errorOf([&] { r["EXPEDIENTE"].setValue("MALO"); }),
             QStringLiteral("El número de expediente no es válido"));
    QCOMPARE(r["EXPEDIENTE"].asString(), QStringLiteral("BUENO"));
    QCOMPARE(seen,
             (QStringList{"validate:BUENO old:E1", "change:BUENO", "validate:MALO old:BUENO"}));
    r["POTENCIA"].setText("abcd");
    QCOMPARE(r["POTENCIA"].asFloat(), 4.0);
}

void TstRecordSet::postErrorHook() {
    Fixture f;
    f.addInstalaciones(1);
    RecordSet &r = *f.inst;
    QString hookSaw;
    r.onPostError = [&](RecordSet &, const DatabaseError &e) { hookSaw = e.message(); };
    r.open();
    r.insert();
    r["EXPEDIENTE"].setValue("E1"); // taken
    r["ENVIADO"].setValue("N");
    const QString msg = errorOf([&] { r.post(); });
    QVERIFY(msg.contains("INTEG_39"));
    QCOMPARE(hookSaw, msg);
    QCOMPARE(r.state(), State::Insert);
    QCOMPARE(r["EXPEDIENTE"].asString(), QStringLiteral("E1"));
    // The before-post hook's refusals do not reach the post-error hook.
    hookSaw.clear();
    r.beforePost = [](RecordSet &) { throw DatabaseError("antes"); };
    QCOMPARE(errorOf([&] { r.post(); }), QStringLiteral("antes"));
    QVERIFY(hookSaw.isEmpty());
    r.beforePost = nullptr;
    r["EXPEDIENTE"].setValue("E2");
    r.post();
    QCOMPARE(r.state(), State::Browse);
}

void TstRecordSet::silentAbortStopsTheMove() {
    Fixture f;
    f.addInstalaciones(2);
    RecordSet &r = *f.inst;
    r.onPostError = [](RecordSet &, const DatabaseError &) { throw Abort(); };
    r.open();
    r.edit();
    r["EXPEDIENTE"].setValue("E2");
    QVERIFY_THROWS_EXCEPTION(Abort, r.next());
    QCOMPARE(r.recNo(), 0);
    QCOMPARE(r.state(), State::Edit);
    QCOMPARE(r["EXPEDIENTE"].asString(), QStringLiteral("E2"));
}

// The search does not make each row it passes current: the after-scroll hook runs once, on
// the record found (at the end of a long list it would otherwise re-run for every row).
void TstRecordSet::locateRunsAfterScrollOnceOnTheFoundRecord() {
    Fixture f;
    f.addInstalaciones(5, 1);
    RecordSet &r = *f.inst;
    Recorder rec;
    rec.setDataSource(&f.sInst);
    r.open();
    f.armarios->open();
    QStringList scrolls;
    r.afterScroll = [&](RecordSet &x) { scrolls << x["ID"].asString(); };
    rec.events.clear();
    QVERIFY(r.locate("EXPEDIENTE", "E3"));
    QCOMPARE(scrolls, QStringList{"3"});
    QCOMPARE(r["ID"].asInteger(), 3);
    QCOMPARE(rec.events, QList<DataEvent>{DataEvent::DataSetChanged});
    // The linked set followed once, to the found record.
    QCOMPARE(f.armarios->field("INSTALACION").asInteger(), 3);
}

void TstRecordSet::locateNotFoundRestores() {
    Fixture f;
    RecordSet &r = f.openInstalaciones(3);
    r.next();
    QStringList scrolls;
    r.afterScroll = [&](RecordSet &x) { scrolls << x["ID"].asString(); };
    QVERIFY(!r.locate("EXPEDIENTE", "NINGUNO"));
    QCOMPARE(scrolls, QStringList{"2"});
    QCOMPARE(r["ID"].asInteger(), 2);
}

void TstRecordSet::lookupComputedAfreshAndLeavesListAlone() {
    Fixture f;
    f.addGestores(3);
    f.addInstalaciones(1);
    RecordSet &r = *f.inst;
    r.open(); // opens the list behind Ngestor
    QVERIFY(f.gestores->active());
    f.gestores->next();
    QCOMPARE(f.gestores->recNo(), 1);
    r.edit();
    QVERIFY(r["Ngestor"].isNull());
    r["GESTOR"].setValue(3);
    QCOMPARE(r["Ngestor"].asString(), QStringLiteral("G003"));
    QCOMPARE(f.gestores->recNo(), 1); // the search left the list where it was
    // No cache: a change in the list shows at once.
    f.gestores->last();
    f.gestores->edit();
    f.gestores->field("NOMBRE").setValue("OTRO NOMBRE");
    f.gestores->post();
    QCOMPARE(r["Ngestor"].asString(), QStringLiteral("OTRO NOMBRE"));
    r["GESTOR"].setValue(99);
    QVERIFY(r["Ngestor"].isNull());
    // Writing the lookup's text stores the key behind it.
    r["Ngestor"].setValue("G001");
    QCOMPARE(r["GESTOR"].asInteger(), 1);
}

// A list its owner opens is not opened by the set whose lookup reads it: the lookup is null
// until the owner opens it, and then reads it.
void TstRecordSet::lookupListItsOwnerOpensStaysClosed() {
    Fixture f;
    f.addGestores(3);
    f.addInstalaciones(1);
    f.tdb.seed({"update INSTALACION set GESTOR = 2"});
    f.seeNewData();
    f.gestores->setOwnerOpens(true);
    RecordSet &r = *f.inst;
    r.open();
    QVERIFY(!f.gestores->active());
    QVERIFY(r["Ngestor"].isNull());
    f.gestores->open();
    QCOMPARE(r["Ngestor"].asString(), QStringLiteral("G002"));
}

void TstRecordSet::declaredFieldMissingFailsOpen() {
    Fixture f;
    RecordSet q(f.transaction, "Qmal");
    q.selectSql = {"select ID from TIPO_ARMARIO"};
    q.addField("ID", FieldType::Integer);
    q.addField("NO_EXISTE", FieldType::String, 10);
    QCOMPARE(errorOf([&] { q.open(); }),
             QStringLiteral("Qmal: No se encuentra el campo 'NO_EXISTE'"));
    QVERIFY(!q.active());
    // Opened on its last rows or on one key, read with a statement of their own.
    q.selectSql = {"select ID from TIPO_ARMARIO", "order by ID"};
    q.setKeyOrder("ID", 2);
    QCOMPARE(errorOf([&] { q.openLast(); }),
             QStringLiteral("Qmal: No se encuentra el campo 'NO_EXISTE'"));
    QVERIFY(!q.active());
    QCOMPARE(errorOf([&] { q.openOn(3); }),
             QStringLiteral("Qmal: No se encuentra el campo 'NO_EXISTE'"));
    QVERIFY(!q.active());
}

void TstRecordSet::linkedSetFollowsMaster() {
    Fixture f;
    f.addInstalaciones(3, 2);
    RecordSet &r = *f.inst;
    RecordSet &a = *f.armarios;
    r.open();
    a.open();
    QCOMPARE(a.recordCount(), 1); // fetched on demand
    a.last();
    QCOMPARE(a.recordCount(), 2);
    QCOMPARE(a["INSTALACION"].asInteger(), 1);
    int opens = 0;
    a.afterOpen = [&](RecordSet &) { ++opens; };
    r.next();
    QCOMPARE(opens, 1);
    QCOMPARE(a["INSTALACION"].asInteger(), 2);
    r.edit();
    QCOMPARE(opens, 2); // edit started
    r["POTENCIA"].setValue(3.0);
    QCOMPARE(opens, 2); // a field change does not reopen
    r.post();
    QCOMPARE(opens, 3);
    r.edit();
    r.cancel();
    QCOMPARE(opens, 5);
    // A new master record: its children are none.
    r.insert();
    QVERIFY(a.isEmpty());
    r.cancel();
    QCOMPARE(a["INSTALACION"].asInteger(), 2);
    // A child inserted takes the master's key and is found after a round trip.
    a.insert();
    QCOMPARE(a["INSTALACION"].asInteger(), 2);
    a["N_COLUMNAS"].setValue(9);
    a.post();
    r.first();
    r.next();
    a.last();
    QCOMPARE(a.recordCount(), 3);
}

void TstRecordSet::linkedSetResolvesBeforeMasterMoves() {
    Fixture f;
    f.addInstalaciones(2, 1);
    RecordSet &r = *f.inst;
    RecordSet &a = *f.armarios;
    r.open();
    a.open();
    a.edit();
    a["N_COLUMNAS"].setValue(7);
    r.next(); // the pending cabinet is posted first
    f.transaction.commitRetaining();
    auto b = f.tdb.attach();
    QCOMPARE(b->scalar("select N_COLUMNAS from INSTALACION_ARMARIO where ID=101").toInt(), 7);
    // An untouched new child is dropped.
    a.insert();
    r.first();
    QCOMPARE(f.countInDatabase("INSTALACION_ARMARIO"), 2);
}

// Cancel and refresh of the master drop a linked set's pending record: nothing of it is
// written, and a pending record that would break a rule does not block them.
void TstRecordSet::linkedSetDroppedWhenMasterCancelsOrRefreshes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("insertChild");
    QTest::newRow("cancel, child edited") << "cancel" << false;
    QTest::newRow("cancel, child inserted") << "cancel" << true;
    QTest::newRow("refresh, child edited") << "refresh" << false;
    QTest::newRow("refresh, child inserted") << "refresh" << true;
}

void TstRecordSet::linkedSetDroppedWhenMasterCancelsOrRefreshes() {
    QFETCH(QString, operation);
    QFETCH(bool, insertChild);
    Fixture f;
    f.addInstalaciones(2, 1);
    RecordSet &r = *f.inst;
    RecordSet &a = *f.armarios;
    r.open();
    a.open();
    int posts = 0;
    a.beforePost = [&](RecordSet &) {
        ++posts;
        throw DatabaseError("regla del armario");
    };
    if (operation == "cancel") {
        r.edit();
        r["EXPEDIENTE"].setValue("CAMBIADO");
    }
    if (insertChild)
        a.insert();
    else
        a.edit();
    a["N_COLUMNAS"].setValue(9);
    if (operation == "cancel")
        r.cancel();
    else
        r.refresh();
    QCOMPARE(posts, 0);
    QCOMPARE(r.state(), State::Browse);
    QCOMPARE(a.state(), State::Browse);
    QCOMPARE(a.recordCount(), 1);
    QCOMPARE(a["N_COLUMNAS"].asInteger(), 1);
    QCOMPARE(r["EXPEDIENTE"].asString(), QStringLiteral("E1"));
    f.transaction.commitRetaining();
    QCOMPARE(f.countInDatabase("INSTALACION_ARMARIO"), 2);
    auto b = f.tdb.attach();
    QCOMPARE(b->scalar("select max(N_COLUMNAS) from INSTALACION_ARMARIO").toInt(), 1);
}

// Every happening of the master is told once: its controls hear one event, and a linked set
// reads its rows again once, as does a set linked to that one in turn (a count of the
// cabinets of the same installation, linked to the cabinets).
void TstRecordSet::linkedSetReopensOncePerHappening_data() {
    QTest::addColumn<QString>("happening");
    QTest::addColumn<int>("reopens");
    QTest::addColumn<DataEvent>("told");
    QTest::newRow("open") << "open" << 1 << DataEvent::ActiveChanged;
    QTest::newRow("close") << "close" << 0 << DataEvent::ActiveChanged;
    QTest::newRow("next") << "next" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("prior") << "prior" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("first") << "first" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("last") << "last" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("locate") << "locate" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("edit") << "edit" << 1 << DataEvent::StateChanged;
    QTest::newRow("edit of a row another desk changed")
        << "edit changed" << 1 << DataEvent::StateChanged;
    QTest::newRow("insert") << "insert" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("post") << "post" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("post of a new record") << "post new" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("cancel") << "cancel" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("cancel of a new record") << "cancel new" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("refresh") << "refresh" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("delete") << "delete" << 1 << DataEvent::DataSetChanged;
    QTest::newRow("a field change") << "field" << 0 << DataEvent::FieldChanged;
}

void TstRecordSet::linkedSetReopensOncePerHappening() {
    QFETCH(QString, happening);
    QFETCH(int, reopens);
    QFETCH(DataEvent, told);
    Fixture f;
    f.addInstalaciones(3, 2);
    f.readCommitted();
    RecordSet &r = *f.inst;
    RecordSet &a = *f.armarios;
    RecordSet cuenta(f.transaction, QStringLiteral("cuenta"));
    cuenta.selectSql = {"select count(*) from INSTALACION_ARMARIO",
                        "where INSTALACION=:INSTALACION"};
    cuenta.addField("COUNT", FieldType::Integer, 0, true);
    cuenta.setMasterSource(&f.sArmarios);
    r.open();
    a.open();
    cuenta.open();
    r.next();
    QCOMPARE(cuenta["COUNT"].asInteger(), 2);
    // What each happening starts from.
    if (happening == "open")
        r.close();
    if (happening.startsWith("post") || happening.startsWith("cancel")) {
        if (happening.endsWith("new")) {
            r.insert();
            r["ENVIADO"].setValue("N");
        } else
            r.edit();
        r["EXPEDIENTE"].setValue("E9");
    }
    if (happening == "field")
        r.edit();
    if (happening == "edit changed")
        f.tdb.seed({"update INSTALACION set EXPEDIENTE='OTRO' where ID=2"});

    Recorder controls;
    controls.setDataSource(&f.sInst);
    Recorder cabinets;
    cabinets.setDataSource(&f.sArmarios);
    int opens = 0, countOpens = 0;
    a.afterOpen = [&](RecordSet &) { ++opens; };
    cuenta.afterOpen = [&](RecordSet &) { ++countOpens; };

    if (happening == "open")
        r.open();
    else if (happening == "close")
        r.close();
    else if (happening == "next")
        r.next();
    else if (happening == "prior")
        r.prior();
    else if (happening == "first")
        r.first();
    else if (happening == "last")
        r.last();
    else if (happening == "locate")
        QVERIFY(r.locate("EXPEDIENTE", "E3"));
    else if (happening.startsWith("edit"))
        r.edit();
    else if (happening == "insert")
        r.insert();
    else if (happening.startsWith("post"))
        r.post();
    else if (happening.startsWith("cancel"))
        r.cancel();
    else if (happening == "refresh")
        r.refresh();
    else if (happening == "delete")
        r.remove();
    else if (happening == "field")
        r["POTENCIA"].setValue(3.0);

    QCOMPARE(opens, reopens);
    QCOMPARE(countOpens, reopens);
    // The master's controls hear the happening once (the edit of a row another desk changed
    // first shows the row as it is now), besides the request to write their pending text.
    QList<DataEvent> expected{told};
    if (happening == "edit changed") {
        expected.prepend(DataEvent::RecordChanged);
        QCOMPARE(r["EXPEDIENTE"].asString(), QStringLiteral("OTRO"));
    }
    controls.events.removeAll(DataEvent::UpdateData);
    QCOMPARE(controls.events, expected);
    // The cabinets' controls hear of each reopening once.
    QCOMPARE(cabinets.count(DataEvent::ActiveChanged), reopens);
    QCOMPARE(cabinets.events.size(), reopens);
    if (reopens > 0 && r.active() && !r.isEmpty() && r.state() == State::Browse)
        QCOMPARE(cuenta["COUNT"].asInteger(),
                 f.countInDatabase(QStringLiteral("INSTALACION_ARMARIO where INSTALACION=") +
                                   r["ID"].asString()));
}

// A reference list opened again with parameters it has read whole shows those rows without
// reading them again: a change made meanwhile in the database (which reference lists do not
// have while the program runs) shows that nothing was read. Other parameters, a list not
// read whole and a set that is no reference list read the database.
void TstRecordSet::referenceListKeepsRowsReadWhole() {
    Fixture f;
    f.addGestores(4);
    f.readCommitted();
    RecordSet lista(f.transaction, QStringLiteral("lista"));
    RecordSet viva(f.transaction, QStringLiteral("viva"));
    for (RecordSet *r : {&lista, &viva}) {
        r->selectSql = {"select ID, NOMBRE from GESTORES", "where ID <= :HASTA", "order by ID"};
        r->addField("ID", FieldType::Integer, 0, true);
        r->addField("NOMBRE", FieldType::String, 250);
    }
    lista.setReferenceList(true);
    DataSource fuente(&lista);
    Recorder rec;
    rec.setDataSource(&fuente);
    int opens = 0;
    QStringList scrolls;
    lista.afterOpen = [&](RecordSet &) { ++opens; };
    lista.afterScroll = [&](RecordSet &x) { scrolls << x["NOMBRE"].asString(); };
    const auto abrir = [](RecordSet &r, int hasta, bool entera = true) {
        r.close();
        r.setParam("HASTA", hasta);
        r.open();
        if (entera)
            r.fetchAll();
    };
    const auto nombres = [](RecordSet &r) {
        QStringList n;
        for (int i = 0; i < r.recordCount(); ++i)
            n << r.valueAt(i, r["NOMBRE"]).toString();
        return n;
    };
    abrir(lista, 2);
    abrir(viva, 2);
    f.tdb.seed({"update GESTORES set NOMBRE='CAMBIADO' where ID=1"});
    abrir(lista, 3); // other parameters: read
    QCOMPARE(nombres(lista), QStringList({"CAMBIADO", "G002", "G003"}));
    rec.events.clear();
    opens = 0;
    scrolls.clear();
    abrir(lista, 2); // read whole before: kept
    QCOMPARE(nombres(lista), QStringList({"G001", "G002"}));
    QCOMPARE(lista.recNo(), 0);
    QVERIFY(lista.allFetched());
    // Opened as any open is: told once, its hooks run, it moves and finds as before.
    QCOMPARE(rec.events, QList<DataEvent>({DataEvent::ActiveChanged, DataEvent::ActiveChanged}));
    QCOMPARE(opens, 1);
    QCOMPARE(scrolls, QStringList{"G001"});
    lista.last();
    QCOMPARE(lista["ID"].asInteger(), 2);
    QVERIFY(lista.locate("NOMBRE", "G001"));
    QCOMPARE(lista.recNo(), 0);
    abrir(viva, 2); // no reference list: read
    QCOMPARE(nombres(viva), QStringList({"CAMBIADO", "G002"}));
    // Not read whole: not kept, read again.
    abrir(lista, 4, false);
    QCOMPARE(lista.recordCount(), 1);
    f.tdb.seed({"update GESTORES set NOMBRE='OTRA VEZ' where ID=1"});
    abrir(lista, 4);
    QCOMPARE(nombres(lista), QStringList({"OTRA VEZ", "G002", "G003", "G004"}));
    // Declaring a field forgets the rows kept.
    lista.close();
    lista.addCalculatedField("C", FieldType::Integer);
    abrir(lista, 2);
    QCOMPARE(nombres(lista), QStringList({"OTRA VEZ", "G002"}));
}

namespace {

// Every value of every row of a set, lookups included, read whole; and where it stands.
QList<QVariantList> everyValue(RecordSet &r) {
    r.fetchAll();
    QList<QVariantList> rows;
    for (int i = 0; i < r.recordCount(); ++i) {
        QVariantList row;
        for (int k = 0; k < r.fieldCount(); ++k)
            row << r.valueAt(i, r.fieldAt(k));
        rows << row;
    }
    rows << QVariantList{r.recNo(), r.recordCount()};
    return rows;
}

// How many statements of this attachment begin with `head`, as the server lists them.
int preparedStatements(Transaction &t, const QString &head) {
    Statement s(t);
    s.prepare("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = current_connection "
              "and MON$SQL_TEXT starting with '" +
              head + "'");
    s.execute();
    return s.value(0).toInt();
}

} // namespace

// Lists opened together hold what each would hold opened on its own: the same rows in the
// same order, every value as read (a text at its column's full length, trailing blanks, a
// byte code page 1252 leaves unassigned, a fixed-length text, a float, a time of day to the
// ten-thousandth of a second, nulls), lookups included; they open as open() opens, and a row
// written back is found by the values read.
void TstRecordSet::openTogetherReadsAsEachAlone() {
    Fixture f;
    const QString largo = QString(249, u'Ñ') + u'z';
    const QString raro = QStringLiteral("Raro \u0081 y con blancos  ");
    f.tdb.seed({gestor(1, QStringLiteral("Ávila")), gestor(2, largo), gestor(3, raro),
                "insert into GESTORES (ID, NOMBRE, EMAIL) values (4, null, 'n@x.es')",
                gestor(5, QStringLiteral("ábaco")),
                "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, GESTOR, POTENCIA, FECHA) values "
                "(1, '0000000001', 'S', 2, 12.75, '2026-12-11 17:45:12.3456')",
                "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO) values (2, '0000000002', 'N')"});
    f.seeNewData();
    RecordSet &inst = *f.inst, &gestores = *f.gestores, &tipos = *f.tipos, &armarios = *f.armarios;
    Recorder controls;
    controls.setDataSource(&f.sGestores);
    QStringList hooks;
    for (RecordSet *r : {&inst, &gestores, &tipos}) {
        r->afterOpen = [&hooks](RecordSet &x) { hooks << "afterOpen " + x.name(); };
        r->afterScroll = [&hooks](RecordSet &x) {
            hooks << "afterScroll " + x.name() + " " + QString::number(x.recNo());
        };
    }

    // The installations first: binding their lookup opens the managers, from the rows read
    // for them. The cabinets follow a master, and the cabinet types declare no fields: each
    // reads its own select.
    RecordSet::openTogether({&inst, &armarios, &tipos, &gestores});
    const QStringList expected = {
        "afterOpen " + gestores.name(), "afterScroll " + gestores.name() + " 0",
        "afterOpen " + inst.name(),     "afterScroll " + inst.name() + " 0",
        "afterOpen " + tipos.name(),    "afterScroll " + tipos.name() + " 0"};
    QCOMPARE(hooks, expected);
    QCOMPARE(controls.events, QList<DataEvent>{DataEvent::ActiveChanged});
    QVERIFY(armarios.active());
    // One statement read the others: their own selects were never prepared.
    QCOMPARE(preparedStatements(f.transaction, "select ID, EXPEDIENTE"), 0);
    QCOMPARE(preparedStatements(f.transaction, "select * from GESTORES"), 0);
    QCOMPARE(preparedStatements(f.transaction, "select * from TIPO_ARMARIO"), 1);
    QCOMPARE(preparedStatements(f.transaction, "select * from INSTALACION_ARMARIO"), 1);

    QCOMPARE(gestores.recordCount(), 5);
    QCOMPARE(gestores["NOMBRE"].asString(), QString()); // null sorts first
    QCOMPARE(inst["Ngestor"].asString(), largo);
    QCOMPARE(inst["FECHA"].asDateTime().time(), QTime(17, 45, 12, 345));
    QList<QList<QVariantList>> together;
    for (RecordSet *r : {&inst, &tipos, &gestores})
        together << everyValue(*r);
    for (RecordSet *r : {&inst, &tipos, &gestores})
        r->close();
    for (RecordSet *r : {&gestores, &inst, &tipos})
        r->open();
    QList<QList<QVariantList>> alone;
    for (RecordSet *r : {&inst, &tipos, &gestores})
        alone << everyValue(*r);
    QCOMPARE(together, alone);

    // Written back from rows read together: each write finds its row by the values read.
    for (RecordSet *r : {&inst, &tipos, &gestores})
        r->close();
    RecordSet::openTogether({&tipos, &gestores, &inst});
    QVERIFY(gestores.locate("ID", 3));
    gestores.edit();
    gestores["NOMBRE"].setValue("RARO NO MÁS");
    gestores.post();
    QVERIFY(gestores.locate("ID", 2));
    gestores.edit();
    gestores["NOMBRE"].setValue("CORTO");
    gestores.post();
    inst.edit();
    inst["ENVIADO"].setValue("N");
    inst["FECHA"].setValue(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    inst["POTENCIA"].setValue(13.0);
    inst.post();
    f.transaction.commitRetaining();
    auto desk = f.tdb.attach();
    QCOMPARE(desk->scalar("select NOMBRE from GESTORES where ID=3").toString(), "RARO NO MÁS");
    QCOMPARE(desk->scalar("select NOMBRE from GESTORES where ID=2").toString(), "CORTO");
    QCOMPARE(desk->scalar("select ENVIADO from INSTALACION where ID=1").toString(), "N");
    QCOMPARE(desk->scalar("select POTENCIA from INSTALACION where ID=1").toDouble(), 13.0);
}

// When the one statement cannot read them, each set reads its own select, and a set whose
// select is at fault raises its own error at its turn: the sets before it are open, those
// after it are not.
void TstRecordSet::openTogetherFallsBackToEachAlone_data() {
    QTest::addColumn<QString>("field"); // the list's second field, as declared
    QTest::addColumn<int>("size");      // and its size
    QTest::addColumn<QString>("error"); // the error openTogether raises; none when empty
    QTest::addColumn<QString>("name");  // the name the list shows for manager 1
    QTest::newRow("a value longer than its field declares")
        << "NOMBRE" << 5 << QString() << "GESTOR CON UN NOMBRE LARGO";
    QTest::newRow("a field the select does not have")
        << "APELLIDO" << 25 << "lista: No se encuentra el campo 'APELLIDO'" << QString();
}

void TstRecordSet::openTogetherFallsBackToEachAlone() {
    QFETCH(QString, field);
    QFETCH(int, size);
    QFETCH(QString, error);
    QFETCH(QString, name);
    Fixture f;
    f.tdb.seed({gestor(1, "GESTOR CON UN NOMBRE LARGO")});
    f.addInstalaciones(2);
    // Three small lists, so that no wider text of another widens the one statement's column.
    RecordSet codigos(f.transaction, QStringLiteral("codigos"));
    codigos.selectSql = {"select ID, CODIGO from TIPO_ARMARIO", "order by ID"};
    codigos.addField("ID", FieldType::Integer, 0, true);
    codigos.addField("CODIGO", FieldType::String, 3);
    RecordSet lista(f.transaction, QStringLiteral("lista"));
    lista.selectSql = {"select * from GESTORES", "order by ID"};
    lista.addField("ID", FieldType::Integer, 0, true);
    lista.addField(field, FieldType::String, size);
    RecordSet claves(f.transaction, QStringLiteral("claves"));
    claves.selectSql = {"select ID from INSTALACION", "order by ID"};
    claves.addField("ID", FieldType::Integer, 0, true);
    try {
        RecordSet::openTogether({&codigos, &lista, &claves});
        QVERIFY2(error.isEmpty(), "no error raised");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), error);
    }
    QVERIFY(codigos.active());
    QCOMPARE(codigos.recordCount(), 1);
    QCOMPARE(codigos["CODIGO"].asString(), "MOD");
    QCOMPARE(lista.active(), error.isEmpty());
    QCOMPARE(claves.active(), error.isEmpty());
    if (error.isEmpty()) {
        // Each read its own select, and shows the whole value, as it would alone.
        QCOMPARE(preparedStatements(f.transaction, "select * from GESTORES"), 1);
        QCOMPARE(lista["NOMBRE"].asString(), name);
        claves.fetchAll();
        QCOMPARE(claves.recordCount(), 2);
    }
}

// A master narrowed to one row and opened whole again on it (Linked::KeepSame): a linked set
// that holds the rows it read for that row keeps them, put on its first row and told as a
// read would tell it. It reads again when the master lands elsewhere, when it has written a
// row since (a read would place that row by the select's order), and by default. Another
// desk's change is seen at the master's refresh and next edit, as anywhere else.
void TstRecordSet::linkedSetKeepsRowsWhenMasterComesBack_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("back");         // the key the master opens on again
    QTest::addColumn<bool>("keepSame");    // Linked::KeepSame or the default
    QTest::addColumn<QList<int>>("shown"); // the cabinets' columns after the master is back
    QTest::newRow("kept") << QString() << 2 << true << QList<int>{1, 2};
    QTest::newRow("read again by default") << QString() << 2 << false << QList<int>{1, 5};
    QTest::newRow("the row is gone: on the first") << "delete" << 2 << true << QList<int>{1, 2};
    QTest::newRow("a cabinet written since") << "insert" << 2 << true << QList<int>{0, 1, 5};
}

void TstRecordSet::linkedSetKeepsRowsWhenMasterComesBack() {
    QFETCH(QString, meanwhile);
    QFETCH(int, back);
    QFETCH(bool, keepSame);
    QFETCH(QList<int>, shown);
    Fixture f;
    f.addInstalaciones(3, 2);
    f.readCommitted();
    RecordSet &r = *f.inst;
    RecordSet &a = *f.armarios;
    r.setKeyOrder("ID", 1);
    r.openOn(back);
    a.open();
    const QStringList whole = r.selectSql;
    r.close();
    r.selectSql[1] = "where id=" + QString::number(back);
    r.open();
    a.fetchAll();
    a.last();
    if (meanwhile == "delete") {
        // Installation 2 goes: on its return the list is on installation 1, whose cabinets
        // are columns 1 and 2 as well: read for it, they are its own.
        f.tdb.seed({"delete from INSTALACION_ARMARIO where INSTALACION=2",
                    "delete from INSTALACION where ID=2"});
    }
    if (meanwhile == "insert") {
        a.append();
        a["N_COLUMNAS"].setValue(0);
        a.post();
    }
    // Another desk changes a cabinet of installation 2.
    f.tdb.seed({"update INSTALACION_ARMARIO set N_COLUMNAS=5 where ID=202"});

    Recorder cabinets;
    cabinets.setDataSource(&f.sArmarios);
    int opens = 0, scrolls = 0;
    a.afterOpen = [&](RecordSet &) { ++opens; };
    a.afterScroll = [&](RecordSet &) { ++scrolls; };
    r.close();
    r.selectSql = whole;
    r.openOn(back, keepSame ? RecordSet::Linked::KeepSame : RecordSet::Linked::ReadAgain);
    const auto columns = [&a] {
        QList<int> c;
        a.fetchAll();
        for (int i = 0; i < a.recordCount(); ++i)
            c << a.valueAt(i, a["N_COLUMNAS"]).toInt();
        return c;
    };
    QCOMPARE(r["ID"].asInteger(), meanwhile == "delete" ? 1 : back);
    QCOMPARE(a.recNo(), 0);
    QCOMPARE(a["INSTALACION"].asInteger(), r["ID"].asInteger());
    QCOMPARE(cabinets.events, QList<DataEvent>{DataEvent::ActiveChanged});
    QCOMPARE(opens, 1);
    QCOMPARE(scrolls, 1);
    QCOMPARE(columns(), shown);
    if (meanwhile.isEmpty()) {
        // The other desk's change at the master's refresh, at its next edit and at its save.
        r.refresh();
        QCOMPARE(columns(), (QList<int>{1, 5}));
        f.tdb.seed({"update INSTALACION_ARMARIO set N_COLUMNAS=6 where ID=202"});
        r.edit();
        QCOMPARE(columns(), (QList<int>{1, 6}));
        r["EXPEDIENTE"].setValue("E22");
        f.tdb.seed({"update INSTALACION_ARMARIO set N_COLUMNAS=7 where ID=202"});
        r.post();
        QCOMPARE(columns(), (QList<int>{1, 7}));
    }
}

// A set ordered by its key moves to its last row reading the last few rows only; it behaves
// as if it had read every row: row numbers, record count, moves back into the rows not read,
// a search, a new record, and the rows another desk added or deleted meanwhile.
void TstRecordSet::lastReadsOnlyTheLastRows_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QList<int>>("ids");    // every ID the set shows once read in order
    QTest::addColumn<QList<int>>("before"); // the same, when the cursor read ahead of the change
    QList<int> all;
    for (int i = 1; i <= 20; ++i)
        all << i;
    QList<int> without10 = all;
    without10.removeAll(10);
    QTest::newRow("nothing") << "" << all << all;
    QTest::newRow("another desk adds a row") << "insert" << (QList<int>(all) << 21) << all;
    QTest::newRow("another desk deletes a row not read") << "delete" << without10 << all;
}

void TstRecordSet::lastReadsOnlyTheLastRows() {
    QFETCH(QString, meanwhile);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, before);
    Fixture f;
    f.addInstalaciones(20);
    f.readCommitted();
    RecordSet &r = *f.inst;
    r.setKeyOrder("ID", 3);
    QStringList scrolls;
    r.afterScroll = [&](RecordSet &x) { scrolls << x["ID"].asString(); };
    r.open();
    r.last();
    QCOMPARE(r["ID"].asInteger(), 20);
    QCOMPARE(r.recNo(), 19);
    QCOMPARE(r.recordCount(), 20);
    QVERIFY(r.eof());
    QVERIFY(!r.allFetched()); // the rows between were not read
    QCOMPARE(scrolls, QStringList({"1", "20"}));
    if (meanwhile == "insert")
        f.tdb.seed({"insert into INSTALACION (ID, EXPEDIENTE, ENVIADO) values (21, 'E21', 'N')"});
    else if (meanwhile == "delete")
        f.tdb.seed({"delete from INSTALACION where ID=10"});
    r.prior();
    r.prior();
    QCOMPARE(r["ID"].asInteger(), 18);
    QCOMPARE(r.recNo(), 17);
    r.prior(); // into the rows not read: they are read, in order
    QCOMPARE(r["ID"].asInteger(), 17);
    r.fetchAll();
    // A server's client may have read the rows ahead, before the other desk's change; read
    // again, the set shows it.
    QList<int> shown;
    for (int i = 0; i < r.recordCount(); ++i)
        shown << r.valueAt(i, r["ID"]).toInt();
    QVERIFY2(shown == ids || shown == before, qPrintable(QString::number(shown.size())));
    QCOMPARE(r.recNo(), shown.indexOf(17));
    r.close();
    r.open();
    r.fetchAll();
    QCOMPARE(r.recordCount(), ids.size());
    QVERIFY(r.locate("ID", 17));
    QCOMPARE(r["ID"].asInteger(), 17);
    QVERIFY(r.locate("ID", 5));
    QCOMPARE(r.recNo(), 4);
    r.last();
    QCOMPARE(r["ID"].asInteger(), ids.last());
    // A new record on the last row read from the end: the rows before it are read first.
    r.close();
    r.open();
    r.last();
    QVERIFY(!r.allFetched());
    r.insert();
    QCOMPARE(r.recNo(), ids.size() - 1);
    QCOMPARE(r.recordCount(), ids.size() + 1);
    r.cancel();
    QCOMPARE(r["ID"].asInteger(), ids.last());
    QCOMPARE(r.recordCount(), ids.size());
    QCOMPARE(r.valueAt(9, r["ID"]).toInt(), ids[9]);
    // Opened on its last row and then to the first, the first is read: the hook and the
    // controls see it.
    r.close();
    r.openLast();
    scrolls.clear();
    r.first();
    QCOMPARE(r.recNo(), 0);
    QCOMPARE(r["ID"].asInteger(), ids.first());
    QCOMPARE(scrolls, QStringList{QString::number(ids.first())});
    QVERIFY(r.bof());
    // Forward from the first row, the rows are read as the moves reach them.
    r.close();
    r.open();
    r.last();
    r.first();
    r.next();
    r.next();
    QCOMPARE(r["ID"].asInteger(), 3);
    QCOMPARE(r.recNo(), 2);
    QVERIFY(!r.allFetched());
    QCOMPARE(r.recordCount(), ids.size());
    // Deleting the rows read from the end makes the last row one not read before.
    r.close();
    r.open();
    r.last();
    for (int i = 1; i <= 3; ++i) {
        r.remove();
        QCOMPARE(r.recordCount(), ids.size() - i);
        QCOMPARE(r["ID"].asInteger(), ids[ids.size() - 1 - i]);
        QVERIFY(r.eof() || r.recNo() == r.recordCount() - 1);
    }
    r.fetchAll(); // the rows deleted here do not come back
    QCOMPARE(r.recordCount(), ids.size() - 3);
}

// A set ordered by its key opens on its last row, or on one key, or locates a key not read
// yet, reading the rows from the end that reach it when they are fewer than those before it:
// it ends as open() and last() or locate() would, with one after-scroll, there, and the rows
// it did not read come in order when a move reaches them.
void TstRecordSet::openOnOneRowReadsFromTheEnd_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("how"); // openLast, openOn, or locate after open() or openLast()
    QTest::addColumn<int>("key");     // the key asked for; 0 for openLast
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("id"); // the row it ends on
    QTest::addColumn<bool>("readWhole");
    QTest::addColumn<int>("count"); // rows read, or known from the end
    QTest::addColumn<QStringList>("scrolls");
    QTest::addColumn<QString>("where"); // for the select, counted by its key alone
    QTest::newRow("last") << 20 << "openLast" << 0 << true << 20 << false << 20 << QStringList{"20"}
                          << QString();
    QTest::newRow("last of a set under one tail")
        << 3 << "openLast" << 0 << true << 3 << true << 3 << QStringList{"3"} << QString();
    QTest::newRow("last of an empty set")
        << 0 << "openLast" << 0 << true << 0 << true << 0 << QStringList{"-"} << QString();
    QTest::newRow("on a key near the end")
        << 20 << "openOn" << 17 << true << 17 << false << 20 << QStringList{"17"} << QString();
    QTest::newRow("on a key near the start: read on to it")
        << 20 << "openOn" << 4 << true << 4 << false << 4 << QStringList{"4"} << QString();
    QTest::newRow("on a key not there: the first row")
        << 20 << "openOn" << 99 << false << 1 << false << 20 << QStringList{"1"} << QString();
    QTest::newRow("on a key another desk added")
        << 20 << "openOn" << 21 << true << 21 << false << 21 << QStringList{"21"} << QString();
    QTest::newRow("locate a key near the end")
        << 20 << "locate" << 18 << true << 18 << false << 20 << QStringList{"1", "18"} << QString();
    QTest::newRow("locate a key not there: where it was")
        << 20 << "locate" << 99 << false << 1 << false << 20 << QStringList{"1", "1"} << QString();
    QTest::newRow("from the last, locate a key not read, near the end")
        << 20 << "openLast, locate" << 15 << true << 15 << false << 20 << QStringList{"20", "15"}
        << QString();
    QTest::newRow("from the last, locate a key not read, near the start")
        << 20 << "openLast, locate" << 3 << true << 3 << false << 20 << QStringList{"20", "3"}
        << QString();
    QTest::newRow("last, the select's where ending in an or")
        << 20 << "openLast" << 0 << true << 20 << false << 20 << QStringList{"20"}
        << "where ID > 100 or ID <= 20";
}

void TstRecordSet::openOnOneRowReadsFromTheEnd() {
    QFETCH(int, rows);
    QFETCH(QString, how);
    QFETCH(int, key);
    QFETCH(bool, found);
    QFETCH(int, id);
    QFETCH(bool, readWhole);
    QFETCH(int, count);
    QFETCH(QStringList, scrolls);
    QFETCH(QString, where);
    Fixture f;
    f.addInstalaciones(rows, 1);
    RecordSet &r = *f.inst;
    if (where.isEmpty()) {
        r.setKeyOrder("ID", 4);
    } else {
        r.selectSql[1] = where;
        r.setKeyOrder("ID", 4, "select ID from INSTALACION");
    }
    if (key == 21) { // another desk's row, seen by the next read
        f.tdb.seed({"insert into INSTALACION (ID, EXPEDIENTE, ENVIADO) values (21, 'E21', 'N')",
                    armario(2101, 21, 1)});
        f.seeNewData();
        ++rows;
    }
    f.logHooks(r);
    Recorder rec;
    rec.setDataSource(&f.sInst);
    f.armarios->open();
    if (how == "openLast") {
        r.openLast();
    } else if (how == "openOn") {
        QCOMPARE(r.openOn(key), found);
    } else {
        if (how == "locate")
            r.open();
        else
            r.openLast();
        QCOMPARE(r.locate("ID", key), found);
    }
    QStringList seen;
    for (const QString &l : f.log)
        if (l.startsWith("afterScroll:"))
            seen << l.mid(12);
    QCOMPARE(seen, scrolls);
    QCOMPARE(f.log.count("afterOpen"), 1);
    QCOMPARE(r.recordCount(), count);
    QCOMPARE(r.allFetched(), readWhole);
    if (rows == 0) {
        QVERIFY(r.isEmpty());
        QVERIFY(r.eof() && r.bof());
        return;
    }
    QCOMPARE(r["ID"].asInteger(), id);
    QCOMPARE(r.recNo(), id - 1);
    QCOMPARE(r.eof(), how == "openLast");
    // The linked set heard of the row once, and follows it.
    QCOMPARE(f.armarios->field("INSTALACION").asInteger(), id);
    QCOMPARE(rec.count(DataEvent::ActiveChanged), 1);
    // Back to the first row, one move at a time, through the rows not read.
    for (int expected = id - 1; expected >= 1; --expected) {
        r.prior();
        QCOMPARE(r["ID"].asInteger(), expected);
        QCOMPARE(r.recNo(), expected - 1);
        QCOMPARE(f.armarios->field("INSTALACION").asInteger(), expected);
    }
    QCOMPARE(r.bof(), id == 1);
    r.prior();
    QVERIFY(r.bof());
    // And forward to the last.
    for (int expected = 2; expected <= rows; ++expected) {
        r.next();
        QCOMPARE(r["ID"].asInteger(), expected);
    }
    r.next();
    QVERIFY(r.eof());
    QCOMPARE(r.recordCount(), rows);
}

// A key not there, sought once the last rows were read from the end: the rows between are
// read, the cursor runs past the rows it finds already here, and the set stays where it was.
void TstRecordSet::locateAKeyNotThereAfterRowsReadFromTheEnd() {
    Fixture f;
    f.addInstalaciones(20);
    f.tdb.seed({"delete from INSTALACION where ID=10"});
    f.seeNewData();
    RecordSet &r = *f.inst;
    r.setKeyOrder("ID", 4);
    r.openLast();
    QVERIFY(!r.allFetched());
    QVERIFY(!r.locate("ID", 10));
    QCOMPARE(r["ID"].asInteger(), 20);
    QCOMPARE(r.recordCount(), 19);
    QVERIFY(r.allFetched());
    QVERIFY(r.locate("ID", 11));
    QCOMPARE(r.recNo(), 9);
    QVERIFY(r.locate("ID", 9));
    QCOMPARE(r.recNo(), 8);
}

// Next on the last row and Prior on the first do not move, and run no after-scroll hook.
void TstRecordSet::moveThatDoesNotMoveRunsNoHook() {
    Fixture f;
    RecordSet &r = f.openInstalaciones(2);
    f.logHooks(r);
    f.log.clear();
    r.prior();
    QCOMPARE(f.log, QStringList());
    r.next();
    QCOMPARE(f.log, QStringList{"afterScroll:2"});
    f.log.clear();
    r.next();
    QCOMPARE(f.log, QStringList());
    QVERIFY(r.eof());
    QCOMPARE(r["ID"].asInteger(), 2);
}

// While a list is inserting, its new row reads as nulls from everywhere: a lookup into the
// list, a grid reading rows by number.
void TstRecordSet::newRecordReadsAsNullsElsewhere() {
    Fixture f;
    f.addGestores(2);
    f.addInstalaciones(1);
    auto b = f.tdb.attach();
    b->exec("update INSTALACION set GESTOR=2");
    b->transaction->commit();
    f.seeNewData();
    RecordSet &g = *f.gestores;
    RecordSet &r = *f.inst;
    g.open();
    g.fetchAll();
    r.open();
    g.insert(); // before the first row
    QCOMPARE(g.recNo(), 0);
    QCOMPARE(g.recordCount(), 3);
    QVERIFY(g.valueAt(1, g["NOMBRE"]).isValid());
    QCOMPARE(r["Ngestor"].asString(), QStringLiteral("G002"));
    r.edit();
    r["GESTOR"].setValue(1000000); // no such manager
    QVERIFY(r["Ngestor"].isNull());
    r.cancel();
    g.cancel();
    QCOMPARE(g.recordCount(), 2);
}

void TstRecordSet::hasNextRowReadsAhead() {
    Fixture f;
    QVERIFY(!f.gestores->hasNextRow()); // closed
    f.addGestores(3);
    RecordSet &g = *f.gestores;
    g.open();
    QCOMPARE(g.recordCount(), 1);
    QVERIFY(g.hasNextRow());
    QCOMPARE(g.recordCount(), 2);
    g.next();
    g.next();
    QVERIFY(!g.allFetched());
    QVERIFY(!g.hasNextRow());
    QVERIFY(g.allFetched());
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G003"));
}

// Read one way, the set lets the rows well behind its current one go; row numbers stay those
// of the select, and going back reads it again.
void TstRecordSet::unidirectionalLetsEarlierRowsGo() {
    Fixture f;
    f.addGestores(200);
    RecordSet &g = *f.gestores;
    const Field &nombre = g["NOMBRE"];
    auto nombreEn = [&](int fila) { return g.valueAt(fila, nombre).toString(); };
    g.setUnidirectional(true);
    g.open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, g.setUnidirectional(false));
    for (int i = 0; i < 100; ++i)
        g.next();
    QCOMPARE(g.recNo(), 100);
    QCOMPARE(g.recordCount(), 101);
    QCOMPARE(nombre.asString(), QStringLiteral("G101"));
    for (int letGo : {0, 1, 30})
        QVERIFY2(g.valueAt(letGo, nombre).isNull(), qPrintable(QString::number(letGo)));
    QVERIFY(!g.bof());

    // Rows read ahead stay until the set has moved well past them.
    QVERIFY(g.fetchMore(5));
    QCOMPARE(g.recordCount(), 106);
    QCOMPARE(nombreEn(105), QStringLiteral("G106"));
    g.moveTo(104);
    QCOMPARE(nombre.asString(), QStringLiteral("G105"));
    QCOMPARE(nombreEn(105), QStringLiteral("G106"));

    // Back to a row let go: the select is read again.
    g.moveTo(3);
    QCOMPARE(g.recNo(), 3);
    QCOMPARE(nombre.asString(), QStringLiteral("G004"));
    g.first();
    QVERIFY(g.bof());
    QCOMPARE(g.recNo(), 0);
    QCOMPARE(nombre.asString(), QStringLiteral("G001"));

    g.last();
    QVERIFY(g.eof());
    QCOMPARE(g.recNo(), 199);
    QCOMPARE(g.recordCount(), 200);
    QCOMPARE(nombre.asString(), QStringLiteral("G200"));
    QVERIFY(g.valueAt(100, nombre).isNull());

    // Such a set is read, never edited.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, g.edit());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, g.insert());
    QCOMPARE(g.state(), State::Browse);
}

void TstRecordSet::controlsPushPendingTextBeforePost() {
    Fixture f;
    f.addGestores(1);
    RecordSet &g = *f.gestores;
    Recorder control;
    control.setDataSource(&f.sGestores);
    control.onUpdateData = [&] {
        if (g.editing())
            g["TELEFONO"].setText("912345678");
    };
    g.open();
    g.edit();
    g.post();
    f.transaction.commitRetaining();
    auto a = f.tdb.attach();
    QCOMPARE(a->scalar("select TELEFONO from GESTORES").toString(), QStringLiteral("912345678"));
    // Moving away settles the record the same way: typed text counts as a change.
    control.onUpdateData = [&] {
        if (g.editing())
            g["TELEFONO"].setText("600000000");
    };
    g.edit();
    g.next();
    QCOMPARE(g.state(), State::Browse);
    QCOMPARE(g["TELEFONO"].asString(), QStringLiteral("600000000"));
}

void TstRecordSet::refreshRereadsRow() {
    Fixture f;
    RecordSet &g = f.openGestores(2);
    Statement st(f.transaction);
    st.prepare("update GESTORES set NOMBRE='DESDE OTRA SENTENCIA' where ID=1");
    st.execute();
    g.refresh();
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("DESDE OTRA SENTENCIA"));
    QCOMPARE(g.recNo(), 0);
}

void TstRecordSet::displayFormats() {
    Fixture f;
    RecordSet &r = f.openInstalaciones(1);
    r.edit();
    r["POTENCIA"].setValue(12345.5);
    r["FECHA"].setValue(QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    QCOMPARE(r["POTENCIA"].displayText(), QStringLiteral("12.345,50"));
    QCOMPARE(r["POTENCIA"].editText(), QStringLiteral("12345,5"));
    QCOMPARE(r["FECHA"].displayText(), QStringLiteral("07/03/2026"));
    // Read back from the database, through the fetch path.
    r.post();
    r.close();
    r.open();
    QCOMPARE(r["FECHA"].value().toDateTime(), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    QCOMPARE(r["POTENCIA"].displayText(), QStringLiteral("12.345,50"));
}

void TstRecordSet::cancelRestoresValues() {
    Fixture f;
    RecordSet &g = f.openGestores(1);
    g.edit();
    g["NOMBRE"].setValue("CAMBIO");
    QCOMPARE(g["NOMBRE"].oldValue().toString(), QStringLiteral("G001"));
    g.cancel();
    QCOMPARE(g["NOMBRE"].asString(), QStringLiteral("G001"));
    QCOMPARE(g.state(), State::Browse);
}

QTEST_GUILESS_MAIN(TstRecordSet)
#include "tst_recordset.moc"
