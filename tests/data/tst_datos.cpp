// The data module's rules against a real database, with the main window's fake (the
// environment's Entorno; its rows are seeded by a second attachment before the module connects).

#include "data/UDatos.h"
#include "tests/common/Entorno.h"
#include "tests/common/SeedRows.h"

#include <QtTest>

using db::DatabaseError;
using db::Field;
using db::FieldKind;
using db::RecordSet;
using db::State;

// The module's messages are read from the main window's fake, not shown.
struct EntornoDatos : Entorno {
    // Passes the demo flag and the seed statements on to Entorno, together with kSinCajas. With
    // the defaults the database holds no installation rows, which is the state
    // startupOnEmptyDatabase checks and most tests below start from.
    explicit EntornoDatos(bool demo = false, const QStringList &semilla = {})
        : Entorno(demo, semilla, kSinCajas) {}
};

namespace {

// The exact text raised by edit, and by child inserts, on an installation marked sent. sentLock,
// sentStateMarkedPastTheLock and childInsertRules compare against it word for word.
const QString kBloqueo = "No es posible modificar los registros de una instalacion enviada";

// Builds one INSTALACION insert. extra and values are pasted in unquoted after ENVIADO and after
// the sent flag, so each must begin with a comma. For example, installation(1, "1000000002", "N",
// ", INSTALADOR", ", 3") gives "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, INSTALADOR)
// values (1, '1000000002', 'N', 3)". Only the expedient and the flag are quoted.
QString installation(int id, const QString &exp, const QString &enviado = "N",
                     const QString &extra = {}, const QString &values = {}) {
    // .arg(id) fills %1 first. The four-string arg then fills %2 to %5 in a single pass, so a
    // percent sign inside a value is not substituted a second time.
    return QStringLiteral(
               "insert into INSTALACION (ID, EXPEDIENTE, ENVIADO%4) values (%1, '%2', '%3'%5)")
        .arg(id)
        .arg(exp, enviado, extra, values);
}

} // namespace

// Each slot builds its own EntornoDatos from its own seed statements, so no test depends on rows
// another test left behind. Each slot whose name ends in _data feeds rows to the slot of the same
// name without that suffix.
class TstDatos : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test and sets the default locale to Spanish. Text conversions, such
    // as branchTextEntry's "2,5" row, then run under that locale whatever the machine's own locale
    // is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void startupOpensNewestInstallation();
    void startupOnEmptyDatabase();
    void startupListsHoldWhatTheirSelectsRead();
    void connectionFailureMessage();
    void checkDigit_data();
    void checkDigit();
    void newRecordDefaults_data();
    void newRecordDefaults();
    void emptyExpedientIsRefused();
    void duplicateExpedient();
    void otherPostErrorsAreReworded();
    void sentLock();
    void sentStateMarkedPastTheLock();
    void attachAndDeleteAll();
    void childInsertRules_data();
    void childInsertRules();
    void childInsertPostsPendingInstallation();
    void cabinetCircuits_data();
    void cabinetCircuits();
    void cabinetColumnNumbers();
    void branchTextEntry_data();
    void branchTextEntry();
    void installerRules_data();
    void installerRules();
    void locationCascade();
    void afterScrollShowsEachDossiersLocation();
    void commitPointsAreDurable();
    void twoDesks();
    void guardarPendientesStopsBeforeCommit();
    void shutdownPostsPendingEditsInOrder();
    void copyInstallation();
    void versionQuery();
};

// With the demo rows loaded, start-up must leave the transaction active, the installation set
// browsing its newest row, the three child sets open and the province list read to the end.
void TstDatos::startupOpensNewestInstallation() {
    EntornoDatos f(true);
    TDatos &d = f.d();
    QVERIFY(d.IBTrans().active());
    QCOMPARE(d.DSinstalacion().state(), State::Browse);
    // The expected ID comes from max(ID) in the database itself, so the check holds whatever IDs
    // the demo script assigns.
    QCOMPARE(d.DSinstalacion()["ID"].asInteger(),
             f.visto("select max(ID) from INSTALACION").toInt());
    QVERIFY(d.DSarmarios().active() && d.DSderivaciones().active() && d.DSadjuntos().active());
    QVERIFY(d.Qprovincias().allFetched());
    // Non-empty province and municipality names for the opening row show that the names were
    // resolved during start-up, before any scroll.
    QVERIFY(d.DSinstalacion()["Nprovincia"].asString().size() > 0);
    QVERIFY(d.DSinstalacion()["Nmunicipio"].asString().size() > 0);
    // The connection parameters must be exactly the character set and the user name, in this
    // order. Because the comparison covers the whole list, any further entry, such as the
    // password, would fail it.
    QCOMPARE(d.IBDB().params, (QStringList{"lc_ctype=WIN1252", "user_name=" + f.tdb.user()}));
}

// Start-up reads the lists with one statement: each holds what its own select reads, every
// field it declares in every row, in the select's order, texts at their full length too.
void TstDatos::startupListsHoldWhatTheirSelectsRead() {
    // The text is 250 characters long, all but the last of them non-ASCII. A list that cut or
    // mis-converted long accented texts would then differ from the reference read below.
    const QString largo = QString(249, u'Á') + u'z';
    // Seeds one centralization row, one TIPO_NUM_CGPO row with a 25-digit code and one installer.
    // Each of them carries texts at full length.
    EntornoDatos f(true,
                   {"insert into CENTRALIZACION (ID, DESCRIPCION) values (99, '" + largo + "')",
                    "insert into TIPO_NUM_CGPO (ID, CODIGO, DESCRIPCION) values (99, '" +
                        QString(25, u'9') + "', 'ábaco')",
                    instalador(99, largo)});
    TDatos &d = f.d();
    // These are the record sets read at start-up. Each one must already be active after
    // connecting.
    for (RecordSet *lista :
         {&d.Qacometida(),     &d.Qtiposum(),        &d.DSinstalador(),       &d.Qcable(),
          &d.Qtipocaja(),      &d.QintensidadBase(), &d.Qintensidadfusible(), &d.Qtipotension(),
          &d.Qubicacion(),     &d.Qnaturaleza(),     &d.Qsituacionportal(),   &d.Qcentralizacion(),
          &d.Qlocalizacion(),  &d.DSgestores(),      &d.Qprovincias(),        &d.QtipoBis(),
          &d.Qcgp(),           &d.Qtipoarmario(),    &d.Qdisposicion(),       &d.QdispocionDI(),
          &d.Qtipoderivacion()}) {
        QVERIFY2(lista->active(), qPrintable(lista->name()));
        // The reference set is new, lives on the same transaction, uses the same select text and
        // is opened on its own. Matching its rows field by field checks that the shared start-up
        // read gave each list its own rows.
        RecordSet sola(d.IBTrans(), QStringLiteral("sola"));
        sola.selectSql = lista->selectSql;
        sola.open();
        // Both sets are fetched to the end before counting. That way recordCount compares complete
        // results rather than whatever each set had read so far.
        sola.fetchAll();
        lista->fetchAll();
        QCOMPARE(lista->recordCount(), sola.recordCount());
        // Each list must have at least one row. Otherwise the field loop below would compare
        // nothing and pass.
        QVERIFY2(sola.recordCount() > 0, qPrintable(lista->name()));
        for (int k = 0; k < lista->fieldCount(); ++k) {
            const Field &campo = lista->fieldAt(k);
            // Only data fields are compared, because fields of other kinds are not among the
            // columns the select reads.
            if (campo.kind() != FieldKind::Data)
                continue;
            for (int i = 0; i < sola.recordCount(); ++i)
                QCOMPARE(lista->valueAt(i, campo), sola.valueAt(i, sola[campo.name()]));
        }
    }
    // Locates the seeded row 99 and checks that its 250-character text came back whole.
    QVERIFY(d.Qcentralizacion().locate("ID", 99));
    QCOMPARE(d.Qcentralizacion()["DESCRIPCION"].asString(), largo);
    QVERIFY(d.DSinstalador().locate("ID", 99));
    QCOMPARE(d.DSinstalador()["NOMBRE"].asString(), largo);
}

// Connecting to a database with no installations must still succeed, leaving an empty installation
// set and an empty municipality list.
void TstDatos::startupOnEmptyDatabase() {
    EntornoDatos f;
    TDatos &d = f.d();
    QVERIFY(d.DSinstalacion().isEmpty());
    // After-scroll ran for the move to the last record even with no record.
    QCOMPARE(f.principal->tomar("enviado:"), QStringList{"N"});
    QVERIFY(d.Qmunicipios().isEmpty());
}

// The comparison is exact, so the "\n\r" pairs in the expected text must stay in this order.
void TstDatos::connectionFailureMessage() {
    QCOMPARE(
        TDatos::MensajeFalloConexion("C:\\datos\\x.fdb"),
        QStringLiteral(
            "No se ha podido realizar la conexión con la\n\rbase de datos: C:\\datos\\x.fdb.\n\r"
            "Compruebe que la ruta, el usuario y la clave sean correctas"));
    // This module has no fake window. A path inside a folder that does not exist must raise
    // DatabaseError and leave both the transaction and the installation set inactive.
    TDatos d;
    try {
        // The login callback accepts, so only the path can make this call fail.
        d.Conectar(QDir::temp().filePath("no-existe/x.fdb"), "SYSDBA",
                   [](QString &, QString &) { return true; });
        QFAIL("connected to nothing");
    } catch (const DatabaseError &) {
    }
    QVERIFY(!d.IBTrans().active());
    QVERIFY(!d.DSinstalacion().active());
    try {
        // The login callback returns false, and that refusal alone must raise DatabaseError with
        // the cancelled-by-user message.
        d.Conectar("x.fdb", "SYSDBA", [](QString &, QString &) { return false; });
        QFAIL("connected without login");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("Operación cancelada a petición del usuario"));
    }
}

// Rows for ExpedienteValido. A number needs exactly ten characters, all of them digits, with a
// correct last digit. "5000000000" is valid and "5000000001" is not: this is the case the row name
// calls R=10, where the accepted last digit is 0.
void TstDatos::checkDigit_data() {
    QTest::addColumn<QString>("expediente");
    QTest::addColumn<bool>("valido");
    QTest::newRow("1 then zeros then 2") << "1000000002" << true;
    QTest::newRow("5 then nine zeros (R=10)") << "5000000000" << true;
    QTest::newRow("5 then zeros then 1") << "5000000001" << false;
    // Ten zeros pass. Validity therefore rests on the last digit alone, with no rule against an
    // all-zero number.
    QTest::newRow("ten zeros") << "0000000000" << true;
    QTest::newRow("demo number") << "2500123450" << true;
    QTest::newRow("last digit off") << "2500123451" << false;
    // Nine digits, or a letter among the digits, are refused whatever the last digit is.
    QTest::newRow("nine digits") << "100000000" << false;
    QTest::newRow("letters") << "10000000A2" << false;
}

// The same rule is checked twice: through the static function, and through the EXPEDIENTE field of
// a new record, where it runs on assignment.
void TstDatos::checkDigit() {
    QFETCH(QString, expediente);
    QFETCH(bool, valido);
    QCOMPARE(TDatos::ExpedienteValido(expediente), valido);
    EntornoDatos f;
    TDatos &d = f.d();
    d.DSinstalacion().insert();
    const QString msg = errorOf([&] { d.DSinstalacion()["EXPEDIENTE"].setValue(expediente); });
    // Valid numbers must be stored without any message, while invalid ones raise the Spanish "not
    // valid" text.
    QCOMPARE(msg, valido ? QString() : QStringLiteral("El número de expediente no es válido"));
    // A refused number is not kept, and the field stays null.
    QCOMPARE(d.DSinstalacion()["EXPEDIENTE"].isNull(), !valido);
}

// The rows expect the following defaults. With two installers, the new record takes the current
// dossier's installer, or none when the dossier has none or no dossier exists. A manager is filled
// only in the row with a single manager.
void TstDatos::newRecordDefaults_data() {
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<QVariant>("instalador");
    QTest::addColumn<QVariant>("gestor");
    const QString g1 = "insert into GESTORES (ID, NOMBRE) values (7, 'UNO')";
    const QString g2 = "insert into GESTORES (ID, NOMBRE) values (8, 'DOS')";
    // The trailing ", INSTALADOR" and ", 3" store installer 3 on dossier 1.
    QTest::newRow("one installer, one manager")
        << QStringList{instalador(3, "A"), g1,
                       installation(1, "1000000002", "N", ", INSTALADOR", ", 3")}
        << QVariant(3) << QVariant(7);
    QTest::newRow("two installers: the one of the current dossier")
        << QStringList{instalador(3, "A"), instalador(4, "B"), g1, g2,
                       installation(1, "1000000002", "N", ", INSTALADOR", ", 4")}
        << QVariant(4) << QVariant();
    QTest::newRow("two installers, current dossier has none")
        << QStringList{instalador(3, "A"), instalador(4, "B"), installation(1, "1000000002")}
        << QVariant() << QVariant();
    QTest::newRow("two installers, empty table")
        << QStringList{instalador(3, "A"), instalador(4, "B")} << QVariant() << QVariant();
}

void TstDatos::newRecordDefaults() {
    QFETCH(QStringList, seed);
    QFETCH(QVariant, instalador);
    QFETCH(QVariant, gestor);
    EntornoDatos f(false, seed);
    TDatos &d = f.d();
    // The log is cleared so that the focus check below sees only what this insert logged.
    f.principal->registro.clear();
    d.DSinstalacion().insert();
    db::RecordSet &r = d.DSinstalacion();
    QCOMPARE(r["INSTALADOR"].value(), instalador);
    QCOMPARE(r["GESTOR"].value(), gestor);
    // FECHA defaults to today's date at midnight.
    QCOMPARE(r["FECHA"].value().toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(r["ENVIADO"].asString(), QStringLiteral("N"));
    QCOMPARE(r["LINEAGENERAL_NORDEN"].asString(), QStringLiteral("1"));
    QCOMPARE(r["LINEAGENERAL_MATERIAL"].asString(), QStringLiteral("Cobre"));
    // Filling in defaults must not count as a change by the user.
    QVERIFY(!r.modified());
    // The insert must request focus on the DBEdit2 control of the fake window.
    QVERIFY(f.principal->registro.contains("foco:DBEdit2"));
    // Defaults alone are discarded when the user moves away.
    const int before = r.recordCount();
    r.first();
    // A new record holding only defaults is dropped when the cursor leaves it. In the empty-table
    // row, for example, before is 1 during the insert and the count is 0 after first().
    QCOMPARE(r.recordCount(), before - 1);
}

// Posting a new record that has no expedient is refused with the "must have a value" message. The
// record stays in Insert so the user can complete it.
void TstDatos::emptyExpedientIsRefused() {
    EntornoDatos f;
    TDatos &d = f.d();
    d.DSinstalacion().insert();
    // POTENCIA is set so that the record carries a user value besides the defaults.
    d.DSinstalacion()["POTENCIA"].setValue(10.0);
    QCOMPARE(errorOf([&] { d.DSinstalacion().post(); }),
             QStringLiteral("El Expediente debe tener un valor"));
    QCOMPARE(d.DSinstalacion().state(), State::Insert);
}

// A number that is already stored is refused when posting. The message is shown in the fake window
// and db::Abort is raised. The record keeps the number in Insert, and after a new valid number the
// post lands exactly once.
void TstDatos::duplicateExpedient() {
    EntornoDatos f(false, {installation(1, "1000000002")});
    TDatos &d = f.d();
    db::RecordSet &r = d.DSinstalacion();
    r.insert();
    r["EXPEDIENTE"].setValue("1000000002");
    f.principal->registro.clear();
    // Here the refusal arrives as db::Abort, with its text logged as a shown "mensaje:" entry. It
    // is not a message caught by errorOf.
    QVERIFY_THROWS_EXCEPTION(db::Abort, r.post());
    QCOMPARE(f.principal->tomar("mensaje:"),
             QStringList{"ERROR: El número de expediente está duplicado"});
    QCOMPARE(r.state(), State::Insert);
    QCOMPARE(r["EXPEDIENTE"].asString(), QStringLiteral("1000000002"));
    // 5000000000 is one of the valid numbers from checkDigit_data.
    r["EXPEDIENTE"].setValue("5000000000");
    r.post();
    QCOMPARE(f.visto("select count(*) from INSTALACION where EXPEDIENTE='5000000000'").toInt(), 1);
}

// Clearing ENVIADO on a stored row and posting it fails in the database. The error is shown
// reworded as a required-value message that names the column, prefixed with "ERROR: ", and raised
// as db::Abort.
void TstDatos::otherPostErrorsAreReworded() {
    EntornoDatos f(false, {installation(1, "1000000002")});
    TDatos &d = f.d();
    d.DSinstalacion().edit();
    d.DSinstalacion()["ENVIADO"].clear();
    f.principal->registro.clear();
    QVERIFY_THROWS_EXCEPTION(db::Abort, d.DSinstalacion().post());
    QCOMPARE(f.principal->tomar("mensaje:"),
             QStringList{"ERROR: Es necesario que el campo 'ENVIADO' contenga algún valor"});
}

// A sent installation has one row in each child table. Editing any of the four sets, or inserting
// into a child set, raises kBloqueo and leaves the set in Browse. Deleting, however, is allowed.
void TstDatos::sentLock() {
    EntornoDatos f(false, {installation(1, "1000000002", "S"), armario(1, 1, 1), derivacion(1, 1),
                           adjunto(1, 1, "/a")});
    TDatos &d = f.d();
    // The fake window's sent box follows the stored ENVIADO value 'S'.
    QVERIFY(f.principal->enviado);
    for (db::RecordSet *s :
         {&d.DSinstalacion(), &d.DSarmarios(), &d.DSderivaciones(), &d.DSadjuntos()}) {
        QCOMPARE(errorOf([&] { s->edit(); }), kBloqueo);
        QCOMPARE(s->state(), State::Browse);
    }
    // Only child inserts are checked here. A new installation is not a row of the sent one.
    for (db::RecordSet *s : {&d.DSarmarios(), &d.DSderivaciones(), &d.DSadjuntos()})
        QCOMPARE(errorOf([&] { s->insert(); }), kBloqueo);
    // Deleting is not locked.
    for (db::RecordSet *s :
         {&d.DSarmarios(), &d.DSderivaciones(), &d.DSadjuntos(), &d.DSinstalacion()})
        s->remove();
    // The loop above removes the children first and the installation last. After saving, the four
    // tables must hold no rows between them.
    d.GuardarPendientes();
    // The four counts are summed in one select from the one-row RDB$DATABASE, so a single value
    // must come back as zero.
    QCOMPARE(f.visto("select (select count(*) from INSTALACION) + (select count(*) from "
                     "INSTALACION_ARMARIO) + "
                     "(select count(*) from INSTALACION_DERIVACIONES) + (select count(*) from "
                     "INSTALACION_ADJUNTOS) from RDB$DATABASE")
                 .toInt(),
             0);
}

// Marking sent or not sent passes the sent lock for that one post, and the lock is back
// afterwards, also when the post fails.
void TstDatos::sentStateMarkedPastTheLock() {
    // MarcarEnviado writes ENVIADO past the lock and returns the set to Browse. Afterwards an edit
    // of the same sent row raises kBloqueo again.
    EntornoDatos f(false, {installation(1, "1000000002", "S")});
    TDatos &d = f.d();
    d.MarcarEnviado(false);
    QCOMPARE(d.DSinstalacion().state(), State::Browse);
    QCOMPARE(f.visto("select ENVIADO from INSTALACION where ID=1").toString(), QStringLiteral("N"));
    d.MarcarEnviado(true);
    QCOMPARE(f.visto("select ENVIADO from INSTALACION where ID=1").toString(), QStringLiteral("S"));
    QCOMPARE(errorOf([&] { d.DSinstalacion().edit(); }), kBloqueo);

    // A new installation without its number cannot be posted: the lock is back all the same.
    d.DSinstalacion().insert();
    // With an unfinished new record pending, MarcarEnviado raises that record's post error and
    // leaves it in Insert.
    QCOMPARE(errorOf([&] { d.MarcarEnviado(true); }),
             QStringLiteral("El Expediente debe tener un valor"));
    QCOMPARE(d.DSinstalacion().state(), State::Insert);
    d.DSinstalacion().cancel();
    // After cancelling, the stored sent row is locked once more, even though the marking failed.
    QCOMPARE(errorOf([&] { d.DSinstalacion().edit(); }), kBloqueo);
}

// Attaching stores the path; a path longer than the column is refused, nothing stored;
// deleting all leaves none, and the next commit keeps that.
void TstDatos::attachAndDeleteAll() {
    // Attaching inserts into INSTALACION_ADJUNTOS for the current installation, ID 1.
    EntornoDatos f(false, {installation(1, "1000000002")});
    TDatos &d = f.d();
    // Both Unix-style and Windows-style paths are stored as given.
    d.Adjuntar(QStringLiteral("/home/oficina/planos/alzado.pdf"));
    d.Adjuntar(QStringLiteral("C:\\planos\\planta.pdf"));
    QCOMPARE(f.visto("select count(*) from INSTALACION_ADJUNTOS where INSTALACION=1").toInt(), 2);
    // One slash plus 250 letters makes 251 characters, one more than the 250 the message allows.
    const QString larga = QStringLiteral("/") + QString(250, u'a');
    QCOMPARE(errorOf([&] { d.Adjuntar(larga); }),
             QStringLiteral("No se puede adjuntar un archivo cuya ruta tenga más de 250 "
                            "caracteres; la de este archivo tiene 251"));
    // The refused attachment leaves no pending insert behind, only the two earlier rows in Browse.
    QCOMPARE(d.DSadjuntos().state(), State::Browse);
    QCOMPARE(d.DSadjuntos().recordCount(), 2);
    // BorrarAdjuntos empties the set at once, and the database count after GuardarPendientes
    // confirms the deletion.
    d.BorrarAdjuntos();
    QVERIFY(d.DSadjuntos().isEmpty());
    d.GuardarPendientes();
    QCOMPARE(f.visto("select count(*) from INSTALACION_ADJUNTOS").toInt(), 0);
}

// Three cases for inserting into a child set: no installation exists, the sent box is ticked, or
// the insert is allowed.
void TstDatos::childInsertRules_data() {
    QTest::addColumn<bool>("conInstalacion");
    QTest::addColumn<bool>("casillaMarcada");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("no installation")
        << false << false << "Es necesario generar primero una instalación";
    // In this row the lock comes from the window's sent box alone, because the seeded row keeps
    // ENVIADO at its default 'N'.
    QTest::newRow("sent box ticked") << true << true << kBloqueo;
    QTest::newRow("allowed") << true << false << QString();
}

void TstDatos::childInsertRules() {
    QFETCH(bool, conInstalacion);
    QFETCH(bool, casillaMarcada);
    QFETCH(QString, mensaje);
    EntornoDatos f(false,
                   conInstalacion ? QStringList{installation(1, "1000000002")} : QStringList{});
    TDatos &d = f.d();
    // The fake window's sent box is set directly, and this is what drives the lock in the rows
    // above.
    f.principal->enviado = casillaMarcada;
    // Pairs each child set with the editor name it is expected to open. Attachments open no
    // editor.
    struct Caso {
        db::RecordSet *set;
        QString editor;
    };
    for (const Caso &c :
         {Caso{&d.DSarmarios(), "Farmarios"}, Caso{&d.DSderivaciones(), "Fderivaciones"},
          Caso{&d.DSadjuntos(), QString()}}) {
        f.principal->registro.clear();
        QCOMPARE(errorOf([&] { c.set->insert(); }), mensaje);
        if (mensaje.isEmpty()) {
            QCOMPARE(c.set->state(), State::Insert);
            // The new child takes the current installation's ID 1 as its INSTALACION value.
            QCOMPARE(c.set->field("INSTALACION").value(), QVariant(1));
            QCOMPARE(f.principal->tomar("editor:"),
                     c.editor.isEmpty() ? QStringList{} : QStringList{c.editor});
            // The insert is cancelled so that no pending child is left for the next set or for
            // teardown.
            c.set->cancel();
        } else {
            QCOMPARE(c.set->state(), State::Browse);
        }
    }
}

// Inserting a child first posts the pending installation.
void TstDatos::childInsertPostsPendingInstallation() {
    EntornoDatos f;
    TDatos &d = f.d();
    d.DSinstalacion().insert();
    d.DSinstalacion()["POTENCIA"].setValue(5.0);
    // Without an expedient number the installation cannot be posted: no child either.
    QCOMPARE(errorOf([&] { d.DSarmarios().insert(); }),
             QStringLiteral("El Expediente debe tener un valor"));
    QCOMPARE(d.DSinstalacion().state(), State::Insert);
    QCOMPARE(d.DSarmarios().state(), State::Browse);
    d.DSinstalacion()["EXPEDIENTE"].setValue("1000000002");
    // Once the number is valid, the same insert posts the installation, now in Browse, and links
    // the new cabinet to its freshly assigned ID. One INSTALACION row then exists.
    d.DSarmarios().insert();
    QCOMPARE(d.DSinstalacion().state(), State::Browse);
    QCOMPARE(d.DSarmarios()["INSTALACION"].value(), d.DSinstalacion()["ID"].value());
    QCOMPARE(f.visto("select count(*) from INSTALACION").toInt(), 1);
}

// The number of circuits may not exceed the number of cells. For example, 4 cells with 5 circuits
// is refused. A null on either side means no check is made.
void TstDatos::cabinetCircuits_data() {
    QTest::addColumn<QVariant>("celdas");
    QTest::addColumn<QVariant>("circuitos");
    QTest::addColumn<bool>("refused");
    QTest::newRow("below") << QVariant(4) << QVariant(3) << false;
    QTest::newRow("equal") << QVariant(4) << QVariant(4) << false;
    QTest::newRow("above") << QVariant(4) << QVariant(5) << true;
    QTest::newRow("no cells") << QVariant() << QVariant(5) << false;
    QTest::newRow("no circuits") << QVariant(4) << QVariant() << false;
}

void TstDatos::cabinetCircuits() {
    QFETCH(QVariant, celdas);
    QFETCH(QVariant, circuitos);
    QFETCH(bool, refused);
    EntornoDatos f(false, {installation(1, "1000000002")});
    TDatos &d = f.d();
    d.DSarmarios().insert();
    // Cells are set first, so the check that runs on entering circuits can see them.
    d.DSarmarios()["N_CELDAS"].setValue(celdas);
    QCOMPARE(errorOf([&] { d.DSarmarios()["N_CIRCUITO"].setValue(circuitos); }),
             refused ? QStringLiteral("El número de circuitos no puede superar el de celdas")
                     : QString());
    // The value stays in the buffer either way.
    QCOMPARE(d.DSarmarios()["N_CIRCUITO"].value(), circuitos);
}

// The seeded cabinet belongs to installation 1 and holds column 2, as the refusal below shows.
void TstDatos::cabinetColumnNumbers() {
    EntornoDatos f(
        false, {installation(1, "1000000002"), installation(2, "5000000000"), armario(1, 1, 2)});
    TDatos &d = f.d();
    // Moves to installation 1, the one that holds the seeded cabinet.
    d.DSinstalacion().first();
    db::RecordSet &a = d.DSarmarios();
    // Re-posting the stored cabinet with its own number passes.
    a.edit();
    a["N_CELDAS"].setValue(6);
    a.post();
    // A second cabinet with the same column in the same installation is refused.
    a.insert();
    a["N_COLUMNAS"].setValue(2);
    QCOMPARE(errorOf([&] { a.post(); }),
             QStringLiteral("Este número de columna ya existe en esta instalación"));
    QCOMPARE(a.state(), State::Insert);
    // After the refused post, Qarmcol is left inactive.
    QVERIFY(!d.Qarmcol().active());
    a["N_COLUMNAS"].setValue(3);
    a.post();
    // Cabinets without a column number pass, however many.
    for (int i = 0; i < 2; ++i) {
        a.insert();
        a["N_CELDAS"].setValue(1);
        a.post();
    }
    // The same number in another installation is accepted.
    d.DSinstalacion().last();
    a.insert();
    a["N_COLUMNAS"].setValue(2);
    a.post();
    // Five cabinets: the seeded one, the one with column 3, the two without a column, and the one
    // on the other installation.
    QCOMPARE(f.visto("select count(*) from INSTALACION_ARMARIO").toInt(), 5);
}

// Text typed into branch fields. The rows show ASCII letters turned upper case while ñ and é stay
// as typed, and empty text becomes null. Float fields take either a comma or a point as the
// decimal separator. Non-numeric or empty text in a float field is refused, and the previous value
// is kept.
void TstDatos::branchTextEntry_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("error");
    const QString invalido = "Valor inválido para el campo '%1'";
    QTest::newRow("lower a") << "ESCALERA"
                             << "a" << QVariant("A") << QString();
    QTest::newRow("ñ stays") << "PLANTA"
                             << "ñb" << QVariant("ñB") << QString();
    QTest::newRow("accent stays") << "PUERTA"
                                  << "é" << QVariant("é") << QString();
    QTest::newRow("empty text is null") << "N_CELDA"
                                        << "" << QVariant() << QString();
    QTest::newRow("observations") << "OBSERVACIONES"
                                  << "portal 2, utm x" << QVariant("PORTAL 2, UTM X") << QString();
    QTest::newRow("section comma") << "SECCION_FUERZA"
                                   << "2,5" << QVariant(2.5) << QString();
    QTest::newRow("section point") << "SECCION_NEUTRO"
                                   << "1.5" << QVariant(1.5) << QString();
    QTest::newRow("section text") << "SECCION_TIERRA"
                                  << "abc" << QVariant(9.0) << invalido.arg("SECCION_TIERRA");
    QTest::newRow("section emptied") << "SECCION_FUERZA"
                                     << "" << QVariant(9.0) << invalido.arg("SECCION_FUERZA");
}

void TstDatos::branchTextEntry() {
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QVariant, valor);
    QFETCH(QString, error);
    EntornoDatos f(false, {installation(1, "1000000002")});
    db::RecordSet &b = f.d().DSderivaciones();
    b.insert();
    // Float fields first get 9.0, so that the error rows can show the earlier value surviving.
    if (b[campo].type() == db::FieldType::Float)
        b[campo].setValue(9.0);
    QCOMPARE(errorOf([&] { b[campo].setText(texto); }), error);
    QCOMPARE(b[campo].value(), valor);
}

// The order of the installer checks: mail first, then the SMTP server, then user and password,
// which are needed only when authentication is "S". The first row lacks both mail and server and
// gets only the mail message.
void TstDatos::installerRules_data() {
    QTest::addColumn<QString>("correo");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("autentificacion");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("mensaje");
    const QString m1 = "Es necesario indicar una dirección de correo electrónico";
    const QString m2 = "Es necesario indicar el servidor de correo SMTP";
    const QString m3 =
        "Sí el servidor SMTP requiere autentificación es necesario introducir el usuario y la "
        "contraseña";
    QTest::newRow("no mail, no server") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "" << m1;
    QTest::newRow("no server") << "a@b.es"
                               << ""
                               << ""
                               << ""
                               << "" << m2;
    QTest::newRow("no authentication") << "a@b.es"
                                       << "smtp"
                                       << ""
                                       << ""
                                       << "" << QString();
    QTest::newRow("N") << "a@b.es"
                       << "smtp"
                       << "N"
                       << ""
                       << "" << QString();
    QTest::newRow("S without password") << "a@b.es"
                                        << "smtp"
                                        << "S"
                                        << "yo"
                                        << "" << m3;
    QTest::newRow("S without user") << "a@b.es"
                                    << "smtp"
                                    << "S"
                                    << ""
                                    << "x" << m3;
    QTest::newRow("S complete") << "a@b.es"
                                << "smtp"
                                << "S"
                                << "yo"
                                << "x" << QString();
}

// A refused post stays in Insert and stores nothing. An accepted post goes to Browse and leaves
// exactly one INSTALADOR row.
void TstDatos::installerRules() {
    QFETCH(QString, correo);
    QFETCH(QString, servidor);
    QFETCH(QString, autentificacion);
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(QString, mensaje);
    EntornoDatos f;
    db::RecordSet &i = f.d().DSinstalador();
    i.insert();
    i["NOMBRE"].setValue("INSTALACIONES");
    i["CORREO"].setAsString(correo);
    i["SMTP_SERVIDOR"].setAsString(servidor);
    i["SMTP_AUTENTIFICACION"].setAsString(autentificacion);
    i["SMTP_USUARIO"].setAsString(usuario);
    i["SMTP_CLAVE"].setAsString(clave);
    QCOMPARE(errorOf([&] { i.post(); }), mensaje);
    QCOMPARE(i.state(), mensaje.isEmpty() ? State::Browse : State::Insert);
    QCOMPARE(f.visto("select count(*) from INSTALADOR").toInt(), mensaje.isEmpty() ? 1 : 0);
}

// Province, municipality and entity cascade on the demo's current dossier.
void TstDatos::locationCascade() {
    EntornoDatos f(true);
    TDatos &d = f.d();
    db::RecordSet &r = d.DSinstalacion();
    auto codes = [](db::RecordSet &q) {
        q.fetchAll();
        QStringList c;
        for (int i = 0; i < q.recordCount(); ++i)
            c << q.valueAt(i, q["CODIGO_ENTIDAD_POBLACION"]).toString();
        return c;
    };
    r.edit();
    // Setting a province clears the municipality and entity codes.
    r["LOCALIZA_CODIGO_PROVINCIA"].setValue("28");
    QVERIFY(r["LOCALIZA_CODIGO_MUNICIPIO"].isNull());
    QVERIFY(r["LOCALIZA_COD_ENTIDAD_POBLAC"].isNull());
    const QStringList municipios = codes(d.Qmunicipios());
    QVERIFY(!municipios.isEmpty());
    // The municipality list holds exactly the province's entities whose codes end in 0000, and the
    // count is checked against the table.
    for (const QString &c : municipios)
        QVERIFY(c.endsWith("0000"));
    QCOMPARE(int(municipios.size()),
             f.visto("select count(*) from VORTAN_ENTIDAD_POBLACION where "
                     "CODIGO_PROVINCIA='28' and CODIGO_ENTIDAD_POBLACION like '%0000'")
                 .toInt());
    // Until a municipality is chosen, the entity list holds every entity of the province.
    QCOMPARE(
        int(codes(d.Qentidadespoblacion()).size()),
        f.visto("select count(*) from VORTAN_ENTIDAD_POBLACION where CODIGO_PROVINCIA='28' and "
                "CODIGO_ENTIDAD_POBLACION not like '%0000'")
            .toInt());
    // Choosing a municipality narrows the entities to its first three characters.
    const QString muni = municipios.first();
    // Choosing a municipality fills Nmunicipio with that code's name from
    // VORTAN_ENTIDAD_POBLACION.
    r["LOCALIZA_CODIGO_MUNICIPIO"].setValue(muni);
    QCOMPARE(r["Nmunicipio"].asString(),
             f.visto("select NOMBRE_ENTIDAD_POBLACION from VORTAN_ENTIDAD_POBLACION where "
                     "CODIGO_PROVINCIA='28' "
                     "and CODIGO_ENTIDAD_POBLACION='" +
                     muni + "'")
                 .toString());
    const QStringList entidades = codes(d.Qentidadespoblacion());
    for (const QString &c : entidades) {
        // The entities are narrowed to codes that share the municipality's first three characters,
        // leaving out the municipality's own code.
        QVERIFY(c.startsWith(muni.left(3)));
        QVERIFY(c != muni);
    }
    // A municipality may have no other entities, so choosing one is only tried when some exist.
    if (!entidades.isEmpty()) {
        r["LOCALIZA_COD_ENTIDAD_POBLAC"].setValue(entidades.first());
        QVERIFY(!r["Nentidadpoblacion"].asString().isEmpty());
    }
    // The same province stored again still empties both.
    r["LOCALIZA_CODIGO_PROVINCIA"].setValue("28");
    QVERIFY(r["LOCALIZA_CODIGO_MUNICIPIO"].isNull());
    QVERIFY(r["LOCALIZA_COD_ENTIDAD_POBLAC"].isNull());
    // An empty province leaves both lists without rows.
    r["LOCALIZA_CODIGO_PROVINCIA"].clear();
    QVERIFY(codes(d.Qmunicipios()).isEmpty());
    QVERIFY(codes(d.Qentidadespoblacion()).isEmpty());
}

// Walks every demo dossier from the first. Each stored municipality or entity code must show a
// name, and the window's sent box must match ENVIADO.
void TstDatos::afterScrollShowsEachDossiersLocation() {
    EntornoDatos f(true);
    TDatos &d = f.d();
    db::RecordSet &r = d.DSinstalacion();
    r.first();
    QSet<QString> provincias;
    f.principal->registro.clear();
    int n = 0;
    while (true) {
        ++n;
        if (!r["LOCALIZA_CODIGO_MUNICIPIO"].isNull())
            QVERIFY2(!r["Nmunicipio"].asString().isEmpty(), qPrintable(r["EXPEDIENTE"].asString()));
        if (!r["LOCALIZA_COD_ENTIDAD_POBLAC"].isNull())
            QVERIFY(!r["Nentidadpoblacion"].asString().isEmpty());
        provincias << r["LOCALIZA_CODIGO_PROVINCIA"].asString();
        // The sent box follows the current dossier.
        QCOMPARE(f.principal->enviado, r["ENVIADO"].asString() == "S");
        // The loop stops at the last row only when the set has fetched everything, since
        // recordCount can grow as more rows are read.
        if (r.recNo() + 1 >= r.recordCount() && r.allFetched())
            break;
        r.next();
    }
    QVERIFY(provincias.size() > 1);
    // The log was cleared after first(). n visited rows then mean n - 1 moves, each expected to
    // log at least one sent-box entry.
    QVERIFY(f.principal->tomar("enviado:").size() >= n - 1);
}

// Each post, and each deletion, must be visible through f.visto straight away, without any call to
// GuardarPendientes.
void TstDatos::commitPointsAreDurable() {
    EntornoDatos f(true);
    TDatos &d = f.d();
    struct Caso {
        db::RecordSet *set;
        QString table;
        std::function<void(db::RecordSet &)> fill;
    };
    // Moves to the last installation, which the child inserts below are linked to.
    d.DSinstalacion().last();
    const QList<Caso> casos{
        {&d.DSinstalacion(), "INSTALACION",
         [](db::RecordSet &s) { s["EXPEDIENTE"].setValue("5000000000"); }},
        {&d.DSarmarios(), "INSTALACION_ARMARIO",
         [](db::RecordSet &s) { s["N_COLUMNAS"].setValue(99); }},
        {&d.DSderivaciones(), "INSTALACION_DERIVACIONES",
         [](db::RecordSet &s) { s["ESCALERA"].setText("z"); }},
        {&d.DSadjuntos(), "INSTALACION_ADJUNTOS",
         [](db::RecordSet &s) { s["DIRECCION"].setValue("/tmp/a"); }},
        {&d.DSinstalador(), "INSTALADOR",
         [](db::RecordSet &s) {
             // An installer needs both mail and server, as installerRules shows. Authentication is
             // left empty, which needs no user.
             s["CORREO"].setValue("x@y.es");
             s["SMTP_SERVIDOR"].setValue("smtp");
         }},
        {&d.DSgestores(), "GESTORES", [](db::RecordSet &s) { s["NOMBRE"].setValue("NUEVO"); }},
    };
    // Each of the six sets gains exactly one row after its post.
    for (const Caso &c : casos) {
        const int before = f.visto("select count(*) from " + c.table).toInt();
        c.set->insert();
        c.fill(*c.set);
        c.set->post();
        QCOMPARE(f.visto("select count(*) from " + c.table).toInt(), before + 1);
    }
    // A confirmed deletion is kept at once, in every set.
    for (const Caso &c : casos) {
        const int before = f.visto("select count(*) from " + c.table).toInt();
        // Removing the last row of each set lowers that table's count by one at once.
        c.set->last();
        c.set->remove();
        QCOMPARE(f.visto("select count(*) from " + c.table).toInt(), before - 1);
    }
}

// Two desks on one database: each sees what the other saved when it reads again, a save of a
// row the other desk holds fails after a short wait with a message and keeps the edit, and a
// deletion shows at once.
void TstDatos::twoDesks() {
    // Desk a is the environment's module. Desk b is a second module with its own fake window,
    // connected to the same database.
    EntornoDatos f(true);
    TDatos &a = f.d();
    VentanaFalsa vistaB;
    TDatos b(&vistaB);
    // The login callback supplies the test database's password.
    b.Conectar(f.tdb.connectionString(), f.tdb.user(), [&](QString &, QString &clave) {
        clave = f.tdb.password();
        return true;
    });
    const int id = a.DSinstalacion()["ID"].asInteger();
    // Both desks open on the same newest installation.
    QCOMPARE(b.DSinstalacion()["ID"].asInteger(), id);

    // A saves; B refreshes and sees it.
    a.DSinstalacion().edit();
    a.DSinstalacion()["SOLICITANTE_NOMBRE"].setValue("DESDE A");
    a.DSinstalacion().post();
    // Refreshing re-reads the row, so b sees the name that a posted.
    b.DSinstalacion().refresh();
    QCOMPARE(b.DSinstalacion()["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("DESDE A"));

    // A third desk holds the row with an update it has not committed yet.
    auto otra = f.tdb.attach();
    // The third attachment's update is left uncommitted, so it holds the row.
    otra->exec(QStringLiteral("update INSTALACION set POTENCIA = 1 where ID = %1").arg(id));
    b.DSinstalacion().edit();
    b.DSinstalacion()["SOLICITANTE_NOMBRE"].setValue("DESDE B");
    QElapsedTimer espera;
    espera.start();
    // b's post must give up on the held row with db::Abort within 30 seconds, rather than waiting
    // until the other desk commits.
    QVERIFY_THROWS_EXCEPTION(db::Abort, b.DSinstalacion().post());
    QVERIFY(espera.elapsed() < 30000);
    QCOMPARE(vistaB.tomar("mensaje:"),
             QStringList{"Otro puesto está modificando esta instalación: guarde de nuevo dentro "
                         "de unos segundos o cancele los cambios."});
    // The refused save keeps b in Edit with its typed value, so the user can try again.
    QCOMPARE(b.DSinstalacion().state(), State::Edit);
    QCOMPARE(b.DSinstalacion()["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("DESDE B"));
    // Committing the third attachment releases the row, and b's unchanged edit then saves.
    otra->transaction->commit();
    b.DSinstalacion().post(); // once the other desk is done, the same edit saves
    QCOMPARE(
        f.visto(QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where ID=%1").arg(id))
            .toString(),
        QStringLiteral("DESDE B"));

    // A deletes an installation (2, not sent) while B edits it: B's save is refused with the
    // other desk's deletion named, bare, and the edit stays on screen.
    QVERIFY(a.DSinstalacion().locate(QStringLiteral("ID"), 2));
    const int borrada = a.DSinstalacion()["ID"].asInteger();
    QVERIFY(b.DSinstalacion().locate(QStringLiteral("ID"), borrada));
    b.DSinstalacion().edit();
    b.DSinstalacion()["SOLICITANTE_NOMBRE"].setValue("SOBRE LA BORRADA");
    // a removes the children before the installation itself.
    for (db::RecordSet *s : {&a.DSarmarios(), &a.DSderivaciones(), &a.DSadjuntos()})
        while (!s->isEmpty())
            s->remove();
    a.DSinstalacion().remove();
    // b's save on the deleted row must produce a single message starting with the
    // deleted-by-another-desk text.
    QVERIFY_THROWS_EXCEPTION(db::Abort, b.DSinstalacion().post());
    const QStringList aviso = vistaB.tomar("mensaje:");
    QCOMPARE(aviso.size(), 1);
    QVERIFY2(aviso.first().startsWith(QStringLiteral("Otro puesto ha borrado este registro")),
             qPrintable(aviso.first()));
    QCOMPARE(b.DSinstalacion().state(), State::Edit);
    QCOMPARE(b.DSinstalacion()["SOLICITANTE_NOMBRE"].asString(),
             QStringLiteral("SOBRE LA BORRADA"));
    // Cancelling and reopening reads the table again, and the deleted ID is gone.
    b.DSinstalacion().cancel();
    b.DSinstalacion().close();
    b.DSinstalacion().open();
    QVERIFY(!b.DSinstalacion().locate(QStringLiteral("ID"), borrada));
    b.Cerrar();
}

// One installation with cabinets in columns 1 and 2.
void TstDatos::guardarPendientesStopsBeforeCommit() {
    EntornoDatos f(false, {installation(1, "1000000002"), armario(1, 1, 1), armario(2, 1, 2)});
    TDatos &d = f.d();
    d.DSinstalacion().edit();
    d.DSinstalacion()["POTENCIA"].setValue(33.0);
    d.DSarmarios().last(); // moving a child does not settle the master
    d.DSarmarios().edit();
    d.DSarmarios()["N_COLUMNAS"].setValue(1); // taken by the other cabinet
    // When the cabinet's post fails, GuardarPendientes raises before committing. The installation
    // stays in Edit and its POTENCIA is not yet in the database.
    QCOMPARE(errorOf([&] { d.GuardarPendientes(); }),
             QStringLiteral("Este número de columna ya existe en esta instalación"));
    QCOMPARE(d.DSinstalacion().state(), State::Edit);
    QVERIFY(f.visto("select POTENCIA from INSTALACION").isNull());
    // Column 3 is free. After the correction, both pending edits are saved together.
    d.DSarmarios()["N_COLUMNAS"].setValue(3);
    d.GuardarPendientes();
    QCOMPARE(f.visto("select POTENCIA from INSTALACION").toDouble(), 33.0);
    QCOMPARE(f.visto("select N_COLUMNAS from INSTALACION_ARMARIO where ID=2").toInt(), 3);
}

void TstDatos::shutdownPostsPendingEditsInOrder() {
    {
        // A valid pending edit is saved and committed.
        EntornoDatos f(false, {installation(1, "1000000002")});
        f.d().DSinstalacion().edit();
        f.d().DSinstalacion()["SOLICITANTE_NOMBRE"].setValue("PEÑA");
        // Destroying the module posts and commits the pending installation edit.
        f.datos.reset();
        QCOMPARE(f.visto("select SOLICITANTE_NOMBRE from INSTALACION").toString(),
                 QStringLiteral("PEÑA"));
    }
    {
        // A failing cabinet post comes first and drops the other pending edits.
        EntornoDatos f(false, {installation(1, "1000000002"), armario(1, 1, 1), armario(2, 1, 2)});
        TDatos &d = f.d();
        d.DSinstalacion().edit();
        d.DSinstalacion()["SOLICITANTE_NOMBRE"].setValue("PERDIDO");
        d.DSarmarios().last();
        d.DSarmarios().edit();
        d.DSarmarios()["N_COLUMNAS"].setValue(1);
        f.principal->registro.clear();
        // PostearPendientes raises DatabaseError for the duplicate column before the
        // installation's pending edit is saved.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, d.PostearPendientes());
        // Shutting down raises it after closing everything.
        QCOMPARE(errorOf([&] { d.Cerrar(); }),
                 QStringLiteral("Este número de columna ya existe en esta instalación"));
        // The installation's pending name is lost and the connection is closed.
        QVERIFY(f.visto("select SOLICITANTE_NOMBRE from INSTALACION").isNull());
        QVERIFY(!d.IBDB().connected());
    }
}

// The copy becomes the current installation, with its children, unsent; with nothing to
// copy it raises and the list stays as it was.
void TstDatos::copyInstallation() {
    {
        // The demo dossier shown first is copied.
        EntornoDatos f(true);
        TDatos &d = f.d();
        d.DSinstalacion().first();
        const int vieja = d.DSinstalacion()["ID"].asInteger();
        const int armarios = d.DSarmarios().recordCount();
        // CopiarInstalacion returns the new ID and makes it current. The new expedient is "COPIA-"
        // followed by the ID, so ID 7 would give "COPIA-7". The copy is unsent and has as many
        // cabinets as the original.
        const int nueva = d.CopiarInstalacion();
        QVERIFY(nueva != vieja);
        QCOMPARE(d.DSinstalacion()["ID"].asInteger(), nueva);
        QCOMPARE(d.DSinstalacion()["EXPEDIENTE"].asString(), QStringLiteral("COPIA-%1").arg(nueva));
        QCOMPARE(d.DSinstalacion()["ENVIADO"].asString(), QStringLiteral("N"));
        QCOMPARE(d.DSarmarios().recordCount(), armarios);
    }
    {
        // With no installation to copy, the call raises and the set stays empty.
        EntornoDatos f;
        QVERIFY(!errorOf([&] { f.d().CopiarInstalacion(); }).isEmpty());
        QVERIFY(f.d().DSinstalacion().isEmpty());
    }
}

// Qver is opened here rather than at start-up. Its VERSION must equal PARAMETROS row 1, and its
// REVISION must not be null.
void TstDatos::versionQuery() {
    EntornoDatos f;
    f.d().Qver().open();
    QCOMPARE(f.d().Qver()["VERSION"].value(), f.visto("select VERSION from PARAMETROS where ID=1"));
    QVERIFY(!f.d().Qver()["REVISION"].isNull());
}

QTEST_MAIN(TstDatos)
#include "tst_datos.moc"
