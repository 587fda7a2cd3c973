/*
 * Opens the test database, starts one transaction and builds four record sets: managers,
 * installations that look up managers, cabinet types, and cabinets that look up types. Each set is
 * bound to its own data source. The seeding helpers write through a separate attachment and commit
 * it, then commit and restart the fixture's transaction so its record sets read the new rows. Form
 * is a window holding a layout and a second line edit that the focus can be moved to.
 */
#include "tests/platform/controls/ControlsFixture.h"

#include "tests/common/TestRecordSets.h"
#include "tests/common/WindowWait.h"

#include <QtTest>

using db::RecordSet;

// Managers are built before installations, and types before cabinets, because each later set is
// handed the earlier one to look its names up from.
ControlsFixture::ControlsFixture() {
    tdb.open(database);
    transaction.start();

    gestores = gestoresSet(transaction);
    sGestores.setDataSet(gestores.get());
    inst = instalacionesSet(transaction, *gestores);
    sInst.setDataSet(inst.get());
    tipos = tiposArmarioSet(transaction);
    sTipos.setDataSet(tipos.get());
    armarios = armariosSet(transaction, *tipos);
    armarios->selectSql = {"select * from INSTALACION_ARMARIO", "order by ID"};
    // Every cabinet inserted through this set starts out belonging to installation 1.
    armarios->onNewRecord = [](RecordSet &r) { r["INSTALACION"].setValue(1); };
    sArmarios.setDataSet(armarios.get());
}

// Released in reverse order of creation, so each set goes before the set it looks up from.
ControlsFixture::~ControlsFixture() {
    armarios.reset();
    tipos.reset();
    inst.reset();
    gestores.reset();
}

// The attachment commits before the fixture's transaction restarts, so the seeded rows are already
// committed when the fixture reads again.
void ControlsFixture::exec(const QStringList &statements) {
    auto a = tdb.attach();
    for (const QString &sql : statements)
        a->exec(sql);
    a->transaction->commit();
    transaction.commit();
    transaction.start();
}

void ControlsFixture::addGestores(const QStringList &names) {
    QStringList sql;
    for (int i = 0; i < names.size(); ++i)
        sql << QStringLiteral(
                   "insert into GESTORES (ID, NOMBRE, EMAIL) values (%1, '%2', 'g%1@x.es')")
                   .arg(i + 1)
                   .arg(names[i]);
    sql << "alter sequence NGESTOR restart with 1000";
    exec(sql);
}

void ControlsFixture::addInstalaciones(int n) {
    QStringList sql;
    for (int i = 1; i <= n; ++i)
        sql << QStringLiteral(
                   "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO) values (%1, 'E%1', 'N')")
                   .arg(i);
    sql << "alter sequence INSTALACION restart with 1000";
    exec(sql);
}

int ControlsFixture::countInDatabase(const QString &table) {
    auto a = tdb.attach();
    return a->scalar("select count(*) from " + table).toInt();
}

// Builds a bar-separated record around the text an error box shows.
QString errorBox(const QString &shownText) {
    return QStringLiteral("Trelmavondis|") + shownText + QStringLiteral("|error");
}

Form::Form() : layout(new QVBoxLayout(&window)), other(new QLineEdit(&window)) {
    layout->addWidget(other);
    window.resize(600, 400);
}

bool Form::show() {
    window.show();
    return activateAndWait(&window);
}

// Clicks 6 px from the left edge at half height, on the indicator rather than on the label.
void clickIndicator(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
