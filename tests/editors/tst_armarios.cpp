// The cabinet and branch editors driven as a person would: opened from the main window's side,
// with the Insert and Delete keys and upper-case observations.

#include "editors/Editores.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBLookupComboBox.h"
#include "platform/controls/DBMemo.h"
#include "platform/controls/DBNavigator.h"
#include "platform/dialogs/Windows.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/TypeText.h"
#include "tests/common/WindowWait.h"
#include "tests/editors/PruebasEditores.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using db::State;
using platform::DBNavigator;

namespace {

// Identifiers in the class|title form that respuestas.seen records for each editor window.
const QString kArmarios = QStringLiteral("TFarmarios|Conjunto de Medida / Armarios");
const QString kDerivaciones = QStringLiteral("TFderivaciones|Derivaciones individuales");

// Installation 10 (installer 1, manager 1) with cabinet 100 (type 1, arrangement 2, branch
// arrangement 3, column 2, 8 cells, 6 circuits) and branch 200 (supply type 1, A / 1 / B).
QStringList semilla(const QString &enviado = QStringLiteral("N"), bool conHijos = true) {
    // Builds the seed statements. enviado "S" marks installation 10 as sent, which
    // sentInstallationIsViewOnly uses. conHijos false leaves both child tables empty for
    // typingOnEmptyListDoesNotOpenTwice.
    QStringList s{instalador(1, QStringLiteral("INSTALADOR UNO")),
                  gestor(1, QStringLiteral("GESTOR UNO")),
                  instalacion(10, QStringLiteral("5000000000"), enviado, 1, 1)};
    if (conHijos)
        s << QStringLiteral("insert into INSTALACION_ARMARIO (ID, INSTALACION, TIPO, DISPOSICION, "
                            "DISPOSICION_DI, "
                            "N_COLUMNAS, N_CELDAS, N_CIRCUITO) values (100, 10, 1, 2, 3, 2, 8, 6)")
          << QStringLiteral("insert into INSTALACION_DERIVACIONES (ID, INSTALACION, "
                            "TIPO_SUMINISTRO, ESCALERA, "
                            "PLANTA, PUERTA) values (200, 10, 1, 'A', '1', 'B')");
    return s;
}

// One of the two editors, as a test table names it.
struct Editor {
    QString ident; // as the modal answers record it
    // Opens the editor on the given data with the given window as parent. It returns only once the
    // queued answer has closed the editor.
    void (*editar)(TDatos &, QWidget *);
    // Gives the record set the editor works on, so a test can check its state, record count and
    // fields.
    db::RecordSet &(*conjunto)(TDatos &);
};

// Any value other than "armarios" selects the branch editor. The lambdas capture nothing, so they
// convert to the plain function pointer that Editor holds.
Editor editor(const QString &cual) {
    if (cual == QLatin1String("armarios"))
        return {kArmarios, editarArmario,
                [](TDatos &d) -> db::RecordSet & { return d.DSarmarios(); }};
    return {kDerivaciones, editarDerivacion,
            [](TDatos &d) -> db::RecordSet & { return d.DSderivaciones(); }};
}

// DBNavigator2 is the editor's own navigator. hijo stops the run if it is missing.
DBNavigator *navegador(QWidget *w) {
    return hijo<DBNavigator>(w, QStringLiteral("DBNavigator2"));
}

// Cancels what the editor left pending and closes it with "&Cerrar".
void cancelarYCerrar(QWidget *w) {
    // Cancel comes first so a pending insert or edit is dropped before closing.
    // closingSavesNothing shows that "&Cerrar" alone leaves the record set in Edit.
    navegador(w)->click(DBNavigator::Cancel);
    QTest::mouseClick(hijo<QPushButton>(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
}

// Gives the field a data-aware control is bound to, and an empty string for any other widget.
// Because qobject_cast returns null on a null pointer, a label without a buddy also yields an
// empty string.
QString campoDe(QWidget *control) {
    if (auto *e = qobject_cast<platform::DBEdit *>(control))
        return e->dataField();
    if (auto *c = qobject_cast<platform::DBLookupComboBox *>(control))
        return c->dataField();
    if (auto *m = qobject_cast<platform::DBMemo *>(control))
        return m->dataField();
    return QString();
}

const QString kLimpiar = QStringLiteral("limpiar");

} // namespace

// Each test builds its own EntornoEditores, so no state carries from one test, or one data row, to
// the next.
class TstArmarios : public QObject {
    Q_OBJECT
private slots:
    // An editor shown again while it is on screen is a failure, whatever Qt does with it.
    void init() {
        // init runs before every test function and every data row. The warning filter turns a
        // second showing of an editor already on screen into a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QDialog::exec: Recursive call")));
    }
    void frameOfRowEditors_data();
    void frameOfRowEditors();
    void insertFromMainWindowOpensEditorOnce();
    void duplicateColumnRefusedOnInsert();
    void insertRightAfterTypingSavesTheRow();
    void insertKeyInEveryField_data();
    void insertKeyInEveryField();
    void deleteKeyClearsLookupKey_data();
    void deleteKeyClearsLookupKey();
    void sentInstallationIsViewOnly_data();
    void sentInstallationIsViewOnly();
    void observationsUpperCase_data();
    void observationsUpperCase();
    void pastedObservationsKeepTheirCase();
    void typingOnEmptyListDoesNotOpenTwice_data();
    void typingOnEmptyListDoesNotOpenTwice();
    void closingSavesNothing();
    void clickInMaskedBoxTypesFromFirstFreePosition();
};

// Each row gives the editor, the label texts in child order, the field each label's buddy is bound
// to, and the window's object name.
void TstArmarios::frameOfRowEditors_data() {
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QStringList>("rotulos");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("cabinets")
        << "armarios" << QStringList{"Tipo:",         "Columna Nº:",          "Nº Celdas:",
                                     "Nº Circuitos:", "Disposición armario:", "Disposición D.I.:"}
        << QStringList{"Ntipo",      "N_COLUMNAS",  "N_CELDAS",
                       "N_CIRCUITO", "Ndiposicion", "NdisposicionDI"}
        << "Farmarios";
    QTest::newRow("branches")
        << "derivaciones"
        << QStringList{"Escalera:",           "Planta:", "Puerta:", "Nº Columna:", "Nº Celda:",
                       "Tipo de suministro:", "Sec.F.",  "Sec. N.", "Sec. T.",     "Observaciones:"}
        << QStringList{"ESCALERA",       "PLANTA",          "PUERTA",         "N_COLUMNA",
                       "N_CELDA",        "Ntiposuministro", "SECCION_FUERZA", "SECCION_NEUTRO",
                       "SECCION_TIERRA", "OBSERVACIONES"}
        << "Fderivaciones";
}

// Checks the editor's frame: its labels and their fields, the navigator tooltips and the close
// button's settings. It also checks that the window is fixed in size, has no minimise or maximise
// button and is not closed by Escape. Finally it checks that closing only hides the window, so the
// next opening reuses the same one.
void TstArmarios::frameOfRowEditors() {
    QFETCH(QString, cual);
    QFETCH(QStringList, rotulos);
    QFETCH(QStringList, campos);
    QFETCH(QString, nombre);
    EntornoEditores e(false, semilla());
    const Editor ed = editor(cual);
    // The pointer is still valid after the call, because closing only hides the editor.
    QWidget *visto = nullptr;
    QStringList rotulosVistos, camposVistos, pistas;
    {
        ModalAnswers &respuestas = e.respuestas;
        respuestas.push([&](QWidget *w) {
            visto = w;
            for (QLabel *l : w->findChildren<QLabel *>()) {
                rotulosVistos << l->text();
                // The label texts and their buddies' fields are collected in the same order, so
                // the two lists line up one to one.
                camposVistos << campoDe(l->buddy());
            }
            // Every navigator button is visited, in enum order, to compare its tooltip with the
            // expected list.
            for (int b = 0; b < DBNavigator::ButtonCount; ++b)
                pistas << navegador(w)->button(DBNavigator::Button(b))->toolTip();
            auto *cerrar = hijo<QPushButton>(w, QStringLiteral("BitBtn1"));
            QCOMPARE(cerrar->text(), QStringLiteral("&Cerrar"));
            QVERIFY(!(cerrar->focusPolicy() & Qt::TabFocus));
            QVERIFY(!cerrar->autoDefault());
            QCOMPARE(w->minimumSize(), w->maximumSize());
            QVERIFY(!(w->windowFlags() &
                      (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QTest::keyClick(w, Qt::Key_Escape); // Escape does not close it
            QVERIFY(w->isVisible());
            QTest::mouseClick(cerrar, Qt::LeftButton);
        });
        ed.editar(e.d(), e.principal.get());
        QCOMPARE(respuestas.seen, QStringList{ed.ident});
    }
    QCOMPARE(visto->objectName(), nombre);
    QCOMPARE(rotulosVistos, rotulos);
    QCOMPARE(camposVistos, campos);
    QCOMPARE(pistas, (QStringList{"Primer registro", "Registro anterior", "Siguiente registro",
                                  "Último registro", "Insertar registro", "Borrar registro",
                                  "Editar regisro", "Validar", "Cancelar", "Refrescar datos"}));
    // Kept, hidden, and the same window serves the next opening.
    QCOMPARE(static_cast<QWidget *>(findWindow<QDialog>(nombre)), visto);
    QVERIFY(!visto->isVisible());
    ModalAnswers &otra = e.respuestas;
    QWidget *segundo = nullptr;
    // The second opening must hand the answer the very widget the first one showed.
    otra.push([&](QWidget *w) {
        segundo = w;
        cancelarYCerrar(w);
    });
    ed.editar(e.d(), e.principal.get());
    QCOMPARE(segundo, visto);
    QVERIFY(!e.vigia.fired());
}

// The insert on DSarmarios reaches the main window's hook, which opens the editor in Insert with
// INSTALACION set to 10. Typing 7, then Tab, then Insert saves that row and starts another. The
// counts check this: three records (seeded row 100, the saved row and the new pending one), and
// aperturasArmarios at 2. The second insert also reached the hook, yet init's check shows no
// second window was shown.
void TstArmarios::insertFromMainWindowOpensEditorOnce() {
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        QCOMPARE(d.DSarmarios().state(), State::Insert);
        QCOMPARE(d.DSarmarios()["INSTALACION"].asInteger(), 10);
        auto *columna = hijo(w, QStringLiteral("DBEdit1"));
        columna->setFocus();
        QTest::keyClicks(columna, QStringLiteral("7"));
        QTest::keyClick(columna, Qt::Key_Tab);
        QWidget *celdas = hijo(w, QStringLiteral("DBEdit2"));
        // Focus moves only after the Tab is processed, so the test waits for it instead of
        // checking at once.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), celdas, kWindowWait);
        QTest::keyClick(celdas, Qt::Key_Insert); // saves the row, starts another, here
        QVERIFY(w->isVisible());
        QCOMPARE(d.DSarmarios().state(), State::Insert);
        QCOMPARE(d.DSarmarios().recordCount(), 3);
        QCOMPARE(e.principal->aperturasArmarios, 2);
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    d.DSarmarios().insert(); // as the main window's navigator or grid does
    QCOMPARE(respuestas.seen, QStringList{kArmarios});
    QCOMPARE(
        e.visto("select count(*) from INSTALACION_ARMARIO where INSTALACION=10 and N_COLUMNAS=7")
            .toInt(),
        1);
    QCOMPARE(d.DSarmarios().state(), State::Insert); // the new row stays pending
    QVERIFY(!e.vigia.fired());
}

// Column 2 already belongs to cabinet 100, so Insert is refused with an error box. The key is sent
// through luego so that box opens after the first answer has returned. ok() then dismisses the
// error, and the third answer is given to the editor again.
void TstArmarios::duplicateColumnRefusedOnInsert() {
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        auto *columna = hijo(w, QStringLiteral("DBEdit1"));
        columna->setFocus();
        QTest::keyClicks(columna, QStringLiteral("2")); // cabinet 100 has column 2
        QTest::keyClick(columna, Qt::Key_Tab);
        QWidget *celdas = hijo(w, QStringLiteral("DBEdit2"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), celdas, kWindowWait);
        luego([celdas] { QTest::keyClick(celdas, Qt::Key_Insert); });
    });
    respuestas.push(ModalAnswers::ok());
    respuestas.push([&](QWidget *w) {
        QCOMPARE(d.DSarmarios().state(), State::Insert); // no new row was started
        // Two records: cabinet 100 and the refused pending row, which still holds column 2.
        QCOMPARE(d.DSarmarios().recordCount(), 2);
        QCOMPARE(d.DSarmarios()["N_COLUMNAS"].asInteger(), 2);
        cancelarYCerrar(w);
    });
    d.DSarmarios().insert();
    QCOMPARE(
        respuestas.seen,
        (QStringList{kArmarios,
                     kAplicacion + "|Este número de columna ya existe en esta instalación.|error",
                     kArmarios}));
    // Only cabinet 100 is in the database; the refused row was never written.
    QCOMPARE(e.visto("select count(*) from INSTALACION_ARMARIO where INSTALACION=10").toInt(), 1);
    QVERIFY(!e.vigia.fired());
}

// Insert pressed in the box just typed into, without leaving it first.
void TstArmarios::insertRightAfterTypingSavesTheRow() {
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        auto *columna = hijo(w, QStringLiteral("DBEdit1"));
        columna->setFocus();
        QTest::keyClicks(columna, QStringLiteral("7"));
        // There is no Tab before Insert, so the 7 still in the box must be taken into the field
        // before the row is posted.
        QTest::keyClick(columna, Qt::Key_Insert);
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    d.DSarmarios().insert();
    QCOMPARE(respuestas.seen, QStringList{kArmarios});
    QCOMPARE(e.visto("select count(*) from INSTALACION_ARMARIO where N_COLUMNAS=7").toInt(), 1);
    QVERIFY(!e.vigia.fired());
}

// The rows cover edit boxes, lookup boxes and the memo of both editors. The Ctrl and Alt rows
// check that a modifier held with Insert still starts a new row.
void TstArmarios::insertKeyInEveryField_data() {
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    const Qt::KeyboardModifiers nada = Qt::NoModifier;
    QTest::newRow("cabinet type box") << "armarios"
                                      << "DBLookupComboBox1" << nada;
    QTest::newRow("cabinet cells edit") << "armarios"
                                        << "DBEdit2" << nada;
    QTest::newRow("cabinet branch arrangement box, Ctrl")
        << "armarios"
        << "DBLookupComboBox3" << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("branch staircase edit") << "derivaciones"
                                           << "DBEdit1" << nada;
    QTest::newRow("branch supply type box") << "derivaciones"
                                            << "DBLookupComboBox1" << nada;
    QTest::newRow("branch earth section edit, Alt")
        << "derivaciones"
        << "DBEdit8" << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("branch observations memo") << "derivaciones"
                                              << "DBMemo1" << nada;
}

// Insert in any field leaves the editor open with a new row: two records (the seeded one and the
// new one), with INSTALACION set to 10.
void TstArmarios::insertKeyInEveryField() {
    QFETCH(QString, cual);
    QFETCH(QString, control);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    EntornoEditores e(false, semilla());
    const Editor ed = editor(cual);
    db::RecordSet &rs = ed.conjunto(e.d());
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        QWidget *c = hijo(w, control);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Insert, modificadores);
        QVERIFY(w->isVisible());
        QCOMPARE(rs.state(), State::Insert);
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs["INSTALACION"].asInteger(), 10);
        cancelarYCerrar(w);
    });
    ed.editar(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{ed.ident});
    QVERIFY(!e.vigia.fired());
}

// clave is the field the box's Delete must clear, and intactas lists the fields of the same row
// that must keep their values.
void TstArmarios::deleteKeyClearsLookupKey_data() {
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QStringList>("intactas");
    QTest::newRow("cabinet type") << "armarios"
                                  << "DBLookupComboBox1"
                                  << "TIPO" << QStringList{"DISPOSICION", "DISPOSICION_DI"};
    QTest::newRow("cabinet arrangement") << "armarios"
                                         << "DBLookupComboBox2"
                                         << "DISPOSICION" << QStringList{"TIPO", "DISPOSICION_DI"};
    QTest::newRow("cabinet branch arrangement")
        << "armarios"
        << "DBLookupComboBox3"
        << "DISPOSICION_DI" << QStringList{"TIPO", "DISPOSICION"};
    QTest::newRow("branch supply type") << "derivaciones"
                                        << "DBLookupComboBox1"
                                        << "TIPO_SUMINISTRO" << QStringList{"ESCALERA"};
}

// Delete in a lookup box puts the row in Edit, nulls only the box's key field and blanks its shown
// text.
void TstArmarios::deleteKeyClearsLookupKey() {
    QFETCH(QString, cual);
    QFETCH(QString, control);
    QFETCH(QString, clave);
    QFETCH(QStringList, intactas);
    EntornoEditores e(false, semilla());
    const Editor ed = editor(cual);
    db::RecordSet &rs = ed.conjunto(e.d());
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        auto *caja = hijo<platform::DBLookupComboBox>(w, control);
        // The seeded row has a value for every key checked, so the box must show text before
        // Delete.
        QVERIFY(!caja->shownText().isEmpty());
        caja->setFocus();
        QTest::keyClick(caja, Qt::Key_Delete);
        QCOMPARE(rs.state(), State::Edit);
        QVERIFY(rs[clave].isNull());
        QCOMPARE(caja->shownText(), QString());
        for (const QString &otra : intactas)
            QVERIFY2(!rs[otra].isNull(), qPrintable(otra));
        cancelarYCerrar(w);
    });
    ed.editar(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{ed.ident});
    QVERIFY(!e.vigia.fired());
}

void TstArmarios::sentInstallationIsViewOnly_data() {
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tecla");
    QTest::newRow("cabinet: typing cells") << "armarios"
                                           << "DBEdit2" << int(Qt::Key_5);
    QTest::newRow("cabinet: Insert in column") << "armarios"
                                               << "DBEdit1" << int(Qt::Key_Insert);
    QTest::newRow("cabinet: Delete in arrangement") << "armarios"
                                                    << "DBLookupComboBox2" << int(Qt::Key_Delete);
    QTest::newRow("branch: typing staircase") << "derivaciones"
                                              << "DBEdit1" << int(Qt::Key_C);
    QTest::newRow("branch: typing observations") << "derivaciones"
                                                 << "DBMemo1" << int(Qt::Key_X);
    QTest::newRow("branch: Insert in observations") << "derivaciones"
                                                    << "DBMemo1" << int(Qt::Key_Insert);
    QTest::newRow("branch: Delete in supply type") << "derivaciones"
                                                   << "DBLookupComboBox1" << int(Qt::Key_Delete);
}

// With the installation sent, typing, Insert or Delete in any field brings up the blocking error:
// kBloqueo followed by a full stop. After ok() dismisses it, the row must still be in Browse,
// still be the only one, and hold every value read before the opening.
void TstArmarios::sentInstallationIsViewOnly() {
    QFETCH(QString, cual);
    QFETCH(QString, control);
    QFETCH(int, tecla);
    EntornoEditores e(false, semilla(QStringLiteral("S")));
    QVERIFY(e.principal->enviado);
    const Editor ed = editor(cual);
    db::RecordSet &rs = ed.conjunto(e.d());
    // The snapshot is taken before the editor opens, so it holds the row exactly as seeded.
    QVariantList antes;
    for (int i = 0; i < rs.fieldCount(); ++i)
        antes << rs.fieldAt(i).value();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        QWidget *c = hijo(w, control);
        c->setFocus();
        if (auto *linea = qobject_cast<QLineEdit *>(c))
            linea->home(false); // where a masked box has room
        // The key goes through luego because the error box it causes is itself modal.
        luego([c, tecla] { QTest::keyClick(c, Qt::Key(tecla)); });
    });
    respuestas.push(ModalAnswers::ok());
    respuestas.push([&](QWidget *w) {
        QCOMPARE(rs.state(), State::Browse);
        QCOMPARE(rs.recordCount(), 1);
        QVariantList despues;
        for (int i = 0; i < rs.fieldCount(); ++i)
            despues << rs.fieldAt(i).value();
        QCOMPARE(despues, antes);
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    ed.editar(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen,
             (QStringList{ed.ident, kAplicacion + u'|' + kBloqueo + ".|error", ed.ident}));
    QVERIFY(!e.vigia.fired());
}

// Typed letters come out upper-case, accented ones and ñ included, while digits and punctuation
// stay as they are. Of 155 x's typed, only the first 150 are kept, matching the memo's maxLength.
void TstArmarios::observationsUpperCase_data() {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("ñ") << "ñ"
                       << "Ñ";
    QTest::newRow("accented letters and ñ") << "peña ñandú ÿ"
                                            << "PEÑA ÑANDÚ Ÿ";
    QTest::newRow("other characters unchanged") << "ç 1,5/x-y."
                                                << "Ç 1,5/X-Y.";
    QTest::newRow("151st character refused") << QString(155, u'x') << QString(150, u'X');
}

// typeText types one character at a time, as a person would. The result is checked in three
// places: the memo, the record set after Post, and the saved row 200.
void TstArmarios::observationsUpperCase() {
    QFETCH(QString, tecleado);
    QFETCH(QString, esperado);
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    QString enMemo;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        auto *memo = hijo<platform::DBMemo>(w, QStringLiteral("DBMemo1"));
        QCOMPARE(memo->maxLength(), 150);
        memo->setFocus();
        typeText(memo, tecleado);
        enMemo = memo->toPlainText();
        navegador(w)->click(DBNavigator::Post);
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    editarDerivacion(d, e.principal.get());
    QCOMPARE(enMemo, esperado);
    QCOMPARE(d.DSderivaciones()["OBSERVACIONES"].asString(), esperado);
    QCOMPARE(e.visto("select OBSERVACIONES from INSTALACION_DERIVACIONES where ID=200").toString(),
             esperado);
    QVERIFY(!e.vigia.fired());
}

// Pasted text keeps its case, and only what is typed after it is upper-cased. That gives "Peña y
// ñu" followed by " AÑADIDO".
void TstArmarios::pastedObservationsKeepTheirCase() {
    EntornoEditores e(false, semilla());
    QString enMemo;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        auto *memo = hijo<platform::DBMemo>(w, QStringLiteral("DBMemo1"));
        memo->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("Peña y ñu"));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        typeText(memo, QStringLiteral(" añadido"));
        enMemo = memo->toPlainText();
        cancelarYCerrar(w);
    });
    editarDerivacion(e.d(), e.principal.get());
    QCOMPARE(enMemo, QStringLiteral("Peña y ñu AÑADIDO"));
    QVERIFY(!e.vigia.fired());
}

// guardado is what must be saved; the test types it in lower case. "b" is stored as "B", and "3"
// is stored unchanged.
void TstArmarios::typingOnEmptyListDoesNotOpenTwice_data() {
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("cabinet column") << "armarios"
                                    << "DBEdit1"
                                    << "N_COLUMNAS"
                                    << "3";
    QTest::newRow("branch staircase") << "derivaciones"
                                      << "DBEdit1"
                                      << "ESCALERA"
                                      << "B";
}

// Both child tables are empty. Typing into an edit box starts an insert. The open counts add up to
// 1, so that insert reached the main window's hook once, and init's warning check shows the editor
// on screen was not shown again.
void TstArmarios::typingOnEmptyListDoesNotOpenTwice() {
    QFETCH(QString, cual);
    QFETCH(QString, control);
    QFETCH(QString, campo);
    QFETCH(QString, guardado);
    EntornoEditores e(false, semilla(QStringLiteral("N"), false));
    const Editor ed = editor(cual);
    db::RecordSet &rs = ed.conjunto(e.d());
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        QVERIFY(rs.isEmpty());
        auto *c = hijo<QLineEdit>(w, control);
        c->setFocus();
        // The caret goes to the start so a masked box fills from its first position.
        c->home(false);
        QTest::keyClicks(c, guardado.toLower()); // edit on an empty list inserts
        QCOMPARE(rs.state(), State::Insert);
        navegador(w)->click(DBNavigator::Post);
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    ed.editar(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{ed.ident});
    QCOMPARE(e.principal->aperturasArmarios + e.principal->aperturasDerivaciones, 1);
    QCOMPARE(rs.state(), State::Browse);
    QCOMPARE(rs[campo].asString(), guardado);
    QVERIFY(!e.vigia.fired());
}

// After End and Backspace, the seeded 8 is replaced by 9. Closing without Post or Cancel leaves
// the row in Edit, and the database keeps 8.
void TstArmarios::closingSavesNothing() {
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push([&](QWidget *w) {
        auto *celdas = hijo(w, QStringLiteral("DBEdit2"));
        celdas->setFocus();
        QTest::keyClick(celdas, Qt::Key_End);
        QTest::keyClick(celdas, Qt::Key_Backspace);
        QTest::keyClicks(celdas, QStringLiteral("9"));
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    editarArmario(d, e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{kArmarios});
    QCOMPARE(d.DSarmarios().state(), State::Edit); // neither saved nor cancelled
    QCOMPARE(e.visto("select N_CELDAS from INSTALACION_ARMARIO where ID=100").toInt(), 8);
    QVERIFY(!e.vigia.fired());
}

// A click past the text of a partly filled masked box in the branch editor leaves the caret at
// its first unfilled position: what is typed follows what is there, and is saved so.
void TstArmarios::clickInMaskedBoxTypesFromFirstFreePosition() {
    EntornoEditores e(false, semilla());
    TDatos &d = e.d();
    QString mostrado;
    e.respuestas.push([&](QWidget *w) {
        auto *escalera = hijo<platform::DBEdit>(w, QStringLiteral("DBEdit1"));
        // The click lands 4 pixels from the right edge at mid-height, well past the seeded 'A'.
        QTest::mouseClick(escalera, Qt::LeftButton, {},
                          QPoint(escalera->width() - 4, escalera->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), escalera, kWindowWait);
        QTest::keyClicks(escalera, QStringLiteral("b"));
        mostrado = escalera->text();
        navegador(w)->click(DBNavigator::Post);
        QTest::mouseClick(hijo(w, QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    editarDerivacion(d, e.principal.get());
    // The box shows AB padded with the mask's blanks, while the saved value has no trailing
    // blanks.
    QCOMPARE(mostrado, QStringLiteral("AB    "));
    QCOMPARE(e.visto("select ESCALERA from INSTALACION_DERIVACIONES where ID=200").toString(),
             QStringLiteral("AB"));
    QVERIFY(!e.vigia.fired());
}

// QTest::qExec runs every private slot, data rows included, and returns non-zero when any of them
// fails.
int runArmariosTests(int argc, char **argv) {
    TstArmarios t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_armarios.moc"
