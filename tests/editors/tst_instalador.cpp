// The installer and manager editors driven as a person would, and the main window's installer
// and manager buttons applying the choice to the installation.

#include "editors/Editores.h"
#include "platform/controls/DBCheckBox.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DBNavigator.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/WindowWait.h"
#include "tests/editors/PruebasEditores.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using db::State;
using platform::DBNavigator;

namespace {

// Drives the installer and manager editors through modal answers queued on the environment. Each
// test seeds a database with semilla and pushes callbacks onto e.respuestas that act on each modal
// window as it appears. It then calls elegirInstalador or elegirGestor and checks the windows
// seen, the installation record's state and fields, and what the database holds. Lado lets one
// test body serve both sides by bundling the chooser, the editor's record set and the field and
// table names. Every test ends by checking that vigia did not fire.
const QString kInstalador = QStringLiteral("TFinstalador|Instalador Autorizado");
const QString kGestor = QStringLiteral("TFgestor|Gestores de Rostelvia");
// The error text expected when a new installer is posted without an e-mail. It is recorded with
// kAplicacion as the title, a trailing period and the error kind.
const QString kSinCorreo =
    QStringLiteral("Es necesario indicar una dirección de correo electrónico");

// Two installers and two managers, in name order ALFA/BETA and ARIAS/BLANCO; installation 10
// names installer `inst` and manager `gest` (none when 0; no installation when `id` is 0).
QStringList semilla(int inst = 1, int gest = 1, const QString &enviado = QStringLiteral("N"),
                    int id = 10) {
    // IDs 1 and 2 on each side, so the defaults point installation 10 at the first row by name,
    // ALFA and ARIAS.
    QStringList s{instalador(1, QStringLiteral("ALFA INSTALACIONES")),
                  instalador(2, QStringLiteral("BETA ELECTRICIDAD")),
                  gestor(1, QStringLiteral("ARIAS, ANA")),
                  gestor(2, QStringLiteral("BLANCO, BEA"))};
    // With id 0 no installation is seeded, which leaves DSinstalacion empty for
    // acceptWithNoInstallationStartsOne.
    if (id)
        s << instalacion(id, QStringLiteral("5000000000"), enviado, inst, gest);
    return s;
}

// The installer or the manager side, as a test table names it.
struct Lado {
    // The entry respuestas.seen records when this side's editor opens, compared after each run.
    QString ident;
    // Opens the side's editor modally over the given window and applies the choice to the
    // installation.
    void (*elegir)(TDatos &, QWidget *);
    // The record set behind the editor's grid; after closing, the tests check its state and
    // current row.
    db::RecordSet &(*lista)(TDatos &);
    QString campo;  // of the installation
    QString nombre; // its lookup field
    // The database table queried directly for this side's rows.
    QString tabla;
};

// Any string other than "instalador" yields the manager side.
Lado lado(const QString &quien) {
    if (quien == QLatin1String("instalador"))
        return {kInstalador,
                elegirInstalador,
                [](TDatos &d) -> db::RecordSet & { return d.DSinstalador(); },
                QStringLiteral("INSTALADOR"),
                QStringLiteral("Ninstalador"),
                QStringLiteral("INSTALADOR")};
    return {kGestor,
            elegirGestor,
            [](TDatos &d) -> db::RecordSet & { return d.DSgestores(); },
            QStringLiteral("GESTOR"),
            QStringLiteral("Ngestor"),
            QStringLiteral("GESTORES")};
}

DBNavigator *navegador(QWidget *w) {
    return hijo<DBNavigator>(w, QStringLiteral("DBNavigator1"));
}
// The layout tests confirm that BitBtn1 carries "&Aceptar" and is the default button.
QPushButton *aceptar(QWidget *w) {
    return hijo<QPushButton>(w, QStringLiteral("BitBtn1"));
}
// The layout test confirms that BitBtn2 carries "&Cancelar".
QPushButton *cancelar(QWidget *w) {
    return hijo<QPushButton>(w, QStringLiteral("BitBtn2"));
}

// Defers the click with luego, so it runs after the current answer callback has returned rather
// than inside it.
void pulsarLuego(QPushButton *boton) {
    luego([boton] { QTest::mouseClick(boton, Qt::LeftButton); });
}

} // namespace

// Each parameterised test has a _data slot whose rows QtTest runs one by one through QFETCH.
class TstSeleccion : public QObject {
    Q_OBJECT
private slots:
    void installerEditorLayout();
    void managerEditorLayout();
    void chosenRowBecomesTheInstallations_data();
    void chosenRowBecomesTheInstallations();
    void noneLeftChoosesZero_data();
    void noneLeftChoosesZero();
    void refusedCloseKeepsWindowOpen_data();
    void refusedCloseKeepsWindowOpen();
    void cancelAfterEditingStillPosts_data();
    void cancelAfterEditingStillPosts();
    void acceptOnSentInstallationShowsLock_data();
    void acceptOnSentInstallationShowsLock();
    void acceptWithNoInstallationStartsOne_data();
    void acceptWithNoInstallationStartsOne();
};

// Inspects the editor from inside the answer callback and stores what it finds. The comparisons
// run after elegirInstalador returns, once the window has closed.
void TstSeleccion::installerEditorLayout() {
    EntornoEditores e(false, semilla());
    QStringList grupos, rotulos, campos, titulos, pistas;
    QString casilla;
    // Starts at Checked so the later PartiallyChecked comparison cannot pass without a real read.
    Qt::CheckState estado = Qt::Checked;
    QString eco;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        QCOMPARE(w->objectName(), QStringLiteral("Finstalador"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        for (QGroupBox *g : w->findChildren<QGroupBox *>())
            grupos << g->title();
        for (QLabel *l : w->findChildren<QLabel *>()) {
            rotulos << l->text();
            auto *edit = qobject_cast<platform::DBEdit *>(l->buddy());
            // A label without a DBEdit buddy adds an empty string, keeping rotulos and campos
            // aligned by index.
            campos << (edit ? edit->dataField() : QString());
        }
        auto *grid = hijo<platform::DBGrid>(w, QStringLiteral("DBGrid1"));
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            // Joins the caption and the bound field as "caption@field", so one list comparison
            // checks both.
            titulos << grid->model()->headerData(c, Qt::Horizontal).toString() + u'@' +
                           grid->columns()[c].fieldName;
            // Only the horizontal bits are compared; for example, AlignHCenter|AlignVCenter masks
            // to AlignHCenter.
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                         Qt::AlignHorizontal_Mask,
                     int(Qt::AlignHCenter));
        }
        for (int b = 0; b < DBNavigator::ButtonCount; ++b)
            pistas << navegador(w)->button(DBNavigator::Button(b))->toolTip();
        auto *check = hijo<platform::DBCheckBox>(w, QStringLiteral("DBCheckBox1"));
        casilla = check->text() + u'@' + check->dataField();
        estado = check->checkState();
        auto *clave = hijo<platform::DBEdit>(w, QStringLiteral("DBEdit8"));
        // Seven characters typed should paint as seven asterisks. reset is called afterwards so
        // the typed value is not carried further.
        clave->setText(QStringLiteral("secreto"));
        eco = clave->displayText(); // what the box paints
        clave->reset();
        QCOMPARE(aceptar(w)->text(), QStringLiteral("&Aceptar"));
        QVERIFY(aceptar(w)->isDefault());
        QCOMPARE(cancelar(w)->text(), QStringLiteral("&Cancelar"));
        // Closing with Esc makes no choice, so no further window should follow.
        QTest::keyClick(w, Qt::Key_Escape); // Esc is "&Cancelar"
    });
    elegirInstalador(e.d(), e.principal.get());
    // A single entry shows that no message box appeared while the editor was open.
    QCOMPARE(respuestas.seen, QStringList{kInstalador});
    QCOMPARE(grupos,
             (QStringList{"Dirección fiscál", "Correo electrónico",
                          "En el caso de precisar autenficación indicar usuario y contraseña. "}));
    QCOMPARE(rotulos, (QStringList{"Calle / Plaza:", "Número:", "C. Postal:", "Municipio:",
                                   "e-mail:", "Servidor (SMTP):", "Usuario SMTP:", "Contraseña:"}));
    QCOMPARE(campos, (QStringList{"CALLE", "CALLE_NUMERO", "CODIGO_POSTAL", "MUNICIPIO", "CORREO",
                                  "SMTP_SERVIDOR", "SMTP_USUARIO", "SMTP_CLAVE"}));
    QCOMPARE(titulos, (QStringList{"Nombre y Apellidos o Razón Social@NOMBRE", "N.I.F./C.I.F:@CIF",
                                   "Teléfono@TELEFONO", "Nº Carnet@CARNET"}));
    // Every navigator button is expected to have an empty tool tip.
    QCOMPARE(pistas, QStringList(DBNavigator::ButtonCount, QString()));
    QCOMPARE(casilla, QStringLiteral("Requiere autenficación@SMTP_AUTENTIFICACION"));
    QCOMPARE(estado, Qt::PartiallyChecked); // the seeded installers have no value there
    QCOMPARE(eco, QStringLiteral("*******"));
    QVERIFY(!e.vigia.fired());
}

// A narrower check of the manager editor: the grid columns, the navigator tool tips and the
// default button, closing through Cancelar.
void TstSeleccion::managerEditorLayout() {
    EntornoEditores e(false, semilla());
    QStringList titulos, pistas;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        QCOMPARE(w->objectName(), QStringLiteral("Fgestor"));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        auto *grid = hijo<platform::DBGrid>(w, QStringLiteral("DBGrid1"));
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titulos << grid->model()->headerData(c, Qt::Horizontal).toString() + u'@' +
                           grid->columns()[c].fieldName;
        for (int b = 0; b < DBNavigator::ButtonCount; ++b)
            pistas << navegador(w)->button(DBNavigator::Button(b))->toolTip();
        QVERIFY(aceptar(w)->isDefault());
        QTest::mouseClick(cancelar(w), Qt::LeftButton);
    });
    elegirGestor(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{kGestor});
    QCOMPARE(titulos, (QStringList{"Apellidos y Nombre del gestor@NOMBRE",
                                   "Correo electrónico@EMAIL", "Teléfono@TELEFONO"}));
    QCOMPARE(pistas, QStringList(DBNavigator::ButtonCount, QString()));
    QVERIFY(!e.vigia.fired());
}

// inicial seeds both of the installation's references, and siguiente moves one row down before
// choosing. The row "installer: first row, Enter" starts at 2 without moving and still chooses 1,
// so the editor opens on the first row by name, not on the installation's current one.
void TstSeleccion::chosenRowBecomesTheInstallations_data() {
    QTest::addColumn<QString>("quien");
    QTest::addColumn<int>("inicial");
    QTest::addColumn<bool>("siguiente");
    QTest::addColumn<bool>("conEnter");
    QTest::addColumn<int>("elegido");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("installer: second row, Aceptar")
        << "instalador" << 1 << true << false << 2 << "BETA ELECTRICIDAD";
    QTest::newRow("installer: first row, Enter")
        << "instalador" << 2 << false << true << 1 << "ALFA INSTALACIONES";
    QTest::newRow("manager: second row, Enter")
        << "gestor" << 1 << true << true << 2 << "BLANCO, BEA";
    QTest::newRow("manager: first row, Aceptar")
        << "gestor" << 2 << false << false << 1 << "ARIAS, ANA";
}

void TstSeleccion::chosenRowBecomesTheInstallations() {
    QFETCH(QString, quien);
    QFETCH(int, inicial);
    QFETCH(bool, siguiente);
    QFETCH(bool, conEnter);
    QFETCH(int, elegido);
    QFETCH(QString, nombre);
    // The same value is used for installer and manager, so the other side's reference is
    // irrelevant to the check.
    EntornoEditores e(false, semilla(inicial, inicial));
    const Lado l = lado(quien);
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        if (siguiente)
            navegador(w)->click(DBNavigator::Next);
        if (conEnter)
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::mouseClick(aceptar(w), Qt::LeftButton);
    });
    l.elegir(d, e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{l.ident});
    // The choice is written into the installation record but left unposted.
    QCOMPARE(d.DSinstalacion().state(), State::Edit); // posted later by the ordinary rules
    QCOMPARE(d.DSinstalacion()[l.campo].asInteger(), elegido);
    QCOMPARE(d.DSinstalacion()[l.nombre].asString(), nombre);
    // The list was read again: its current row is the first by name.
    QCOMPARE(l.lista(d).state(), State::Browse);
    // Row 0 is ALFA or ARIAS, the first by name, even when the chosen row was the second.
    QCOMPARE(l.lista(d).recNo(), 0);
    QVERIFY(!e.vigia.fired());
}

void TstSeleccion::noneLeftChoosesZero_data() {
    QTest::addColumn<QString>("quien");
    QTest::newRow("installer") << "instalador";
    QTest::newRow("manager") << "gestor";
}

// Seeds one row per side, deletes it from inside the editor and accepts with the list empty. The
// expected result is a 0 reference and an empty lookup name.
void TstSeleccion::noneLeftChoosesZero() {
    QFETCH(QString, quien);
    EntornoEditores e(false, {instalador(1, QStringLiteral("ALFA INSTALACIONES")),
                      gestor(1, QStringLiteral("ARIAS, ANA")),
                      instalacion(10, QStringLiteral("5000000000"), QStringLiteral("N"), 1, 1)});
    const Lado l = lado(quien);
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    // The delete is deferred so the confirmation box opens after this callback returns and is
    // answered by the next pushed answer.
    respuestas.push([&](QWidget *w) { luego([w] { navegador(w)->click(DBNavigator::Delete); }); });
    respuestas.push(ModalAnswers::press(QStringLiteral("OK")));
    // The editor is reported a second time once the confirmation is accepted, and this third
    // answer handles it.
    respuestas.push([&](QWidget *w) {
        QVERIFY(l.lista(d).isEmpty());
        QTest::mouseClick(aceptar(w), Qt::LeftButton);
    });
    l.elegir(d, e.principal.get());
    QCOMPARE(respuestas.seen,
             (QStringList{l.ident, QStringLiteral("Confirmación|¿Desea eliminar el registro?"),
                          l.ident}));
    // The value is compared as QVariant(0), so it must be the integer zero, not a null.
    QCOMPARE(d.DSinstalacion()[l.campo].value(), QVariant(0));
    QCOMPARE(d.DSinstalacion()[l.nombre].asString(), QString());
    QVERIFY(!e.vigia.fired());
}

// The five ways the user might try to close the editor, each of which should be refused here.
void TstSeleccion::refusedCloseKeepsWindowOpen_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("&Aceptar") << "aceptar";
    QTest::newRow("&Cancelar") << "cancelar";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("close box") << "cierre";
}

// Inserts an installer with a server but no e-mail and tries to close. Even the Cancelar, Esc and
// close-box rows end in the missing e-mail error instead of a discarded row. The user then adds an
// e-mail and accepts, which posts the row and points the installation at it.
void TstSeleccion::refusedCloseKeepsWindowOpen() {
    QFETCH(QString, como);
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        navegador(w)->click(DBNavigator::Insert);
        auto *servidor = hijo(w, QStringLiteral("DBEdit6"));
        servidor->setFocus();
        QTest::keyClicks(servidor, QStringLiteral("smtp.ejemplo.es"));
        // The close attempt is deferred so the error box it raises is answered by the next pushed
        // answer, not from inside this one.
        luego([w, como] {
            if (como == QLatin1String("aceptar"))
                QTest::mouseClick(aceptar(w), Qt::LeftButton);
            else if (como == QLatin1String("cancelar"))
                QTest::mouseClick(cancelar(w), Qt::LeftButton);
            else if (como == QLatin1String("esc"))
                QTest::keyClick(w, Qt::Key_Escape);
            else if (como == QLatin1String("enter"))
                QTest::keyClick(w, Qt::Key_Return);
            else
                w->close();
        });
    });
    respuestas.push(ModalAnswers::ok());
    respuestas.push([&](QWidget *w) {
        // Still open on the new installer, which the user now completes.
        QVERIFY(w->isVisible());
        // Visible with result 0 shows the refused attempt did not accept the dialog.
        QCOMPARE(qobject_cast<QDialog *>(w)->result(), 0);
        // The unfinished insert survives the refusal, so the e-mail typed next completes the same
        // record.
        QCOMPARE(d.DSinstalador().state(), State::Insert);
        auto *correo = hijo(w, QStringLiteral("DBEdit5"));
        correo->setFocus();
        QTest::keyClicks(correo, QStringLiteral("nuevo@ejemplo.es"));
        pulsarLuego(aceptar(w));
    });
    elegirInstalador(d, e.principal.get());
    QCOMPARE(respuestas.seen,
             (QStringList{kInstalador, kAplicacion + u'|' + kSinCorreo + ".|error", kInstalador}));
    // Exactly one matching row shows the insert was posted once, not once per attempt.
    QCOMPARE(e.visto("select count(*) from INSTALADOR where CORREO='nuevo@ejemplo.es' and "
                      "SMTP_SERVIDOR='smtp.ejemplo.es'")
                 .toInt(),
             1);
    // The installation's reference must equal the ID the database gave the new installer.
    QCOMPARE(d.DSinstalacion()["INSTALADOR"].asInteger(),
             e.visto("select ID from INSTALADOR where CORREO='nuevo@ejemplo.es'").toInt());
    QVERIFY(!e.vigia.fired());
}

// columna is the column edited on row ID 2, and guardado is the value the database must hold
// afterwards.
void TstSeleccion::cancelAfterEditingStillPosts_data() {
    QTest::addColumn<QString>("quien");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("installer street") << "instalador"
                                      << "CALLE"
                                      << "MAYOR";
    QTest::newRow("manager telephone") << "gestor"
                                       << "TELEFONO"
                                       << "600";
}

// Edits the second row and leaves through Cancelar, yet the edit reaches the database. The
// installation keeps reference 1 and is not put into Edit, and the list is read again.
void TstSeleccion::cancelAfterEditingStillPosts() {
    QFETCH(QString, quien);
    QFETCH(QString, columna);
    QFETCH(QString, guardado);
    EntornoEditores e(false, semilla());
    const Lado l = lado(quien);
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        navegador(w)->click(DBNavigator::Next); // the second row: BETA, BLANCO
        if (quien == QLatin1String("instalador")) {
            auto *calle = hijo<QLineEdit>(w, QStringLiteral("DBEdit1"));
            calle->setFocus();
            // home(false) moves the cursor to the start without selecting, so typing does not
            // replace a selection.
            calle->home(false);
            // The text is typed in lower case while "MAYOR" is expected in the database, so the
            // check also covers the upper-casing.
            QTest::keyClicks(calle, guardado.toLower());
        } else {
            auto *grid = hijo<platform::DBGrid>(w, QStringLiteral("DBGrid1"));
            grid->setFocus();
            // Row 1 is BLANCO and column 2 is TELEFONO, following the manager grid order NOMBRE,
            // EMAIL, TELEFONO.
            grid->setCurrentIndex(grid->model()->index(1, 2));
            QTest::keyClick(grid, guardado.at(0).toLatin1()); // opens the cell's editor
            // Waits until focus moves to a child of the grid, the cell editor, before typing the
            // remaining "00" into it.
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() &&
                                         QApplication::focusWidget() != grid &&
                                         grid->isAncestorOf(QApplication::focusWidget()),
                                     kWindowWait);
            QTest::keyClicks(QApplication::focusWidget(), guardado.mid(1));
        }
        // Confirms the record set entered Edit, so the database check really tests the Cancelar
        // path.
        QCOMPARE(l.lista(d).state(), State::Edit);
        pulsarLuego(cancelar(w));
    });
    l.elegir(d, e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{l.ident});
    QCOMPARE(
        e.visto(QStringLiteral("select %1 from %2 where ID=2").arg(columna, l.tabla)).toString(),
        guardado);
    QCOMPARE(d.DSinstalacion().state(), State::Browse);
    QCOMPARE(d.DSinstalacion()[l.campo].asInteger(), 1);
    QCOMPARE(l.lista(d).recNo(), 0); // read again
    QVERIFY(!e.vigia.fired());
}

void TstSeleccion::acceptOnSentInstallationShowsLock_data() {
    QTest::addColumn<QString>("quien");
    QTest::newRow("installer") << "instalador";
    QTest::newRow("manager") << "gestor";
}

// A sent installation refuses the change. elegir fails with kBloqueo after accepting the second
// row, and neither the record nor the database changes.
void TstSeleccion::acceptOnSentInstallationShowsLock() {
    QFETCH(QString, quien);
    EntornoEditores e(false, semilla(1, 1, QStringLiteral("S")));
    const Lado l = lado(quien);
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        navegador(w)->click(DBNavigator::Next);
        QTest::mouseClick(aceptar(w), Qt::LeftButton);
    });
    QCOMPARE(errorOf([&] { l.elegir(d, e.principal.get()); }), kBloqueo);
    QCOMPARE(respuestas.seen, QStringList{l.ident});
    QCOMPARE(d.DSinstalacion().state(), State::Browse);
    QCOMPARE(d.DSinstalacion()[l.campo].asInteger(), 1);
    QCOMPARE(
        e.visto(QStringLiteral("select %1 from INSTALACION where ID=10").arg(l.campo)).toInt(), 1);
    // Still on row 1, the row moved to with Next, because the failure stops the list from being
    // read again, unlike the successful paths.
    QCOMPARE(l.lista(d).recNo(), 1); // not read again
    QVERIFY(!e.vigia.fired());
}

void TstSeleccion::acceptWithNoInstallationStartsOne_data() {
    QTest::addColumn<QString>("quien");
    QTest::newRow("installer") << "instalador";
    QTest::newRow("manager") << "gestor";
}

// With no installation seeded, accepting the second row starts a new one in Insert that carries
// reference 2.
void TstSeleccion::acceptWithNoInstallationStartsOne() {
    QFETCH(QString, quien);
    EntornoEditores e(false, semilla(0, 0, QStringLiteral("N"), 0));
    const Lado l = lado(quien);
    TDatos &d = e.d();
    QVERIFY(d.DSinstalacion().isEmpty());
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        navegador(w)->click(DBNavigator::Next);
        QTest::mouseClick(aceptar(w), Qt::LeftButton);
    });
    l.elegir(d, e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{l.ident});
    QCOMPARE(d.DSinstalacion().state(), State::Insert);
    QCOMPARE(d.DSinstalacion()[l.campo].asInteger(), 2);
    // ENVIADO is not set by the test, so "N" here comes from the rules run for a new installation.
    QCOMPARE(d.DSinstalacion()["ENVIADO"].asString(),
             QStringLiteral("N")); // the new-installation rules ran
    QVERIFY(!e.vigia.fired());
}

// Returns QTest::qExec's result, which is 0 when every test passes.
int runSeleccionTests(int argc, char **argv) {
    TstSeleccion t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_instalador.moc"
