// The main window driven as a person would: keys, clicks and answers to its dialogs, against a
// real database with the demo data.

#include "app/Aplicacion.h"
#include "app/PestanaEnvios.h"
#include "app/StBrowser.h"
#include "app/Uinstalaciones.h"
#include "app/VistaPdf.h"
#include "data/UDatos.h"
#include "tests/app/Arranque.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/SeedRows.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestDatos.h"
#include "tests/common/VentanaFalsa.h"
#include "tests/common/TypeText.h"
#include "tests/common/WindowWait.h"

#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DBLookupComboBox.h"
#include "platform/controls/DBNavigator.h"
#include "platform/controls/DBRadioGroup.h"
#include "platform/controls/SpeedButton.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using platform::DBEdit;
using platform::DBGrid;
using platform::DBLookupComboBox;
using platform::DBNavigator;
using platform::DBRadioGroup;

namespace {

// Prefix of every error box as ModalAnswers records it here: the box's title followed by "|". The
// full records used below then add the text and a final "|error".
const QString kCaja = QStringLiteral("Trelmavondis|");
const QString kBloqueo =
    kCaja +
    QStringLiteral("No es posible modificar los registros de una instalacion enviada.|error");
// The copy button's question as recorded: title and text only, with no "|error" tail. The tests
// expect it before any error box the copy raises.
const QString kPreguntaCopia =
    QStringLiteral("Confirmación|¿Desea copiar la instalación actual a una nueva?");

// The demo installations used here: 1 is sent, 4 has every lookup key filled, 5 is the newest.
constexpr int kEnviada = 1;
// Tests that press Delete on a lookup box go here, because they first assert that the key behind
// the box is not null on this row.
constexpr int kCompleta = 4;
// Start-up leaves this installation current, which the tests assert before relying on it. A copy's
// new ID must be greater than this one.
constexpr int kUltima = 5;

// The program's start-up order: the window, then the data module connected to a fresh
// database, then the binding. The data module goes first at the end, as in the program.
struct Ventana {
    // `demo` chooses whether TestDatabase loads the demo rows. `semilla` statements run before the
    // window exists, so start-up reads them. The window is created before the data module because
    // TDatos receives its pointer. The result of arrancar is only stored; each test that needs a
    // running window checks `activa` itself.
    explicit Ventana(bool demo = true, const QStringList &semilla = {}) : tdb(demo) {
        // Seeding here, before start-up, lets a test add rows that start-up must already see.
        // firstButtonShowsTheFirstOfMany adds two hundred this way.
        tdb.seed(semilla);
        ventana = std::make_unique<TFinstalacion>();
        datos = std::make_unique<TDatos>(ventana.get());
        // arrancar connects the data module to `tdb` and binds the window. A false result does not
        // stop construction; it only leaves `activa` false.
        activa = arrancar(tdb, *ventana, *datos);
    }
    // Any edit still open on the four record sets is cancelled first. Otherwise destroying the
    // data module could try to save half-typed rows or raise a message box after the test has
    // ended.
    ~Ventana() {
        // Nothing left for the shutdown to save or to complain about.
        for (db::RecordSet *r : {&datos->DSarmarios(), &datos->DSderivaciones(), &datos->DSadjuntos(),
                                 &datos->DSinstalacion()})
            if (r->editing())
                r->cancel();
        // The explicit resets run in the body, before any member is destroyed: first the data
        // module, then the window. `tdb`, the first member, outlives both.
        datos.reset();
        ventana.reset();
    }

    // Looks up a descendant by object name, at any depth, as type W. A missing or differently
    // typed widget stops the whole run with qFatal, since every caller would go on to dereference
    // the pointer.
    template <class W = QWidget> W *hijo(const QString &nombre) const {
        W *w = ventana->findChild<W *>(nombre);
        if (!w)
            qFatal("La ventana no tiene %s", qPrintable(nombre));
        return w;
    }
    // The installation record set, the one every navigator move and the sent lock act on. The
    // armarios, derivaciones and adjuntos sets are handled separately where a test needs them.
    db::RecordSet &inst() const { return datos->DSinstalacion(); }
    // Makes installation `id` current through a locate on the ID column. An unknown id is fatal,
    // because callers assume the current row is that installation.
    void ir(int id) const {
        if (!inst().locate(QStringLiteral("ID"), id))
            qFatal("No existe la instalación %d", id);
    }
    // A button of a navigator, pressed with the mouse.
    void pulsar(const char *navegador, DBNavigator::Button boton) const {
        // Clicks the navigator's own button widget rather than calling the record set, so the
        // navigator's click handling runs as it would for a user. That includes the Delete
        // confirmation.
        QTest::mouseClick(hijo<DBNavigator>(QLatin1String(navegador))->button(boton),
                          Qt::LeftButton);
    }
    void clic(const char *nombre) const {
        // QTest clicks the centre of the widget when no position is given.
        QTest::mouseClick(hijo(QLatin1String(nombre)), Qt::LeftButton);
    }

    // Declared first, so it is constructed before the window and data module need it, and
    // destroyed after both.
    TestDatabase tdb;
    std::unique_ptr<TFinstalacion> ventana;
    std::unique_ptr<TDatos> datos;
    // Whatever arrancar returned; false means start-up did not finish.
    bool activa = false;
};

// Answers the browse dialog: the item at `ruta` is chosen and confirmed.
ModalAnswers::Answer examinar(const QString &ruta) {
    // Returns an answer that ModalAnswers runs when the next modal appears. It chooses `ruta` in
    // the browse dialog and clicks its accept button. If that modal is not an StBrowser, QVERIFY
    // fails the test and leaves the lambda without choosing anything.
    return [ruta](QWidget *w) {
        auto *d = qobject_cast<StBrowser *>(w);
        QVERIFY(d);
        d->elegir(ruta);
        QTest::mouseClick(d->botonAceptar(), Qt::LeftButton);
    };
}

QString enBase(const TestDatabase &tdb, const QString &sql) {
    // Reads a single value through `tdb.attach()`, so what it returns is the database's content,
    // not the window's record buffers. A missing row or null yields an empty string.
    return tdb.attach()->scalar(sql).toString();
}

int cuenta(const TestDatabase &tdb, const QString &sql) {
    // Same query path as enBase, read as an integer, for the count(*) checks. A null result
    // becomes 0.
    return tdb.attach()->scalar(sql).toInt();
}

// Finds the label whose buddy is `control` by scanning every label in the window, and returns the
// first one found. It returns nullptr when no label names that control, which the caller reports
// as "sin rótulo".
QLabel *rotuloDe(const QWidget *ventana, const QWidget *control) {
    for (QLabel *l : ventana->findChildren<QLabel *>())
        if (l->buddy() == control)
            return l;
    return nullptr;
}

} // namespace

// Each slot is one test run by QTest::qExec in declaration order. A slot with the suffix _data
// supplies rows to the slot of the same name, which then runs once per row with a fresh Ventana.
class TstInstalaciones : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot.
    void initTestCase();

    void bindingsAndCaptions_data();
    void bindingsAndCaptions();
    void windowFrameTabsAndGrids();
    void windowFitsScreen();
    void lookupBoxesShowTheRecordsNames();
    void firstButtonShowsTheFirstOfMany();
    void clickInMaskedBoxTypesFromFirstFreePosition_data();
    void clickInMaskedBoxTypesFromFirstFreePosition();
    void keysThatStartAnEditAreKept_data();
    void keysThatStartAnEditAreKept();
    void typingReplacesExpedientAtStartAndAfterInsert();
    void buttonsHintsAndLaterFeatures();

    void deleteKeyClearsLookup_data();
    void deleteKeyClearsLookup();
    void deleteKeyOnSentInstallationIsRefused();
    void deleteKeyOnProvinceEmptiesLocation();

    void decimalCommaInEdits_data();
    void decimalCommaInEdits();
    void decimalCommaInBranchGrid_data();
    void decimalCommaInBranchGrid();

    void sentBoxClickedSavesAndLocks_data();
    void sentBoxClickedSavesAndLocks();
    void sentBoxFollowsMovesWithoutSaving();
    void sentBoxOnNewInstallationWithoutExpedient();

    void locationListsFetchedWholeOnEntry();
    void tabChangeFocusesGrid_data();
    void tabChangeFocusesGrid();

    void attachStoresPathAndCommits();
    void sendsTabListsTheInstallationsSends();
    void attachCancelledStoresNothing();
    void attachOverLongPathIsRefused();
    void attachOnSentInstallationIsRefused();
    void deleteAllOnSentInstallation();

    void copyCarriesPendingChanges();
    void copyAnsweredNoCopiesNothing();
    void copyStopsWhenSavingFails();
    void copyFailureIsReported_data();
    void copyFailureIsReported();

    void closeButtonClosesWindow();

private:
    // A folder that exists for the whole run and is removed when the test object is destroyed at
    // the end of main. initTestCase points the configuration search path at it.
    QTemporaryDir m_config;
};

// Set before any Ventana is built, so every window in the run starts from the same empty
// configuration.
void TstInstalaciones::initTestCase() {
    // An empty configuration folder: no registry key, no error box at creation.
    qputenv("XDG_CONFIG_DIRS", m_config.path().toLocal8Bit());
}

// ---------------------------------------------------------------- layout

void TstInstalaciones::bindingsAndCaptions_data() {
    // Object name of the control, as hijo finds it.
    QTest::addColumn<QString>("control");
    // Name of the installation field the control must be bound to.
    QTest::addColumn<QString>("campo");
    // Text expected both on the control's caption and as its accessible name.
    QTest::addColumn<QString>("rotulo");
    // One row per field control: object name, field name, caption. DBLookupComboBox5 shows the
    // same caption as DBEdit11, because the two sit side by side under one label.
    const char *filas[][3] = {
        {"DBEdit2", "EXPEDIENTE", "Expediente:"},
        {"DBEdit1", "ID", "Identificador:"},
        {"DBLookupComboBox1", "Ntiposuministro", "Tipo de suministro:"},
        {"DBEdit3", "POTENCIA", "Potencia:"},
        {"DBLookupComboBox2", "Ninstalador", "Instalador autorizado:"},
        {"DBLookupComboBox3", "Ngestor", "Gestor de Rostelvia:"},
        {"DBEdit4", "FECHA", "Fecha entrega:"},
        {"DBEdit5", "LOCALIZA_CALLE", "Calle / plaza:"},
        {"DBEdit6", "LOCALIZA_PORTAL", "Portal:"},
        {"DBLookupComboBox4", "Ntipobis", "Tipo Bis:"},
        {"DBEdit7", "LOCALIZA_BIS", "Bis:"},
        {"DBEdit8", "LOCALIZA_ESCALERA", "Escalera:"},
        {"DBEdit9", "LOCALIZA_PISO", "Piso:"},
        {"DBEdit10", "LOCALIZA_PUERTA", "Puerta:"},
        {"DBEdit11", "LOCALIZA_CODIGO_PROVINCIA", "Código: Provincia:"},
        {"DBLookupComboBox5", "Nprovincia", "Código: Provincia:"}, // the code box's caption
        {"DBLookupComboBox16", "Nmunicipio", "Municipio:"},
        {"DBLookupComboBox18", "Nentidadpoblacion", "Entidad de población:"},
        {"DBEdit12", "LOCALIZA_CODIGO_POSTAL", "Código postal:"},
        {"DBEdit13", "SOLICITANTE_NOMBRE", "Nombre y  Apellidos o Razón Social:"},
        {"DBEdit14", "SOLICITANATE_NIF", "N.I.F./C.I.F.:"},
        {"DBEdit15", "SOLICITANTE_TELEFONO", "Teléfono:"},
        {"DBEdit16", "SOLICITANTE_NOTA", "Observaciones:"},
        {"DBLookupComboBox6", "Ntipoacometida", "Tipo:"},
        {"DBLookupComboBox7", "Ncable", "Tipo de cable:"},
        {"DBEdit17", "ACOMETIDA_LONGITUD", "Longitud:"},
        {"DBEdit18", "MAPRED_CT", "C.T.:"},
        {"DBEdit19", "MAPRED_LINEA", "Línea:"},
        {"DBEdit20", "MAPRED_UTM_X", "X:"},
        {"DBEdit21", "MAPRED_UTM_Y", "Y:"},
        {"DBLookupComboBox8", "CodCGP", "Nº. CGP:"},
        {"DBLookupComboBox9", "Ncgp", "Descripción:"},
        {"DBLookupComboBox10", "Ntipocaja", "Tipo Caja / Tipo CPM:"},
        {"DBLookupComboBox11", "Intensidadbase", "Intensidad base:"},
        {"DBLookupComboBox12", "IntensidadFusible", "Intensidad fusible:"},
        {"DBLookupComboBox13", "Ntipotension", "Tensión:"},
        {"DBLookupComboBox14", "Nubicacion", "Ubicación:"},
        {"DBEdit22", "CGP_UBICACION_OTRO", "Otra ubicación:"},
        {"DBLookupComboBox15", "Nnaturaleza", "Naturaleza:"},
        {"DBEdit23", "CGP_NATURAL_OTRO", "Otra naturaleza:"},
        {"DBEdit24", "CGP_LOCALIZACION",
         "Dirección de su localización (si no es la del suministro):"},
        {"DBRadioGroup1", "LINEAGENERAL_NORDEN", "Nº de Orden"},
        {"DBEdit25", "LINEAGENERAL_LONGITUD", "Longitud:"},
        {"DBRadioGroup2", "LINEAGENERAL_MATERIAL", "Material conductor"},
        {"DBEdit26", "LINEAGENERAL_SECCION", "Sección fases:"},
        {"DBEdit27", "LINEAGENERAL_SECCIONNEUTRO", "Sección neutro:"},
        {"DBLookupComboBox17", "Nsituacionportal", "Situación Portal:"},
        {"DBLookupComboBox19", "Ncentralizacion", "Centralización:"},
        {"DBEdit28", "MEDIDA_CENTRALIZACION_OTRO", "Otra centralización:"},
        {"DBLookupComboBox20", "NLocalizacion", "Localizacion:"},
        {"DBEdit29", "MEDIDA_LOCALIZACION_OTRO", "Otra localización:"},
        {"DBEdit30", "MEDIDA_DIRECCION",
         "Dirección de su localización (si no es la del suministro):"},
    };
    // Each row is named after the control's object name, so a failure names the widget that broke.
    for (const auto &f : filas)
        QTest::newRow(f[0]) << QString::fromUtf8(f[0]) << QString::fromUtf8(f[1])
                            << QString::fromUtf8(f[2]);
}

// Every field control shows its field of the current installation, under its caption, which
// is its buddy (a radio group carries the caption as its title).
void TstInstalaciones::bindingsAndCaptions() {
    QFETCH(QString, control);
    QFETCH(QString, campo);
    QFETCH(QString, rotulo);
    Ventana v;
    // Looked up as a plain QWidget; the branches below decide which control kind it is.
    QWidget *w = v.hijo(control);
    db::DataSource *fuente = nullptr;
    db::Field *f = nullptr;
    QString titulo;
    // A control of none of the three kinds leaves `fuente` and `f` null, so the compare and
    // QVERIFY below fail for it.
    if (auto *e = qobject_cast<DBEdit *>(w)) {
        fuente = e->dataSource();
        f = e->field();
    } else if (auto *c = qobject_cast<DBLookupComboBox *>(w)) {
        fuente = c->dataSource();
        f = c->field();
        // A lookup box must show its field's display text. The empty string is the expectation
        // when it has no field, and QVERIFY below then fails the row.
        QCOMPARE(c->shownText(), f ? f->displayText() : QString());
    } else if (auto *r = qobject_cast<DBRadioGroup *>(w)) {
        fuente = r->dataSource();
        f = r->field();
        titulo = r->title();
    }
    // All these controls must be bound to the installation's data source, not to one of the child
    // grids' sources.
    QCOMPARE(fuente, &v.datos->Sinstalacion());
    QVERIFY(f);
    QCOMPARE(f->name(), campo);
    // A radio group carries its caption as its own title. Every other control is checked through
    // the label whose buddy it is.
    if (!titulo.isEmpty())
        QCOMPARE(titulo, rotulo);
    else if (control != QLatin1String("DBLookupComboBox5")) { // shares the code box's caption
        // The first label whose buddy is this control; its text must equal the row's caption.
        QLabel *l = rotuloDe(v.ventana.get(), w);
        QVERIFY2(l, "sin rótulo");
        QCOMPARE(l->text(), rotulo);
    }
    // What a screen reader says: the caption, and the text the control shows.
    QAccessibleInterface *accesible = QAccessible::queryAccessibleInterface(w);
    QVERIFY(accesible);
    // The accessible name must equal the caption for every row. That includes DBLookupComboBox5,
    // which has no label of its own, and the radio groups, whose caption is their title.
    QCOMPARE(accesible->text(QAccessible::Name), rotulo);
    if (auto *e = qobject_cast<DBEdit *>(w))
        QCOMPARE(accesible->text(QAccessible::Value), e->displayText());
    else if (auto *c = qobject_cast<DBLookupComboBox *>(w)) {
        // For lookup boxes the accessible value is the text the box shows.
        QCOMPARE(accesible->text(QAccessible::Value), c->shownText());
        // Guards against a false pass: without it the value compare could succeed with two empty
        // strings.
        if (campo == QLatin1String("Ntiposuministro")) // a box that shows something
            QVERIFY(!c->shownText().isEmpty());
    }
}

void TstInstalaciones::windowFrameTabsAndGrids() {
    Ventana v;
    QVERIFY(v.activa);
    TFinstalacion *w = v.ventana.get();
    // Title of the window as the test helper reads it from the shown window.
    QCOMPARE(ModalAnswers::shownTitle(w),
             QStringLiteral("ROSTELVIA - Instalaciones Eléctricas de Enlace"));
    // Equal minimum and maximum sizes make the window fixed-size. Together with the missing
    // maximize hint, the user cannot resize it but can still minimize it.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    // At creation: the first tab, the focus in the expedient box.
    auto *tabs = v.hijo<QTabWidget>(QStringLiteral("PageControl1"));
    QCOMPARE(tabs->currentIndex(), 0);
    // Focus arrives once the window is activated, which happens through the event loop, so the
    // check retries until kWindowWait runs out.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), v.hijo(QStringLiteral("DBEdit2")),
                              kWindowWait);

    // Captions of the five tabs exactly, including padding spaces. Each & marks the Alt key for
    // its tab: D, M, I, A and V, the keys tabChangeFocusesGrid presses.
    const QStringList pestanas = {QStringLiteral("   &Datos de la instalación   "),
                                  QStringLiteral("   Cojuntos de &Medida/Armarios   "),
                                  QStringLiteral("   Derivaciones &Individuales   "),
                                  QStringLiteral("Archivos &Adjuntos"),
                                  QStringLiteral("En&víos")};
    QCOMPARE(tabs->count(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tabs->tabText(i), pestanas[i]);

    // Collects a grid's column titles in order. A marker is inserted after any title that is not
    // centred, so an alignment fault shows up in the list diff next to the column's name.
    const auto titulos = [&](const char *grid) {
        QStringList t;
        for (const platform::DBGridColumn &c : v.hijo<DBGrid>(QLatin1String(grid))->columns()) {
            t << c.title;
            if (c.titleAlignment != Qt::AlignCenter)
                t << QStringLiteral("(no centrado)");
        }
        return t;
    };
    QCOMPARE(titulos("DBGrid1"), QStringList({"Tipo", "Columna Nº", "Nº Celdas", "Nº Circuitos",
                                              "Disposición armario", "Disposición D.I."}));
    QCOMPARE(titulos("DBGrid2"),
             QStringList({"Escal.", "Planta", "Puerta", "Nº Col.", "Nº Celda", "Tipo Sumnistro",
                          "Sec. F", "Sec. N", "Sec. T",
                          "Observaciones (nº portal, coordenadas UTM finca, etc.)"}));
    QCOMPARE(titulos("DBGrid3"), QStringList({"Dirección", "Descripción"}));
    // Each grid must be bound to its own child data source: armarios, derivaciones and adjuntos,
    // in that order.
    for (const char *g : {"DBGrid1", "DBGrid2", "DBGrid3"})
        QCOMPARE(v.hijo<DBGrid>(QLatin1String(g))->dataSource(),
                 g == QByteArray("DBGrid1")   ? &v.datos->Sarmarios()
                 : g == QByteArray("DBGrid2") ? &v.datos->Sderivaciones()
                                              : &v.datos->Sadjuntos());
    QCOMPARE(v.hijo(QStringLiteral("DBGrid1"))->toolTip(),
             QStringLiteral("Doble clic para detalle"));

    // Twenty lookup combo boxes; the four of the location group announce the Delete key.
    const QList<DBLookupComboBox *> combos = w->findChildren<DBLookupComboBox *>();
    // Exactly twenty. deleteKeyClearsLookup_data lists the same twenty boxes, so adding a box
    // means adding a row there as well.
    QCOMPARE(combos.size(), 20);
    for (const char *c :
         {"DBLookupComboBox4", "DBLookupComboBox5", "DBLookupComboBox16", "DBLookupComboBox18"})
        QCOMPARE(v.hijo(QLatin1String(c))->toolTip(),
                 QStringLiteral("Tecla \"Supr\" para borrar en edición"));

    // The ID box cannot be typed into and is skipped by Tab. The sent check box and the close
    // button are also left out of the Tab chain.
    QVERIFY(v.hijo<DBEdit>(QStringLiteral("DBEdit1"))->isReadOnly());
    QVERIFY(!(v.hijo(QStringLiteral("DBEdit1"))->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(v.hijo(QStringLiteral("CBenviado"))->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(v.hijo(QStringLiteral("BitBtn1"))->focusPolicy() & Qt::TabFocus));
}

// The window has the form's size where the screen holds it. On a lower screen (run again under
// a laptop's 1366x768 and a 1280x720 screen, and under a window manager) it fits the screen's
// free area with its frame: the top bar, the general panel and the location group stay in
// view, only the tabs scroll, vertically, and nothing scrolls sideways.
void TstInstalaciones::windowFitsScreen() {
    Ventana v;
    TFinstalacion *w = v.ventana.get();
    QVERIFY(v.activa);
    const QRect pantalla = w->screen()->availableGeometry();
    // The frame, not just the client area, must lie inside the screen's available area. The check
    // retries because a window manager can place the window after it is shown.
    QTRY_VERIFY_WITH_TIMEOUT(pantalla.contains(w->frameGeometry()), kWindowWait);
    QCOMPARE(w->minimumSize(), w->maximumSize());
    // May be null: the scroll area is only expected when the screen is too small for the form.
    auto *desplazamiento = w->findChild<QScrollArea *>(QStringLiteral("Desplazamiento"));
    auto *pestanas = v.hijo<QTabWidget>(QStringLiteral("PageControl1"));
    // No scroll area other than "Desplazamiento" may contain the tabs. A failure names the
    // offending area.
    for (QScrollArea *a : w->findChildren<QScrollArea *>())
        QVERIFY2(a == desplazamiento || !a->isAncestorOf(pestanas), qPrintable(a->objectName()));
    const QRect ventana = w->rect();
    // Parts that must stay in view without scrolling: the top bar, the general panel, the location
    // group, the close button and the main navigator.
    for (const char *fijo : {"Panel1", "Panel2", "GroupBox1", "BitBtn1", "DBNavigator1"}) {
        QWidget *c = v.hijo(QLatin1String(fijo));
        QVERIFY2(ventana.contains(QRect(c->mapTo(w, QPoint()), c->size())), fijo);
    }
    // No scroll area means the form fits the screen. The window must then have exactly the
    // client's preferred size, and the whole tab widget must show.
    if (!desplazamiento) {
        QCOMPARE(w->size(), v.hijo(QStringLiteral("Cliente"))->sizeHint());
        QVERIFY(ventana.contains(QRect(pestanas->mapTo(w, QPoint()), pestanas->size())));
        return;
    }
    // The scroll area must hold the tab widget itself, so only the tabs move when scrolling.
    QCOMPARE(desplazamiento->widget(), pestanas);
    // No sideways scrolling: the bar is hidden, its range is zero, and the tabs are no wider than
    // the viewport.
    QVERIFY(!desplazamiento->horizontalScrollBar()->isVisible());
    QCOMPARE(desplazamiento->horizontalScrollBar()->maximum(), 0);
    QVERIFY(pestanas->width() <= desplazamiento->viewport()->width());
    QVERIFY(ventana.contains(QRect(desplazamiento->mapTo(w, QPoint()), desplazamiento->size())));
    // What lies below the screen's edge is brought into view when the keyboard reaches it.
    QWidget *abajo = v.hijo(QStringLiteral("DBEdit30"));
    // Shows the tab page named TabSheet1, the page with DBEdit30 on it, so the box can be reached
    // and scrolled to.
    pestanas->setCurrentIndex(pestanas->indexOf(v.hijo(QStringLiteral("TabSheet1"))));
    // Precondition: the box's centre starts outside the visible viewport. Without it, the check
    // after focusing would pass without any scrolling having happened.
    QVERIFY(!desplazamiento->viewport()->rect().contains(
        abajo->mapTo(desplazamiento->viewport(), abajo->rect().center())));
    // A Tab-reason focus, as the keyboard would give it, is what must make the scroll area bring
    // the box into view.
    abajo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(desplazamiento->viewport()->rect().contains(abajo->mapTo(
                                 desplazamiento->viewport(), abajo->rect().center())),
                             kWindowWait);
    // The top bar is still there, where it was.
    QVERIFY(ventana.contains(QRect(v.hijo(QStringLiteral("Panel1"))->mapTo(w, QPoint()),
                                   v.hijo(QStringLiteral("Panel1"))->size())));
}

// Every lookup box of the installation shows the name of the record's key after every move
// (the navigator through every installation and back, across provinces), a refresh, a
// cancelled edit and a deletion; the municipality and the population entity, whose lists the
// move reads again, with the names the database gives their codes.
void TstInstalaciones::lookupBoxesShowTheRecordsNames() {
    Ventana v;
    QVERIFY(v.activa);
    ModalAnswers modal;
    QList<DBLookupComboBox *> cajas;
    // Only the boxes bound to the installation; the check applies to each of them at every step.
    for (DBLookupComboBox *c : v.ventana->findChildren<DBLookupComboBox *>())
        if (c->dataSource() == &v.datos->Sinstalacion())
            cajas << c;
    // A lower bound, so the loop below cannot pass because the list is empty.
    QVERIFY(cajas.size() >= 10);
    auto *municipio = v.hijo<DBLookupComboBox>(QStringLiteral("DBLookupComboBox16"));
    auto *entidad = v.hijo<DBLookupComboBox>(QStringLiteral("DBLookupComboBox18"));
    // Name the database gives to the code in `columna` of installation `id`. Both municipality and
    // entity codes are looked up in the population entity table, matched by the installation's
    // province. No match gives an empty string.
    const auto nombre = [&](const char *columna, int id) {
        return enBase(v.tdb, QStringLiteral("select e.NOMBRE_ENTIDAD_POBLACION from INSTALACION i "
                                            "join VORTAN_ENTIDAD_POBLACION e on "
                                            "e.CODIGO_PROVINCIA = i.LOCALIZA_CODIGO_PROVINCIA and "
                                            "e.CODIGO_ENTIDAD_POBLACION = i.%1 where i.ID = %2")
                                 .arg(QLatin1String(columna))
                                 .arg(id));
    };
    // Province codes seen during the walk. They prove the moves crossed provinces, which is when
    // the municipality and entity lists are read again.
    QSet<QString> provincias;
    // Checks the current installation: the municipality and entity boxes show the database's
    // names, and every box shows its field's display text. A box with a non-null key must not show
    // an empty text. A failure names the step, the ID, the box and its text.
    const auto comprobar = [&](const QString &paso) {
        const int id = v.inst()["ID"].asInteger();
        provincias << v.inst()["LOCALIZA_CODIGO_PROVINCIA"].asString();
        const QString donde = paso + QStringLiteral(", ID ") + QString::number(id);
        QCOMPARE(municipio->shownText(), nombre("LOCALIZA_CODIGO_MUNICIPIO", id));
        QCOMPARE(entidad->shownText(), nombre("LOCALIZA_COD_ENTIDAD_POBLAC", id));
        for (DBLookupComboBox *c : cajas)
            QVERIFY2(c->shownText() == c->field()->displayText() &&
                         (c->keyValue().isNull() || !c->shownText().isEmpty()),
                     qPrintable(donde + u' ' + c->objectName() + u' ' + c->shownText()));
    };
    QCOMPARE(v.inst()["ID"].asInteger(), kUltima);
    QVERIFY(!municipio->shownText().isEmpty());
    comprobar(QStringLiteral("al arrancar"));
    v.pulsar("DBNavigator1", DBNavigator::First);
    comprobar(QStringLiteral("primero"));
    // Walks forward from the first installation until the one start-up showed, checking after
    // every Next.
    while (v.inst()["ID"].asInteger() != kUltima) {
        v.pulsar("DBNavigator1", DBNavigator::Next);
        comprobar(QStringLiteral("siguiente"));
    }
    // First then Last, so Last is tested from the opposite end and not as a no-op on the current
    // row.
    v.pulsar("DBNavigator1", DBNavigator::First);
    v.pulsar("DBNavigator1", DBNavigator::Last);
    comprobar(QStringLiteral("último"));
    // Walks back to the sent installation, the first one, checking after every Prior.
    while (v.inst()["ID"].asInteger() != kEnviada) {
        v.pulsar("DBNavigator1", DBNavigator::Prior);
        comprobar(QStringLiteral("anterior"));
    }
    // More than one province seen, so the walk did cross a province change.
    QVERIFY(provincias.size() > 1);
    v.ir(kCompleta);
    v.pulsar("DBNavigator1", DBNavigator::Refresh);
    comprobar(QStringLiteral("refrescar"));
    // Edit followed by Cancel must leave the boxes showing the stored names again.
    v.pulsar("DBNavigator1", DBNavigator::Edit);
    v.pulsar("DBNavigator1", DBNavigator::Cancel);
    comprobar(QStringLiteral("cancelar"));
    // A deletion shows the installation that takes its place.
    v.ir(kCompleta);
    // The installation's armarios, derivaciones and adjuntos are removed row by row first. The
    // navigator's Delete then deletes an installation with no child rows.
    for (db::RecordSet *hijo :
         {&v.datos->DSarmarios(), &v.datos->DSderivaciones(), &v.datos->DSadjuntos()})
        while (!hijo->isEmpty())
            hijo->remove();
    // The navigator asks before deleting; the queued answer presses OK.
    modal.push(ModalAnswers::press(QStringLiteral("OK")));
    v.pulsar("DBNavigator1", DBNavigator::Delete);
    QCOMPARE(modal.takeSeen(), QStringList{"Confirmación|¿Desea eliminar el registro?"});
    // Another installation has taken the deleted one's place as current, and its boxes are checked
    // next.
    QVERIFY(v.inst()["ID"].asInteger() != kCompleta);
    comprobar(QStringLiteral("borrar"));
}

// With more installations than start-up reads from the end, the navigator's First shows the
// first installation, and Next the one after it, in the boxes.
void TstInstalaciones::firstButtonShowsTheFirstOfMany() {
    QStringList semilla;
    // Installations 100 to 299, each with its ID padded with zeros to ten digits as the expedient:
    // 100 gives "0000000100", 299 gives "0000000299".
    for (int id = 100; id < 300; ++id)
        semilla << instalacion(id, QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0')));
    // Demo data plus the two hundred extra rows, seeded before start-up reads.
    Ventana v(true, semilla);
    auto *identificador = v.hijo<DBEdit>(QStringLiteral("DBEdit1"));
    auto *expediente = v.hijo<DBEdit>(QStringLiteral("DBEdit2"));
    // Start-up shows the highest ID, 299, with its padded expedient.
    QCOMPARE(identificador->text(), QStringLiteral("299"));
    QCOMPARE(expediente->text(), QStringLiteral("0000000299"));
    // Expedient of installation `id` as stored, to compare with what the box shows after the move.
    const auto enLaBase = [&](int id) {
        return v.tdb.attach()
            ->scalar(QStringLiteral("select EXPEDIENTE from INSTALACION where ID=%1").arg(id))
            .toString();
    };
    // First must reach ID 1, a demo row, even though start-up read from the other end of two
    // hundred and five rows.
    v.pulsar("DBNavigator1", DBNavigator::First);
    QCOMPARE(identificador->text(), QStringLiteral("1"));
    QCOMPARE(expediente->text(), enLaBase(1));
    // Next after the first row must be ID 2, not a row from the block read at start-up.
    v.pulsar("DBNavigator1", DBNavigator::Next);
    QCOMPARE(identificador->text(), QStringLiteral("2"));
    QCOMPARE(expediente->text(), enLaBase(2));
}

// Where a click in a masked box leaves the caret: at the first unfilled position when it
// lands past it, where it lands otherwise; what is typed then starts there, for each kind of
// mask the window uses.
void TstInstalaciones::clickInMaskedBoxTypesFromFirstFreePosition_data() {
    // Object name of the masked box.
    QTest::addColumn<QString>("caja");
    // Installation field behind the box.
    QTest::addColumn<QString>("campo");
    // Value written before the click. A null QVariant leaves the field empty.
    QTest::addColumn<QVariant>("antes");
    QTest::addColumn<int>("donde"); // the position clicked
    // Keys typed after the click.
    QTest::addColumn<QString>("tecleado");
    // What the box shows afterwards, mask blanks included.
    QTest::addColumn<QString>("mostrado");
    // What the database must hold after the post.
    QTest::addColumn<QVariant>("guardado");
    // Null QVariant, used for the rows that start from an empty field.
    const QVariant nulo;
    // Upper case, any character, "_" for a blank.
    QTest::newRow("escalera vacía, al principio") << "DBEdit8" << "LOCALIZA_ESCALERA" << nulo << 0 << "b" << "B_____" << QVariant("B");
    QTest::newRow("escalera vacía, en medio") << "DBEdit8" << "LOCALIZA_ESCALERA" << nulo << 3 << "b" << "B_____" << QVariant("B");
    QTest::newRow("escalera vacía, al final") << "DBEdit8" << "LOCALIZA_ESCALERA" << nulo << 6 << "b" << "B_____" << QVariant("B");
    // "AB" already there and a click at the end: the caret moves back to position 2, the first
    // free one, so "c" follows to give "ABC".
    QTest::newRow("escalera empezada, al final") << "DBEdit8" << "LOCALIZA_ESCALERA" << QVariant("AB") << 6 << "c" << "ABC___" << QVariant("ABC");
    // A click inside filled text keeps the caret at 1, between A and B. "x" then overwrites the B,
    // and the trailing blanks are not stored.
    QTest::newRow("escalera empezada, dentro") << "DBEdit8" << "LOCALIZA_ESCALERA" << QVariant("ABCD") << 1 << "x" << "AXCD__" << QVariant("AXCD");
    // Digits, literals not stored, a blank shown as a space.
    QTest::newRow("provincia vacía, al final") << "DBEdit11" << "LOCALIZA_CODIGO_PROVINCIA" << nulo << 2 << "29" << "29" << QVariant("29");
    // Digits, all required, "_" for a blank.
    QTest::newRow("código postal vacío, en medio") << "DBEdit12" << "LOCALIZA_CODIGO_POSTAL" << nulo << 3 << "29740" << "29740" << QVariant("29740");
    // Right-aligned digits: optional positions left empty become leading blanks.
    QTest::newRow("CT vacío, en medio") << "DBEdit18" << "MAPRED_CT" << nulo << 4 << "12" << "12       " << QVariant("       12");
    QTest::newRow("UTM X vacía, en medio") << "DBEdit20" << "MAPRED_UTM_X" << nulo << 3 << "123456" << "123456" << QVariant("123456");
}

void TstInstalaciones::clickInMaskedBoxTypesFromFirstFreePosition() {
    QFETCH(QString, caja);
    QFETCH(QString, campo);
    QFETCH(QVariant, antes);
    QFETCH(int, donde);
    QFETCH(QString, tecleado);
    QFETCH(QString, mostrado);
    QFETCH(QVariant, guardado);
    Ventana v;
    QVERIFY(v.activa);
    ModalAnswers modal; // none expected
    v.ir(kCompleta);
    // The field is set to the row's starting value and posted first, so the box shows a known text
    // before the click.
    v.inst().edit();
    v.inst()[campo].setValue(antes);
    v.inst().post();
    auto *edit = v.hijo<DBEdit>(caja);
    // A box whose page is hidden is brought into view by switching to the second tab.
    if (QWidget *pestana = edit->parentWidget(); !pestana->isVisible())
        v.hijo<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    QVERIFY(edit->isVisible());
    // The point of the box where a click puts the caret at `donde`, as the box draws its text.
    int x = -1;
    for (int i = 0; i < edit->width() && x < 0; ++i)
        if (edit->cursorPositionAt(QPoint(i, edit->height() / 2)) == donde)
            x = i;
    QVERIFY(x >= 0);
    // When `donde` is the text's length, the click goes near the right edge instead. For the
    // six-place staircase mask, `donde` 6 clicks past the drawn text, which is the case the
    // first-free-position rule covers.
    if (donde == edit->text().size())
        x = edit->width() - 4; // past the text's end
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    // The click gives focus through the event loop, so this waits before typing.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit, kWindowWait);
    QTest::keyClicks(edit, tecleado);
    QCOMPARE(edit->text(), mostrado);
    // Saves through the navigator, as a user would.
    v.pulsar("DBNavigator1", DBNavigator::Post);
    // Any message box shown means a refusal or validation error. The join puts all of them in the
    // failure text.
    QVERIFY2(modal.seen.isEmpty(), qPrintable(modal.seen.join(u'|')));
    // Compares the column as the database returns it with the expected value, so stored padding
    // and case are checked too.
    QCOMPARE(v.tdb.attach()->scalar(QStringLiteral("select %1 from INSTALACION where ID = %2")
                                        .arg(campo)
                                        .arg(kCompleta)),
             guardado);
}

// Two desks on the newest installation: desk A (a second data module on the same database)
// saves a portal while desk B's window still shows the old one. B selects the whole of a box
// and types: the first key starts the edit, which reads the row again, and the keys apply to
// the fresh value where the user put them; B's save keeps them. For the box A changed and for
// one it did not (whose neighbour then shows A's value).
void TstInstalaciones::keysThatStartAnEditAreKept_data() {
    // Object name of the box desk B types into.
    QTest::addColumn<QString>("caja");
    // Column that box writes.
    QTest::addColumn<QString>("campo");
    QTest::newRow("la que cambió el otro puesto") << "DBEdit6" << "LOCALIZA_PORTAL";
    QTest::newRow("otra") << "DBEdit9" << "LOCALIZA_PISO";
}

void TstInstalaciones::keysThatStartAnEditAreKept() {
    QFETCH(QString, caja);
    QFETCH(QString, campo);
    Ventana v;
    QVERIFY(v.activa);
    ModalAnswers modal; // none expected
    VentanaFalsa vistaA;
    TDatos a(&vistaA);
    // Desk A's data module is connected to the same database and also starts on the newest
    // installation.
    connectDataModule(a, v.tdb);
    QCOMPARE(a.DSinstalacion()["ID"].asInteger(), kUltima);
    QCOMPARE(v.inst()["ID"].asInteger(), kUltima);
    // Desk A changes the portal to "PA" and saves it, while desk B's window still holds the value
    // it read earlier.
    a.DSinstalacion().edit();
    a.DSinstalacion()["LOCALIZA_PORTAL"].setValue(QStringLiteral("PA"));
    a.DSinstalacion().post();

    auto *edit = v.hijo<DBEdit>(caja);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit, kWindowWait);
    // Ctrl+A selects the whole text, so the first key typed replaces it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), edit->text());
    // Typed in lower case; the mask shows it in upper case.
    QTest::keyClicks(edit, QStringLiteral("pb"));
    // "PB" with four blanks, whichever box was typed in.
    QCOMPARE(edit->text(), QStringLiteral("PB____"));
    // The first key put the installation into edit.
    QCOMPARE(v.inst().state(), db::State::Edit);
    // The portal box shows B's typing if B typed there. Otherwise it shows A's "PA", which proves
    // the edit reread the row.
    QCOMPARE(v.hijo<DBEdit>(QStringLiteral("DBEdit6"))->text(),
             campo == QLatin1String("LOCALIZA_PORTAL") ? QStringLiteral("PB____")
                                                       : QStringLiteral("PA____"));
    // B's save must raise no message, for instance none about the row having changed.
    v.pulsar("DBNavigator1", DBNavigator::Post);
    QCOMPARE(modal.seen, QStringList());
    QCOMPARE(v.inst().state(), db::State::Browse);
    // The column B typed in holds "PB".
    QCOMPARE(enBase(v.tdb, QStringLiteral("select %1 from INSTALACION where ID = %2")
                               .arg(campo)
                               .arg(kUltima)),
             QStringLiteral("PB"));
    // When B typed in another box, A's portal must survive B's save.
    if (campo != QLatin1String("LOCALIZA_PORTAL"))
        QCOMPARE(enBase(v.tdb, QStringLiteral("select LOCALIZA_PORTAL from INSTALACION where ID = %1")
                                   .arg(kUltima)),
                 QStringLiteral("PA"));
    // Desk A's data module is closed before the stack objects go away: `a`, then `vistaA`, then
    // `v`.
    a.Cerrar();
}

// The expedient box has the focus at start-up and keeps it through "Insertar registro": each
// time its whole text is selected from the start and digits typed at once replace it.
void TstInstalaciones::typingReplacesExpedientAtStartAndAfterInsert() {
    Ventana v;
    QVERIFY(v.activa);
    ModalAnswers modal; // none expected
    auto *expediente = v.hijo<DBEdit>(QStringLiteral("DBEdit2"));
    // The newest installation's number is replaced and saved by the insert; the new one's
    // number is saved by the second insert.
    for (const QString &numero : {QStringLiteral("1000000002"), QStringLiteral("5000000000")}) {
        // Insert puts the focus back into the expedient box through the event loop, so each round
        // waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), expediente, kWindowWait);
        // The whole text is selected, with the caret at the start.
        QCOMPARE(expediente->selectedText(), expediente->text());
        QCOMPARE(expediente->cursorPosition(), 0);
        // Types into whichever widget has the focus, so nothing here aims the keys at the box.
        typeIntoFocus(numero);
        QCOMPARE(expediente->text(), numero);
        // The navigator's Insert saves the row being edited before opening a new one. That is how
        // each typed number reaches the database.
        v.pulsar("DBNavigator1", DBNavigator::Insert); // the first one is saved, a new one starts
        QCOMPARE(v.inst().state(), db::State::Insert);
    }
    QCOMPARE(modal.seen, QStringList());
    // Both numbers are stored. The empty row opened by the last Insert is cancelled by Ventana's
    // destructor.
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION where EXPEDIENTE in "
                                          "('1000000002', '5000000000')")),
             2);
}

void TstInstalaciones::buttonsHintsAndLaterFeatures() {
    Ventana v;
    // Object name, expected hint, and whether the button must be enabled.
    struct Boton {
        const char *nombre;
        const char *pista;
        bool activo;
    };
    const Boton botones[] = {
        {"SpeedButton7", "Copiar instalación", true},
        {"SpeedButton2", "Búsqueda de instalaciones", true},
        {"Imprimir", "Imprimir", true},
        {"email", "E-mail", true},
        {"SpeedButton6", "Acerca de Trelmavondis I.E.E.", true},
        {"SpeedButton1", "Edición y alta de instaldores", true},
        {"SpeedButton3", "Edición y alta de gestores", true},
    };
    // Every tool button carries its hint as both tooltip and accessible name, has an icon, takes
    // no focus, and has the expected enabled state.
    for (const Boton &b : botones) {
        auto *w = v.hijo<QToolButton>(QLatin1String(b.nombre));
        QCOMPARE(w->toolTip(), QString::fromUtf8(b.pista));
        QCOMPARE(w->accessibleName(), QString::fromUtf8(b.pista));
        QVERIFY2(!w->icon().isNull(), b.nombre);
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        QVERIFY2(w->isEnabled() == b.activo, b.nombre);
    }
    QCOMPARE(v.hijo<QToolButton>(QStringLiteral("SpeedButton4"))->text(),
             QStringLiteral("Adjun&tar"));
    QCOMPARE(v.hijo<QToolButton>(QStringLiteral("SpeedButton5"))->text(),
             QStringLiteral("Borrar todos"));
    QCOMPARE(v.hijo<QPushButton>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("&Cerrar"));
    QCOMPARE(v.hijo<QCheckBox>(QStringLiteral("CBenviado"))->text(), QStringLiteral("ENVIADO"));
    // Every navigator shows its hints.
    for (const char *n : {"DBNavigator1", "DBNavigator2", "DBNavigator3", "DBNavigator4"}) {
        auto *nav = v.hijo<DBNavigator>(QLatin1String(n));
        QVERIFY(nav->showHints());
        QCOMPARE(nav->button(DBNavigator::Edit)->toolTip(), QStringLiteral("Editar regisro"));
    }
}

// ---------------------------------------------------------------- the Delete key

void TstInstalaciones::deleteKeyClearsLookup_data() {
    // Object name of the lookup box.
    QTest::addColumn<QString>("combo");
    // Installation field that holds the box's key.
    QTest::addColumn<QString>("clave");
    // The same twenty boxes windowFrameTabsAndGrids counts. DBLookupComboBox8 and
    // DBLookupComboBox9 both edit CGP_NUMERO.
    const char *filas[][2] = {
        {"DBLookupComboBox1", "TIPO_SUMINISTRO"},
        {"DBLookupComboBox2", "INSTALADOR"},
        {"DBLookupComboBox3", "GESTOR"},
        {"DBLookupComboBox4", "LOCALIZA_TIPOBIS"},
        {"DBLookupComboBox5", "LOCALIZA_CODIGO_PROVINCIA"},
        {"DBLookupComboBox16", "LOCALIZA_CODIGO_MUNICIPIO"},
        {"DBLookupComboBox18", "LOCALIZA_COD_ENTIDAD_POBLAC"},
        {"DBLookupComboBox6", "ACOMETIDA_TIPO"},
        {"DBLookupComboBox7", "ACOMETIDA_CABLE"},
        {"DBLookupComboBox8", "CGP_NUMERO"},
        {"DBLookupComboBox9", "CGP_NUMERO"},
        {"DBLookupComboBox10", "CGP_MODELO_CAJA"},
        {"DBLookupComboBox11", "CGP_INTENSIDAD_BASE"},
        {"DBLookupComboBox12", "CGP_INTENSIDAD_FUSIBLE"},
        {"DBLookupComboBox13", "CGP_TENSION"},
        {"DBLookupComboBox14", "CGP_UBICACION"},
        {"DBLookupComboBox15", "CGP_NATURAL"},
        {"DBLookupComboBox17", "MEDIDA_SITUACION_PORTAL"},
        {"DBLookupComboBox19", "MEDIDA_CENTRALIZACION"},
        {"DBLookupComboBox20", "MEDIDA_LOCALIZACION"},
    };
    // Each row is named after the box.
    for (const auto &f : filas)
        QTest::newRow(f[0]) << QString::fromUtf8(f[0]) << QString::fromUtf8(f[1]);
}

// Delete in any lookup combo box puts the installation into edit and empties the key behind
// the box; pressed again on the empty key, nothing changes and the edit stays.
void TstInstalaciones::deleteKeyClearsLookup() {
    QFETCH(QString, combo);
    QFETCH(QString, clave);
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    // On this installation every one of these keys is filled, so each press starts from a non-null
    // key.
    v.ir(kCompleta);
    auto *c = v.hijo<DBLookupComboBox>(combo);
    // Preconditions: the key has a value and the box shows a name for it.
    QVERIFY(!v.inst()[clave].isNull());
    QVERIFY(!c->shownText().isEmpty());
    // The key press needs the box to have the focus.
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Delete);
    QCOMPARE(v.inst().state(), db::State::Edit);
    QVERIFY(v.inst()[clave].isNull());
    QCOMPARE(c->shownText(), QString());
    // A second press on the empty key must not leave the edit or change anything.
    QTest::keyClick(c, Qt::Key_Delete);
    QCOMPARE(v.inst().state(), db::State::Edit);
    QVERIFY(v.inst()[clave].isNull());
    // Neither press may raise a message.
    QCOMPARE(modal.seen, QStringList());
}

void TstInstalaciones::deleteKeyOnSentInstallationIsRefused() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    v.ir(kEnviada);
    auto *c = v.hijo<DBLookupComboBox>(QStringLiteral("DBLookupComboBox1"));
    // Value and shown text recorded before the press, to prove the refusal changed neither.
    const QVariant antes = v.inst()["TIPO_SUMINISTRO"].value();
    const QString mostrado = c->shownText();
    // The error box is answered with OK.
    modal.push(ModalAnswers::ok());
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Delete);
    // The box reports the refusal from the event loop, once its key handling has ended.
    QTRY_COMPARE_WITH_TIMEOUT(modal.seen, QStringList{kBloqueo}, kWindowWait);
    // The installation never entered edit, and the key and the shown name are what they were.
    QCOMPARE(v.inst().state(), db::State::Browse);
    QCOMPARE(v.inst()["TIPO_SUMINISTRO"].value(), antes);
    QCOMPARE(c->shownText(), mostrado);
}

// Clearing the province clears the municipality and the entity through the location cascade;
// both the code box and the name box of the province show nothing.
void TstInstalaciones::deleteKeyOnProvinceEmptiesLocation() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    v.ir(kCompleta);
    // The province name box; the province code box is DBEdit11.
    auto *provincia = v.hijo<DBLookupComboBox>(QStringLiteral("DBLookupComboBox5"));
    // On the complete installation all three location boxes start with a name.
    for (const char *c : {"DBLookupComboBox5", "DBLookupComboBox16", "DBLookupComboBox18"})
        QVERIFY(!v.hijo<DBLookupComboBox>(QLatin1String(c))->shownText().isEmpty());
    provincia->setFocus();
    QTest::keyClick(provincia, Qt::Key_Delete);
    // One press empties all three keys: province, municipality and population entity.
    for (const char *k :
         {"LOCALIZA_CODIGO_PROVINCIA", "LOCALIZA_CODIGO_MUNICIPIO", "LOCALIZA_COD_ENTIDAD_POBLAC"})
        QVERIFY2(v.inst()[QLatin1String(k)].isNull(), k);
    for (const char *c : {"DBLookupComboBox5", "DBLookupComboBox16", "DBLookupComboBox18"})
        QCOMPARE(v.hijo<DBLookupComboBox>(QLatin1String(c))->shownText(), QString());
    // The code box's blanks are shown as spaces, so it is trimmed before being compared with
    // empty.
    QCOMPARE(v.hijo<DBEdit>(QStringLiteral("DBEdit11"))->text().trimmed(), QString());
    QCOMPARE(modal.seen, QStringList());
}

// ---------------------------------------------------------------- the decimal comma

void TstInstalaciones::decimalCommaInEdits_data() {
    // Object name of the edit.
    QTest::addColumn<QString>("edit");
    // Installation field behind it.
    QTest::addColumn<QString>("campo");
    // Keys typed, always with a full stop.
    QTest::addColumn<QString>("tecleado");
    // Text the box holds right after typing.
    QTest::addColumn<QString>("visto");
    // Field value after leaving the box: a double for decimal fields, a string otherwise.
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("mostrado"); // after leaving the box, under Spanish settings
    // "12.5" is held as "12,5" and stored as 12.5. On leaving it is shown with two decimals:
    // "12,50".
    QTest::newRow("power") << "DBEdit3"
                           << "POTENCIA"
                           << "12.5"
                           << "12,5" << QVariant(12.5) << "12,50";
    // 1234.5 is shown back with a thousands group: "1.234,50".
    QTest::newRow("power of four digits, grouped") << "DBEdit3"
                                                   << "POTENCIA"
                                                   << "1234.5"
                                                   << "1234,5" << QVariant(1234.5) << "1.234,50";
    QTest::newRow("connection length") << "DBEdit17"
                                       << "ACOMETIDA_LONGITUD"
                                       << "7.25"
                                       << "7,25" << QVariant(7.25) << "7,25";
    QTest::newRow("line length") << "DBEdit25"
                                 << "LINEAGENERAL_LONGITUD"
                                 << "30.5"
                                 << "30,5" << QVariant(30.5) << "30,50";
    QTest::newRow("phase section") << "DBEdit26"
                                   << "LINEAGENERAL_SECCION"
                                   << "2.5"
                                   << "2,5" << QVariant(2.5) << "2,50";
    QTest::newRow("neutral section") << "DBEdit27"
                                     << "LINEAGENERAL_SECCIONNEUTRO"
                                     << "1.5"
                                     << "1,5" << QVariant(1.5) << "1,50";
    // A text field: the full stop stays as typed, and the box shows its mask blanks after it.
    QTest::newRow("doorway keeps its stop") << "DBEdit6"
                                            << "LOCALIZA_PORTAL"
                                            << "1.5"
                                            << "1.5" << QVariant(QStringLiteral("1.5")) << "1.5___";
}

// A full stop typed in the five decimal edits is entered as the regional decimal separator (a
// comma under Spanish settings), the one the box shows values with; other edits keep it. Run
// again under settings with a full stop as separator.
void TstInstalaciones::decimalCommaInEdits() {
    QFETCH(QString, edit);
    QFETCH(QString, campo);
    QFETCH(QString, tecleado);
    QFETCH(QString, visto);
    QFETCH(QVariant, valor);
    QFETCH(QString, mostrado);
    // Separator of the system locale the test runs under, which decides the expected texts.
    const QString separador = QLocale::system().decimalPoint();
    const bool decimal = valor.typeId() == QMetaType::Double;
    // Only the decimal rows are adjusted, since the doorway's full stop is text.
    if (decimal && separador != QLatin1String(",")) { // the other way round: 1,234.50
        // The separator typed is the locale's own.
        visto.replace(u',', separador);
        // Swaps every comma and full stop one character at a time, so grouping and decimals trade
        // places in a single pass.
        for (QChar &c : mostrado)
            c = c == u',' ? u'.' : c == u'.' ? u',' : c;
    }
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    auto *e = v.hijo<DBEdit>(edit);
    e->setFocus();
    // Selects the current text so typing replaces it.
    e->selectAll();
    typeIntoFocus(tecleado);
    // The box's own text before the field is written.
    QCOMPARE(e->storedText(), visto);
    QTest::keyClick(e, Qt::Key_Tab); // leaving the box writes the field
    // Waits until the focus has actually left, which is when the field is written.
    QTRY_VERIFY_WITH_TIMEOUT(!e->hasFocus(), kWindowWait);
    // The field holds a number for the decimal boxes and the typed text for the doorway.
    QCOMPARE(v.inst()[campo].value(), valor);
    QCOMPARE(modal.seen, QStringList());
    // Shown back with the separator it was typed with, and grouped.
    QCOMPARE(e->text(), mostrado);
}

void TstInstalaciones::decimalCommaInBranchGrid_data() {
    // Column of the branch grid to type in.
    QTest::addColumn<QString>("campo");
    // Keys typed, always with a full stop.
    QTest::addColumn<QString>("tecleado");
    // Value expected in the record and, through toString, in the database.
    QTest::addColumn<QVariant>("valor");
    // The three section columns hold doubles: "2.5" becomes 2.5.
    QTest::newRow("Sec. F") << "SECCION_FUERZA"
                            << "2.5" << QVariant(2.5);
    QTest::newRow("Sec. N") << "SECCION_NEUTRO"
                            << "1.5" << QVariant(1.5);
    QTest::newRow("Sec. T") << "SECCION_TIERRA"
                            << "6.5" << QVariant(6.5);
    // Text columns keep the full stop as typed.
    QTest::newRow("observations") << "OBSERVACIONES"
                                  << "A.B" << QVariant(QStringLiteral("A.B"));
    QTest::newRow("floor") << "PLANTA"
                           << "1.2" << QVariant(QStringLiteral("1.2"));
}

// In the branch grid the comma replaces a full stop in the three section columns only.
void TstInstalaciones::decimalCommaInBranchGrid() {
    QFETCH(QString, campo);
    QFETCH(QString, tecleado);
    QFETCH(QVariant, valor);
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    QTest::keyClick(v.ventana.get(), Qt::Key_I, Qt::AltModifier);
    auto *grid = v.hijo<DBGrid>(QStringLiteral("DBGrid2"));
    QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible(), kWindowWait);
    int columna = -1;
    // Finds the grid column bound to `campo`; −1 if none, which fails below.
    for (int i = 0; i < grid->columns().size(); ++i)
        if (grid->columns()[i].fieldName == campo)
            columna = i;
    QVERIFY(columna >= 0);
    // The first row's cell in that column.
    const QModelIndex celda = grid->model()->index(0, columna);
    // Clicks the cell's centre on the viewport, where the grid receives mouse events.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(celda).center());
    QCOMPARE(grid->currentIndex(), celda);
    // Typing into the current cell edits it.
    typeIntoFocus(tecleado);
    // Saves through the branch grid's own navigator, DBNavigator3.
    v.pulsar("DBNavigator3", DBNavigator::Post);
    QCOMPARE(v.datos->DSderivaciones().state(), db::State::Browse);
    QCOMPARE(v.datos->DSderivaciones()[campo].value(), valor);
    QCOMPARE(modal.seen, QStringList());
    // ID of the branch row, used to read the same row back from the database.
    const QString id = v.datos->DSderivaciones()["ID"].asString();
    // The two-argument arg fills %1 and %2 at once.
    QCOMPARE(enBase(v.tdb, QStringLiteral("select %1 from INSTALACION_DERIVACIONES where ID=%2")
                               .arg(campo, id)),
             valor.toString());
}

// ---------------------------------------------------------------- the sent check box

void TstInstalaciones::sentBoxClickedSavesAndLocks_data() {
    // Installation to click the box on.
    QTest::addColumn<int>("id");
    // State the click must leave the box in.
    QTest::addColumn<bool>("marcada");
    // Stored ENVIADO expected after the click: "S" or "N".
    QTest::addColumn<QString>("guardado");
    // The newest installation starts unticked; the click ticks it and stores "S".
    QTest::newRow("ticking an installation not sent") << kUltima << true << "S";
    // The sent installation starts ticked; the click unticks it and stores "N".
    QTest::newRow("unticking a sent installation") << kEnviada << false << "N";
}

// A click writes the box's state into ENVIADO, saves and commits it, lifts the sent lock for
// that post only, and puts the focus in the expedient box.
void TstInstalaciones::sentBoxClickedSavesAndLocks() {
    QFETCH(int, id);
    QFETCH(bool, marcada);
    QFETCH(QString, guardado);
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    v.ir(id);
    auto *cb = v.hijo<QCheckBox>(QStringLiteral("CBenviado"));
    // The box starts in the opposite state.
    QCOMPARE(cb->isChecked(), !marcada);
    // The click raises no message, even on the sent installation, because the lock is lifted for
    // this save.
    QTest::mouseClick(cb, Qt::LeftButton);
    QCOMPARE(modal.seen, QStringList());
    QCOMPARE(cb->isChecked(), marcada);
    // A ticked box is drawn in bold.
    QCOMPARE(cb->font().bold(), marcada);
    // The save has ended and the installation is back in browse.
    QCOMPARE(v.inst().state(), db::State::Browse);
    QCOMPARE(v.inst()["ENVIADO"].asString(), guardado);
    // The focus moves into the expedient box through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), v.hijo(QStringLiteral("DBEdit2")),
                              kWindowWait);
    // The new state is committed, as the separate read shows.
    QCOMPARE(enBase(v.tdb, QStringLiteral("select ENVIADO from INSTALACION where ID=%1").arg(id)),
             guardado);

    // The lock follows the new state.
    auto *c = v.hijo<DBLookupComboBox>(QStringLiteral("DBLookupComboBox1"));
    // Ticked means locked, so the Delete below is answered with OK on the refusal box.
    if (marcada)
        modal.push(ModalAnswers::ok());
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Delete);
    // Refused with kBloqueo after a tick. After an untick no message appears, and Delete starts an
    // edit.
    QTRY_COMPARE_WITH_TIMEOUT(modal.seen, marcada ? QStringList{kBloqueo} : QStringList(),
                              kWindowWait);
    QCOMPARE(v.inst().state(), marcada ? db::State::Browse : db::State::Edit);
}

// Moving to an installation sets the box from ENVIADO without saving anything.
void TstInstalaciones::sentBoxFollowsMovesWithoutSaving() {
    Ventana v;
    ModalAnswers modal;
    // Start-up is on the newest installation, which is not sent.
    auto *cb = v.hijo<QCheckBox>(QStringLiteral("CBenviado"));
    QVERIFY(!cb->isChecked());
    // First goes to the sent installation; the box ticks and turns bold.
    v.pulsar("DBNavigator1", DBNavigator::First);
    QCOMPARE(v.inst()["ID"].asInteger(), kEnviada);
    QVERIFY(cb->isChecked());
    QVERIFY(cb->font().bold());
    QCOMPARE(v.inst().state(), db::State::Browse);
    // Next goes to one not sent; the box unticks and drops the bold.
    v.pulsar("DBNavigator1", DBNavigator::Next);
    QVERIFY(!cb->isChecked());
    QVERIFY(!cb->font().bold());
    QCOMPARE(v.inst().state(), db::State::Browse);
    QCOMPARE(modal.seen, QStringList());
    // Only the one sent installation in the database, so the moves saved nothing.
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION where ENVIADO='S'")),
             1);
}

// Ticked on a new installation without its number: the post is refused, the new row stays in
// insert, and the lock is back for the sent installations.
void TstInstalaciones::sentBoxOnNewInstallationWithoutExpedient() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    // A new row with an empty expedient.
    v.pulsar("DBNavigator1", DBNavigator::Insert);
    QCOMPARE(v.inst().state(), db::State::Insert);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), v.hijo(QStringLiteral("DBEdit2")),
                              kWindowWait);
    // OK for the validation error the click will raise.
    modal.push(ModalAnswers::ok());
    auto *cb = v.hijo<QCheckBox>(QStringLiteral("CBenviado"));
    QTest::mouseClick(cb, Qt::LeftButton);
    // The post fails on the empty expedient.
    QCOMPARE(modal.seen, QStringList{kCaja + "El Expediente debe tener un valor.|error"});
    QCOMPARE(v.inst().state(), db::State::Insert);
    // The click still wrote "S" into the unsaved row, and the box stays ticked.
    QCOMPARE(v.inst()["ENVIADO"].asString(), QStringLiteral("S"));
    QVERIFY(cb->isChecked());

    // Cancel discards the new row; First returns to the sent installation.
    v.pulsar("DBNavigator1", DBNavigator::Cancel);
    v.pulsar("DBNavigator1", DBNavigator::First);
    QCOMPARE(v.inst()["ID"].asInteger(), kEnviada);
    modal.push(ModalAnswers::ok());
    // A box other than the ones the earlier tests press Delete on.
    auto *c = v.hijo<DBLookupComboBox>(QStringLiteral("DBLookupComboBox3"));
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Delete);
    // The last message seen must be the refusal. The value call yields an empty string while the
    // list is empty, so the retries can read it safely.
    QTRY_COMPARE_WITH_TIMEOUT(modal.seen.value(modal.seen.size() - 1), kBloqueo, kWindowWait);
    QCOMPARE(v.inst().state(), db::State::Browse);
    // Still five installations: the refused new row was never stored.
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION")), 5);
}

// ---------------------------------------------------------------- focus

void TstInstalaciones::locationListsFetchedWholeOnEntry() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    v.ir(kCompleta);
    // After the move neither location list is fully read.
    QVERIFY(!v.datos->Qmunicipios().allFetched());
    QVERIFY(!v.datos->Qentidadespoblacion().allFetched());
    // Keyboard focus on the municipality box reads its whole list and leaves the entity list as it
    // was.
    v.hijo(QStringLiteral("DBLookupComboBox16"))->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(v.datos->Qmunicipios().allFetched(), kWindowWait);
    QVERIFY(!v.datos->Qentidadespoblacion().allFetched());
    // Mouse focus on the entity box reads the entity list in full.
    v.hijo(QStringLiteral("DBLookupComboBox18"))->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(v.datos->Qentidadespoblacion().allFetched(), kWindowWait);
    QCOMPARE(modal.seen, QStringList());
}

void TstInstalaciones::tabChangeFocusesGrid_data() {
    // Key pressed with Alt.
    QTest::addColumn<int>("tecla");
    // Tab index expected afterwards.
    QTest::addColumn<int>("pestana");
    // Object name of the widget that must get the focus, empty for no check.
    QTest::addColumn<QString>("foco");
    QTest::newRow("Alt+M") << int(Qt::Key_M) << 1 << "DBGrid1";
    QTest::newRow("Alt+I") << int(Qt::Key_I) << 2 << "DBGrid2";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << 3 << "DBGrid3";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << 4 << "GridEnvios";
    // Alt+D returns to the first tab; for this row the test starts elsewhere, and the focus is not
    // checked.
    QTest::newRow("Alt+D") << int(Qt::Key_D) << 0 << "";
}

void TstInstalaciones::tabChangeFocusesGrid() {
    QFETCH(int, tecla);
    QFETCH(int, pestana);
    QFETCH(QString, foco);
    Ventana v;
    QVERIFY(v.activa);
    auto *tabs = v.hijo<QTabWidget>(QStringLiteral("PageControl1"));
    if (pestana == 0)
        tabs->setCurrentIndex(2); // back from another tab
    // The key press needs a target, so this waits for some widget to take the focus.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), kWindowWait);
    // Sent to the focused widget, as a real Alt press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla), Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), pestana, kWindowWait);
    // A tab with a grid must move the focus into that grid.
    if (!foco.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), v.hijo(foco), kWindowWait);
}

// ---------------------------------------------------------------- attachments

void TstInstalaciones::attachStoresPathAndCommits() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    QTemporaryDir carpeta;
    // A name with a space and an accent, so the stored path is checked with such characters.
    const QString ruta = carpeta.filePath(QStringLiteral("plano de situación.pdf"));
    // Creates an empty file, so the path exists when the browse dialog chooses it.
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    // Reads every attachment row first, so recordCount counts all of them.
    v.datos->DSadjuntos().fetchAll();
    const int antes = v.datos->DSadjuntos().recordCount();
    // Alt+A opens the attachments tab.
    QTest::keyClick(v.ventana.get(), Qt::Key_A, Qt::AltModifier);
    // Queued before the press, so the browse dialog finds its answer waiting.
    modal.push(examinar(ruta));
    QTRY_VERIFY_WITH_TIMEOUT(v.hijo(QStringLiteral("SpeedButton4"))->isVisible(), kWindowWait);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), kWindowWait);
    // Alt+T is the mnemonic of the "Adjun&tar" button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    // A shortcut presses the button briefly: the click comes a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(modal.seen, QStringList{QStringLiteral("StBrowser|Examinar")},
                              kWindowWait);
    // Exactly one new row, already saved, with the chosen path and no note.
    QCOMPARE(v.datos->DSadjuntos().recordCount(), antes + 1);
    QCOMPARE(v.datos->DSadjuntos().state(), db::State::Browse);
    QCOMPARE(v.datos->DSadjuntos()["DIRECCION"].asString(), ruta);
    QVERIFY(v.datos->DSadjuntos()["NOTA"].isNull());
    // One committed row for the newest installation with that path.
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION_ADJUNTOS where "
                                          "INSTALACION=%1 and DIRECCION='%2'")
                               .arg(kUltima)
                               .arg(ruta)),
             1);
}

// The fifth tab: the current installation's sends as every desk committed them, newest first,
// following the installation while it shows; the PDF of one saved byte for byte.
void TstInstalaciones::sendsTabListsTheInstallationsSends() {
    Ventana v;
    QVERIFY(v.activa);
    // Six placeholders: ID, installation, moment, result letter, reason, and the PDF as a SQL
    // literal ("null" when none was kept).
    const QString insertar = QStringLiteral(
        "insert into INSTALACION_ENVIOS (ID, INSTALACION, EXPEDIENTE, MOMENTO, "
        "DESTINATARIO_NOMBRE, DESTINATARIO_CORREO, RESULTADO, MOTIVO, PDF) values "
        "(%1, %2, 'X', '%3', 'GARCÍA', 'g@ejemplo.es', '%4', '%5', %6)");
    // Seeded by another desk once the window is up.
    v.tdb.seed({insertar.arg(1).arg(kUltima).arg("2025-03-01 10:00:00", "F",
                                                   "No hay conexión con el servidor de correo",
                                                   "null"),
                insertar.arg(2).arg(kUltima).arg("2025-03-02 11:30:05", "E",
                                                   "Enviado sin más", "x'255044462D0A00FF0D'"),
                insertar.arg(3).arg(kCompleta).arg("2025-03-03 09:00:00", "R",
                                                     "El servidor de correo ha rechazado el "
                                                     "destinatario",
                                                     "null")});
    // Moving to the installation reads its sends, including the rows just seeded.
    v.ir(kUltima);
    auto *tabs = v.hijo<QTabWidget>(QStringLiteral("PageControl1"));
    // The fifth tab, index 4.
    tabs->setCurrentIndex(4);
    auto *pestana = v.hijo<PestanaEnvios>(QStringLiteral("TabSheet5"));
    QTableWidget *grid = pestana->GridEnvios;
    // Each grid row as its cells joined by "|", for a readable diff.
    const auto filas = [&] {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList celdas;
            for (int c = 0; c < grid->columnCount(); ++c)
                celdas << grid->item(r, c)->text();
            out << celdas.join(u'|');
        }
        return out;
    };
    // Newest first. The moment is shown day first, the recipient as name plus address in angle
    // brackets, and the result letter as a word: "E" gives "Enviado", "F" gives "Fallido".
    QCOMPARE(filas(), QStringList({"02/03/2025 11:30:05|GARCÍA <g@ejemplo.es>|Enviado|Enviado "
                                   "sin más",
                                   "01/03/2025 10:00:00|GARCÍA <g@ejemplo.es>|Fallido|No hay "
                                   "conexión con el servidor de correo"}));
    // Another installation while the tab shows: its own sends, read once the move is over.
    v.ir(kCompleta);
    // Only the complete installation's send, whose "R" shows as "Rechazado por el servidor".
    QTRY_COMPARE_WITH_TIMEOUT(
        filas(), QStringList({"03/03/2025 09:00:00|GARCÍA <g@ejemplo.es>|Rechazado por el "
                              "servidor|El servidor de correo ha rechazado el destinatario"}),
        kWindowWait);
    v.ir(kUltima);
    // Back on the newest installation its two sends return.
    QTRY_COMPARE_WITH_TIMEOUT(filas().size(), 2, kWindowWait);
    // What applies to the chosen send: its PDF only when it kept one, its receipt always.
    const auto botones = [&] {
        QString b;
        for (QPushButton *boton :
             {pestana->BotonVerPdf, pestana->BotonGuardarPdf, pestana->BotonJustificante})
            b += boton->isEnabled() ? u'1' : u'0';
        return b;
    };
    // The first row kept a PDF, so all three buttons are enabled.
    QCOMPARE(botones(), QStringLiteral("111"));
    grid->selectRow(1);
    // The second row kept none, so only the receipt is enabled.
    QCOMPARE(botones(), QStringLiteral("001"));
    v.ir(kEnviada); // no sends
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 0, kWindowWait);
    // With no rows nothing can be acted on.
    QCOMPARE(botones(), QStringLiteral("000"));
    v.ir(kUltima);
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 2, kWindowWait);
    {
        // Bytes that poppler cannot open as a PDF: said so, no viewer left.
        ModalAnswers visor;
        // OK for the box reporting the PDF cannot be opened.
        visor.push(ModalAnswers::ok());
        grid->selectRow(0);
        QTest::mouseClick(pestana->BotonVerPdf, Qt::LeftButton);
        QCOMPARE(visor.seen,
                 QStringList{kCaja +
                             QStringLiteral("El PDF guardado de este envío no se puede abrir.|error")});
        // The failed open leaves no viewer among the window's children.
        QVERIFY(v.ventana->findChildren<VistaPdf *>().isEmpty());
    }

    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("enviado.pdf"));
    grid->selectRow(0);
    // Saving the first row's PDF succeeds, and the file holds exactly the stored bytes.
    QVERIFY(pestana->guardarPdf(ruta));
    QFile guardado(ruta);
    QVERIFY(guardado.open(QIODevice::ReadOnly));
    QCOMPARE(guardado.readAll(), QByteArray::fromHex("255044462D0A00FF0D"));
    // The failed attempt kept no PDF: said so, no file written.
    ModalAnswers modal;
    modal.push(ModalAnswers::ok());
    grid->selectRow(1);
    const QString otra = carpeta.filePath(QStringLiteral("otro.pdf"));
    // The row without a PDF refuses the save with one message and creates no file.
    QVERIFY(!pestana->guardarPdf(otra));
    QCOMPARE(modal.seen.size(), 1);
    QVERIFY2(modal.seen[0].contains(QStringLiteral("no se guardó el PDF")), qPrintable(modal.seen[0]));
    QVERIFY(!QFile::exists(otra));
}

void TstInstalaciones::attachCancelledStoresNothing() {
    Ventana v;
    ModalAnswers modal;
    // The attachments tab.
    v.hijo<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(3);
    v.datos->DSadjuntos().fetchAll();
    const int antes = v.datos->DSadjuntos().recordCount();
    // The browse dialog is closed with its cancel button.
    modal.push(ModalAnswers::press(QStringLiteral("Cancelar")));
    v.clic("SpeedButton4");
    // Only the browse dialog appeared, with no error box after it.
    QCOMPARE(modal.seen, QStringList{QStringLiteral("StBrowser|Examinar")});
    // No row added, and the set is not left in insert.
    QCOMPARE(v.datos->DSadjuntos().recordCount(), antes);
    QCOMPARE(v.datos->DSadjuntos().state(), db::State::Browse);
}

// A path longer than the column is refused with the limit named, and nothing is stored.
void TstInstalaciones::attachOverLongPathIsRefused() {
    Ventana v;
    ModalAnswers modal;
    v.hijo<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(3);
    QTemporaryDir carpeta;
    QString dir = carpeta.path();
    // Appends a fifty-two-character folder name until the folder path reaches 240 characters. A
    // twenty-character temporary path becomes 20 + 5 × 52 = 280, and "/plano.pdf" makes the file
    // path 290.
    while (dir.size() < 240)
        dir += QStringLiteral("/carpeta_con_un_nombre_bastante_largo_para_la_prueba");
    // The nested folders must exist for the file to be created.
    QVERIFY(QDir().mkpath(dir));
    const QString ruta = dir + QStringLiteral("/plano.pdf");
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    // The path exceeds the 250-character limit the message names.
    QVERIFY(ruta.size() > 250);
    // Committed attachment count before the attempt.
    const int antes = cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION_ADJUNTOS"));
    modal.push(examinar(ruta));
    modal.push(ModalAnswers::ok());
    v.clic("SpeedButton4");
    // The browse dialog, then the refusal naming the path's own length through arg.
    QCOMPARE(
        modal.seen,
        QStringList({QStringLiteral("StBrowser|Examinar"),
                     kCaja + QStringLiteral("No se puede adjuntar un archivo cuya ruta tenga más "
                                            "de 250 caracteres; la de este archivo tiene %1.|error")
                                 .arg(ruta.size())}));
    QCOMPARE(v.datos->DSadjuntos().state(), db::State::Browse);
    // Commits whatever is pending, so the unchanged count proves nothing was stored.
    v.datos->GuardarPendientes();
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION_ADJUNTOS")), antes);
}

void TstInstalaciones::attachOnSentInstallationIsRefused() {
    Ventana v;
    ModalAnswers modal;
    v.ir(kEnviada);
    v.hijo<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(3);
    QTemporaryDir carpeta;
    // The browse dialog is answered with the folder itself; the refusal comes first.
    modal.push(examinar(carpeta.path()));
    modal.push(ModalAnswers::ok());
    v.clic("SpeedButton4");
    // Browse first, then the sent lock's refusal.
    QCOMPARE(modal.seen, QStringList({QStringLiteral("StBrowser|Examinar"), kBloqueo}));
    QCOMPARE(v.datos->DSadjuntos().state(), db::State::Browse);
    v.datos->DSadjuntos().fetchAll();
    // The sent installation keeps its two demo attachments.
    QCOMPARE(v.datos->DSadjuntos().recordCount(), 2);
}

// "Borrar todos" deletes every attachment without asking, also on a sent installation; the
// next commit keeps the deletion.
void TstInstalaciones::deleteAllOnSentInstallation() {
    Ventana v;
    ModalAnswers modal;
    v.ir(kEnviada);
    v.hijo<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(3);
    // Two attachments to begin with.
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION_ADJUNTOS where "
                                          "INSTALACION=%1")
                               .arg(kEnviada)),
             2);
    v.clic("SpeedButton5");
    QCOMPARE(modal.seen, QStringList());
    QVERIFY(v.datos->DSadjuntos().isEmpty());
    // The grid empties along with the record set.
    QCOMPARE(v.hijo<DBGrid>(QStringLiteral("DBGrid3"))->model()->rowCount(), 0);
    // Commits the deletion.
    v.datos->GuardarPendientes();
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION_ADJUNTOS where "
                                          "INSTALACION=%1")
                               .arg(kEnviada)),
             0);
    // The other installations keep their five, so the demo holds seven attachments in all: 5 + 2.
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION_ADJUNTOS")), 5);
}

// ---------------------------------------------------------------- copy

// Text typed and not yet left is saved before the copy, so the copy carries it; the copy
// becomes the current installation with its children.
void TstInstalaciones::copyCarriesPendingChanges() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    // The applicant's name box.
    auto *nombre = v.hijo<DBEdit>(QStringLiteral("DBEdit13"));
    nombre->setFocus();
    nombre->selectAll();
    // Typed in lower case and held in upper case. The box still has the focus, so the field may
    // not yet be written.
    typeIntoFocus(QStringLiteral("nuevo titular"));
    QCOMPARE(v.inst().state(), db::State::Edit);
    // Child counts of the original, which the copy must match.
    const int armarios = v.datos->DSarmarios().recordCount();
    const int derivaciones = v.datos->DSderivaciones().recordCount();
    // The question is answered "Sí".
    modal.push(ModalAnswers::press(QStringLiteral("Sí")));
    v.clic("SpeedButton7");
    QCOMPARE(modal.seen, QStringList{kPreguntaCopia});
    // The copy is now current, with a new ID above the newest.
    const int nueva = v.inst()["ID"].asInteger();
    QVERIFY(nueva > kUltima);
    // The copy's expedient is "COPIA-" followed by its own ID: an ID of 6 would give "COPIA-6".
    QCOMPARE(v.inst()["EXPEDIENTE"].asString(), QStringLiteral("COPIA-%1").arg(nueva));
    QCOMPARE(v.inst()["SOLICITANTE_NOMBRE"].asString(), QStringLiteral("NUEVO TITULAR"));
    // The box now shows the copy's stored name.
    QCOMPARE(nombre->storedText(), QStringLiteral("NUEVO TITULAR"));
    QCOMPARE(v.datos->DSarmarios().recordCount(), armarios);
    QCOMPARE(v.datos->DSderivaciones().recordCount(), derivaciones);
    // The copy starts unsent.
    QVERIFY(!v.hijo<QCheckBox>(QStringLiteral("CBenviado"))->isChecked());
    // The original was saved and committed; the copy is the next commit's.
    QCOMPARE(enBase(v.tdb, QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where ID=%1")
                               .arg(kUltima)),
             QStringLiteral("NUEVO TITULAR"));
    // Commits the copy, after which its row carries the name typed before the copy.
    v.datos->GuardarPendientes();
    QCOMPARE(
        enBase(v.tdb,
               QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where ID=%1").arg(nueva)),
        QStringLiteral("NUEVO TITULAR"));
}

// "No" copies nothing and saves nothing: what the user typed stays pending.
void TstInstalaciones::copyAnsweredNoCopiesNothing() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    auto *nombre = v.hijo<DBEdit>(QStringLiteral("DBEdit13"));
    // Focus and selection, so the typed text replaces the name.
    nombre->setFocus();
    nombre->selectAll();
    typeIntoFocus(QStringLiteral("sin guardar"));
    // The question is answered "No".
    modal.push(ModalAnswers::press(QStringLiteral("No")));
    v.clic("SpeedButton7");
    QCOMPARE(modal.seen, QStringList{kPreguntaCopia});
    // Still the same installation, still in edit.
    QCOMPARE(v.inst()["ID"].asInteger(), kUltima);
    QCOMPARE(v.inst().state(), db::State::Edit);
    QVERIFY(enBase(v.tdb, QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where ID=%1")
                              .arg(kUltima)) != QStringLiteral("SIN GUARDAR"));
    // Cancels the pending edit and commits, so the count shows that no copy was created.
    v.inst().cancel();
    v.datos->GuardarPendientes();
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION")), 5);
}

// When the pending installation cannot be saved, its message shows after the question and
// nothing is copied.
void TstInstalaciones::copyStopsWhenSavingFails() {
    Ventana v;
    ModalAnswers modal;
    QVERIFY(v.activa);
    // A new row without an expedient, so saving it before the copy fails.
    v.pulsar("DBNavigator1", DBNavigator::Insert);
    auto *nombre = v.hijo<DBEdit>(QStringLiteral("DBEdit13"));
    nombre->setFocus();
    typeIntoFocus(QStringLiteral("SIN NUMERO"));
    // "Sí" to the question, then OK on the validation error.
    modal.push(ModalAnswers::press(QStringLiteral("Sí")));
    modal.push(ModalAnswers::ok());
    v.clic("SpeedButton7");
    QCOMPARE(modal.seen,
             QStringList({kPreguntaCopia, kCaja + "El Expediente debe tener un valor.|error"}));
    // The new row stays in insert, and no installation was added.
    QCOMPARE(v.inst().state(), db::State::Insert);
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION")), 5);
}

void TstInstalaciones::copyFailureIsReported_data() {
    // Whether the database starts with the demo rows.
    QTest::addColumn<bool>("demo");
    // Whether the newest installation is deleted after the window shows it.
    QTest::addColumn<bool>("borrada"); // by another desk, while this one shows it
    // An empty database: there is no installation to copy.
    QTest::newRow("ninguna instalación") << false << false;
    QTest::newRow("borrada desde otro puesto") << true << true;
}

// The copy's own sentence, with what stopped it below: the database's words for a copy of an
// installation that is not there.
void TstInstalaciones::copyFailureIsReported() {
    QFETCH(bool, demo);
    QFETCH(bool, borrada);
    Ventana v(demo);
    ModalAnswers modal;
    // The newest installation is deleted behind the window's back; the window still holds it as
    // current.
    if (borrada)
        v.tdb.seed({QStringLiteral("delete from INSTALACION where ID = %1").arg(kUltima)},
                   TestDatabase::Keys::Kept);
    // Count before the attempt, which must not change.
    const int antes = cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION"));
    modal.push(ModalAnswers::press(QStringLiteral("Sí")));
    modal.push(ModalAnswers::ok());
    v.clic("SpeedButton7");
    // The copy's sentence and the database's reason on two lines, with no "|error" tail.
    QCOMPARE(modal.seen, QStringList({kPreguntaCopia,
                                      kCaja + QStringLiteral("No se ha podido realizar la copia\n"
                                                             "La instalación a copiar no existe")}));
    QCOMPARE(cuenta(v.tdb, QStringLiteral("select count(*) from INSTALACION")), antes);
    // The record set is empty only when there was no demo data. A deleted row is still held by the
    // window.
    QCOMPARE(v.inst().isEmpty(), !demo);
}

// ---------------------------------------------------------------- closing

void TstInstalaciones::closeButtonClosesWindow() {
    Ventana v;
    QVERIFY(v.activa);
    // The close button, clicked by the mouse.
    v.clic("BitBtn1");
    // Hidden through the event loop, hence the retries.
    QTRY_VERIFY_WITH_TIMEOUT(!v.ventana->isVisible(), kWindowWait);
}

int main(int argc, char **argv) {
    // The application object exists before the test object and before any window is created.
    Aplicacion app(argc, argv);
    TstInstalaciones prueba;
    // Runs every slot in declaration order, with initTestCase first, and returns the number of
    // failures.
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_instalaciones.moc"
