// The installation search dialog driven as a person would: the filter from the date boxes and
// the sent box (whole days, typed day first under any regional settings), Enter and the focus
// in the selection controls, the expedient jump, the choice handed back to the main window
// (also one another desk created or deleted), the state kept between openings, and the
// location text of every province.

#include "platform/controls/DBGrid.h"
#include "platform/controls/DBNavigator.h"
#include "platform/controls/MaskedLineEdit.h"
#include "platform/controls/SpeedButton.h"
#include "platform/dialogs/MessageBoxes.h"
#include "search/Busqueda.h"
#include "search/Ubinstalacion.h"
#include "tests/common/Entorno.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/Pdf.h"
#include "tests/common/TypeText.h"
#include "tests/common/WindowWait.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::DBNavigator;
using platform::MaskedLineEdit;

namespace {

// Directory handed to buscarInstalacion on every opening through the main window. The listing
// tests build their own dialog and set the report directory with setDirectorio instead.
const QString kDirectorio = QStringLiteral("/nada");

// The grid's columns: Ident., Nº Expdte, Fecha, Env., Titular, Localización.
constexpr int kColTitular = 4;
// Both are model columns of the grid, read through columna and actual. layoutOfTheDialog checks
// the header order these indexes rely on, and that Localización is the last column.
constexpr int kColLocalizacion = 5;

// Looks a control up by object name and stops the whole run with qFatal when it is missing. A
// renamed control then fails at once, instead of handing a null pointer to later checks. The
// default type lets enterInASelectionControl fetch any control whose name comes from test data.
template <class T = QWidget> T *hijo(QWidget *w, const QString &nombre) {
    T *c = w->findChild<T *>(nombre);
    if (!c)
        qFatal("no hay control %s", qPrintable(nombre));
    return c;
}

// The dialog's controls, by their names.
struct Controles {
    // Null only when the widget is not a TFbinstalacion. The constructor aborts in that case, so
    // every member function may dereference it without a check.
    TFbinstalacion *w;
    MaskedLineEdit *MEde, *MEa, *NExp;
    QLineEdit *Ebuscar;
    QCheckBox *CBenv;
    platform::DBGrid *grid;
    DBNavigator *navegador;
    QPushButton *aceptar, *cancelar;
    platform::SpeedButton *imprimir;

    // Members initialise in declaration order: the cast to w comes first, then every named lookup,
    // each of which aborts on a missing name. The check on w runs only after all lookups have
    // succeeded.
    explicit Controles(QWidget *dialogo)
        : w(qobject_cast<TFbinstalacion *>(dialogo)),
          MEde(hijo<MaskedLineEdit>(dialogo, QStringLiteral("MEde"))),
          MEa(hijo<MaskedLineEdit>(dialogo, QStringLiteral("MEa"))),
          NExp(hijo<MaskedLineEdit>(dialogo, QStringLiteral("NExp"))),
          Ebuscar(hijo<QLineEdit>(dialogo, QStringLiteral("Ebuscar"))),
          CBenv(hijo<QCheckBox>(dialogo, QStringLiteral("CBenv"))),
          grid(hijo<platform::DBGrid>(dialogo, QStringLiteral("DBGrid1"))),
          navegador(hijo<DBNavigator>(dialogo, QStringLiteral("DBNavigator1"))),
          aceptar(hijo<QPushButton>(dialogo, QStringLiteral("BitBtn1"))),
          cancelar(hijo<QPushButton>(dialogo, QStringLiteral("BitBtn2"))),
          imprimir(hijo<platform::SpeedButton>(dialogo, QStringLiteral("Imprimir"))) {
        if (!w)
            qFatal("no es el diálogo de búsqueda");
    }

    // A column of every row the grid shows, all fetched ("Ident." is 0).
    QStringList columna(int col) const {
        // A model may hold only the rows read so far. Fetching until canFetchMore is false makes
        // rowCount cover the whole result, so whole expected lists can be compared. The empty
        // index stands for the top level.
        QAbstractItemModel *m = grid->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList valores;
        // Reads the display role as text, so dates come as the grid shows them, e.g. "14/03/2025",
        // and ids as strings such as "1".
        for (int r = 0; r < m->rowCount(); ++r)
            valores << m->index(r, col).data().toString();
        return valores;
    }
    // The Ident. column gives each row's id as a string, the form every expected list in these
    // tests uses.
    QStringList filas() const { return columna(0); }
    // The cell of the grid's current row in a column ("Ident." is 0).
    QString actual(int columna = 0) const {
        // Gives an empty string when the grid has no current index, as happens when a filter
        // leaves no row.
        const QModelIndex i = grid->currentIndex();
        return i.isValid() ? grid->model()->index(i.row(), columna).data().toString() : QString();
    }
    // Gives -1 when there is no current row; filterLine expects exactly that for a filter with no
    // result.
    int filaActual() const { return grid->currentIndex().row(); }
    // The dialog's query keeps its filter as one SQL line at index
    // ListaInstalaciones::LineaFiltro. It is empty with no filter, else it starts "Where  " (two
    // blanks) and joins the conditions with " and ", as the expected lines show.
    QString filtro() const { return w->Qinst.selectSql.at(ListaInstalaciones::LineaFiltro); }
    // The text of a masked box as its mask stores it.
    static QString texto(const MaskedLineEdit *e) {
        // storedText yields nothing when the mask refuses the text. "<rechazado>" then makes a
        // comparison fail visibly instead of matching an empty string. An empty date box gives "
        // /  /    ".
        return e->editMask().storedText(e->text()).value_or(QStringLiteral("<rechazado>"));
    }

    // Enters a box from the keyboard, replaces its text by what is typed (nothing empties
    // it) and leaves it with Tab.
    void escribir(MaskedLineEdit *e, const QString &tecleado) {
        // Focus is given with a Tab reason, and the step waits until the application reports it.
        // This makes the final Tab a real focus change out of the box, which is where the dialog
        // applies the box or raises its error.
        e->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e, kWindowWait);
        // Ctrl+A selects the whole text so the typed keys replace it. For an empty entry,
        // Backspace clears the selection and leaves only the mask's blanks.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        if (tecleado.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, tecleado);
        // Leaving with Tab runs the dialog's exit handling: the filter is applied, or the error
        // box is shown.
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents(); // an error raised on leaving is shown here
    }
    // Types into the search box from the keyboard after emptying it, key by key; the list
    // follows each key.
    void buscar(const QString &tecleado) {
        // Same focus wait as escribir. Ctrl+A then Backspace empties the box, so an empty tecleado
        // simply clears the search.
        Ebuscar->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), Ebuscar, kWindowWait);
        QTest::keyClick(Ebuscar, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Ebuscar, Qt::Key_Backspace);
        // typeText sends one key at a time, so the list can follow each key as it would for a
        // person typing.
        typeText(Ebuscar, tecleado);
    }
    // Clicks the centre of the widget. On the three-state sent box, each click moves grey to
    // ticked, ticked to cleared, and cleared back to grey, as filterLine_data shows.
    void pulsar(QWidget *boton) { QTest::mouseClick(boton, Qt::LeftButton); }
    // Moves to the last row with the navigator, as a user would. Several tests start there so they
    // can see whether a step moves the current row.
    void ultima() { navegador->click(DBNavigator::Last); }
};

// A dialog of its own, shown without the main window's opening steps, for the tests of its
// controls.
struct Dialogo {
    // dialogo is declared before c, so c is destroyed first. Controles holds raw pointers into the
    // dialog and must not outlive it.
    std::unique_ptr<TFbinstalacion> dialogo;
    std::unique_ptr<Controles> c;
    explicit Dialogo(Entorno &e) {
        // Shown directly, without buscarInstalacion, so no modal loop runs. The test drives the
        // controls step by step and checks them between steps.
        dialogo = std::make_unique<TFbinstalacion>(e.d(), nullptr);
        dialogo->show();
        // The focus and keyboard steps need an active window, so a dialog that never activates
        // ends the run here.
        if (!activateAndWait(dialogo.get()))
            qFatal("el diálogo no se activa");
        c = std::make_unique<Controles>(dialogo.get());
    }
};

// Runs one opening of the search through the main window's entry point; `accion` drives the
// dialog and closes it.
void abrirBusqueda(Entorno &e, ModalAnswers &respuestas,
                   const std::function<void(Controles &)> &accion) {
    // The answer is queued before the call that opens the dialog, so it is waiting when the dialog
    // appears. It builds Controles from the dialog and runs accion, which must close it. accion is
    // captured by reference and is valid only until abrirBusqueda returns.
    respuestas.push([&accion](QWidget *w) {
        Controles c(w);
        accion(c);
    });
    buscarInstalacion(e.d(), e.principal.get(), kDirectorio);
}

// Rejects a dialog still open when a driving step ends early (a failed check), so that the
// test goes on to report instead of waiting for the watchdog.
struct CerrarSiSigue {
    // A QVERIFY or QCOMPARE that fails inside a driving lambda returns from that lambda. The
    // destructor then runs and rejects the still-visible dialog, so the opening call can return
    // and the failure gets reported.
    QDialog *dialogo;
    ~CerrarSiSigue() {
        if (dialogo->isVisible())
            dialogo->reject();
    }
};

// The focused widget's object name, or "<nadie>" when none has focus. QTRY_COMPARE can then
// compare names, and a lost focus reads plainly in the failure message.
QString nombreDelFoco() {
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<nadie>");
}

// Spain's settings back after a test that changed them.
struct LocaleEspanol {
    // Resets the default locale to es_ES even when a check fails and returns early. Later tests
    // therefore never run under a locale set by a data row.
    ~LocaleEspanol() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
};

// Installations whose FECHA carries a time of day, as the main window's date box takes it.
QStringList instalacionesConHora() {
    // Times around midnight test the whole-day bounds. With a to-date of 20/05, the filter is
    // fecha<'05/21/2025'. Row 7 at 23:59:59.999 passes, while row 8 at exactly 00:00 on 21/05 is
    // not below the bound and falls out.
    const char *filas[][3] = {{"6", "2500000017", "2025-05-20 18:30:00"},
                              {"7", "2500000025", "2025-05-20 23:59:59.9990"},
                              {"8", "2500000033", "2025-05-21 00:00:00"},
                              {"9", "2500000041", "2025-12-31 17:45:00"},
                              {"10", "2500000059", "2024-02-29 09:15:00"}};
    // Each row becomes one insert with ENVIADO 'N', so it shows under the grey or cleared sent
    // state.
    QStringList sql;
    for (const auto &f : filas)
        sql << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA) values "
                              "(%1, '%2', 'N', '%3')")
                   .arg(QLatin1String(f[0]), QLatin1String(f[1]), QLatin1String(f[2]));
    return sql;
}

// Counts top-level widgets carrying the dialog's instance name; each match adds one.
// stateKeptBetweenOpenings expects 1 after two openings.
int dialogosGuardados() {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String(TFbinstalacion::Instancia);
    return n;
}

// The "class|title" form in which respuestas.seen records each dialog it answered: the search
// dialog here, the report options dialog below.
const QString kBusqueda = QStringLiteral("TFbinstalacion|Búsqueda de instalaciones");
const QString kOpciones = QStringLiteral("report::SetupDialog|Opciones");

// Listado.rav with its report renamed: a project without the report "Listado".
QString proyectoSinListado(const QTemporaryDir &carpeta) {
    // Reads the real project from TRELMA_INFORMES and renames the report's name/component
    // attribute pair. The copy is written into the temporary folder, whose path becomes the
    // dialog's report directory.
    QFile original(QDir(QStringLiteral(TRELMA_INFORMES)).filePath(QStringLiteral("Listado.rav")));
    if (!original.open(QIODevice::ReadOnly))
        qFatal("no se puede leer Listado.rav");
    QByteArray texto = original.readAll();
    // replace changes only that exact attribute text; the rest of the project is copied byte for
    // byte.
    texto.replace("name=\"Listado\" component=\"Listado\"", "name=\"Otro\" component=\"Otro\"");
    QFile copia(carpeta.filePath(QStringLiteral("Listado.rav")));
    // A short write also counts as a failure, so a truncated project cannot pass as the renamed
    // one.
    if (!copia.open(QIODevice::WriteOnly) || copia.write(texto) != texto.size())
        qFatal("no se puede escribir la copia de Listado.rav");
    return carpeta.path();
}

// Installations for the text search besides the demo's (whose 5 is on AVENIDA DE ANDALUCÍA in
// VÉLEZ-MÁLAGA): accents and ñ, every searched column at its full length with a word at its
// very end, a municipality named only through its codes, and text with quotes and wildcards.
QStringList instalacionesParaBuscar() {
    // Pads on the left with X up to largo characters, so the searched word sits at the very end of
    // the column. For example, lleno(25, "EXPFIN") is 19 X followed by EXPFIN.
    auto lleno = [](int largo, const QString &final) {
        return QString(largo - final.size(), u'X') + final;
    };
    // Makes an SQL text literal by doubling each quote, e.g. O'DONNELL becomes 'O''DONNELL 100%
    // S.L.'. An empty QString gives '' rather than null.
    auto texto = [](const QString &t) { return u'\'' + QString(t).replace(u'\'', "''") + u'\''; };
    QStringList sql;
    // Every row shares the date 2025-07-01. The column SOLICITANATE_NIF is written as the table
    // names it.
    const auto fila = [&](int id, const QString &expediente, const QString &enviado,
                          const QString &nombre, const QString &nif, const QString &calle,
                          const QString &provincia, const QString &municipio,
                          const QString &postal) {
        sql << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA, "
                              "SOLICITANTE_NOMBRE, SOLICITANATE_NIF, LOCALIZA_CALLE, "
                              "LOCALIZA_CODIGO_PROVINCIA, LOCALIZA_CODIGO_MUNICIPIO, "
                              "LOCALIZA_CODIGO_POSTAL) values (%1, %2, %3, '2025-07-01', %4, %5, "
                              "%6, %7, %8, %9)")
                   .arg(id)
                   .arg(texto(expediente), texto(enviado), texto(nombre), texto(nif), texto(calle),
                        texto(provincia), texto(municipio), texto(postal));
    };
    fila(11, QStringLiteral("2500170017"), QStringLiteral("N"), QStringLiteral("JOSÉ GARCÍA MUÑOZ"),
         QStringLiteral("12345678Z"), QStringLiteral("AVENIDA DE ANDALUCÍA"), QStringLiteral("29"),
         QStringLiteral("0250000"), QStringLiteral("29630")); // Benalmádena by its code
    fila(12, QStringLiteral("2500170025"), QStringLiteral("S"), QStringLiteral("ana garcia peña"),
         QStringLiteral("X1234567L"), QStringLiteral("Calle Ñandú"), QString(), QString(),
         QStringLiteral("28001"));
    // Expedient, NIF and postal code at 25 characters and applicant and street at 250. Only a
    // search that reads each column to its end finds the final words.
    fila(13, lleno(25, QStringLiteral("EXPFIN")), QStringLiteral("N"),
         lleno(250, QStringLiteral("ÚLTIMATITULAR")), lleno(25, QStringLiteral("NIFFIN")),
         lleno(250, QStringLiteral("CAMIÑOFINAL")), QStringLiteral("29"), QStringLiteral("0250000"),
         lleno(25, QStringLiteral("CPFIN")));
    // Its name and street hold a quote, a percent sign and an underscore, for the rows that type
    // those characters as plain text.
    fila(14, QStringLiteral("2500170033"), QStringLiteral("N"),
         QStringLiteral("O'DONNELL 100% S.L."), QStringLiteral("B00000000"),
         QStringLiteral("PASEO DE LA CASTELLANA_2"), QString(), QString(), QString());
    return sql;
}

} // namespace

// Every slot builds its own Entorno, so no test depends on data left by another. The _data slots
// feed the rows their namesakes fetch.
class TstBusqueda : public QObject {
    Q_OBJECT
private slots:
    void layoutOfTheDialog();
    void filterLine_data();
    void filterLine();
    void datesTakeTheirWholeDay_data();
    void datesTakeTheirWholeDay();
    void typedDatesReadDayFirst_data();
    void typedDatesReadDayFirst();
    void impossibleDateKeepsTheFilter_data();
    void impossibleDateKeepsTheFilter();
    void refusedDateTakesTheFocusBack_data();
    void refusedDateTakesTheFocusBack();
    void leavingWithoutTheFilter_data();
    void leavingWithoutTheFilter();
    void enterInASelectionControl_data();
    void enterInASelectionControl();
    void expedientJump_data();
    void expedientJump();
    void enteringTheExpedientSelectsIt();
    void openingPlacesTheList_data();
    void openingPlacesTheList();
    void openingOnTheNewestOfMany_data();
    void openingOnTheNewestOfMany();
    void closingHandsBackTheChoice_data();
    void closingHandsBackTheChoice();
    void choiceFromAnotherDesk_data();
    void choiceFromAnotherDesk();
    void stateKeptBetweenOpenings();
    void pendingEditSavedAndListed();
    void locationTextOfEveryProvince();
    void listingPrintsTheFilteredRows();
    void searchBoxNarrowsAsTyped_data();
    void searchBoxNarrowsAsTyped();
    void searchWordsFollowTheRows();
    void listingFailures_data();
    void listingFailures();
};

// Values are gathered inside the dialog and compared after it closes. The comparisons then run in
// the test itself, after the opening has ended.
void TstBusqueda::layoutOfTheDialog() {
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    QString titulo, grupo, foco, enviado, fechaVacia, mascaras, pista;
    QStringList rotulos, columnas, botones, primeraFila;
    // estado and tresEstados start opposite to the expected values, so a lambda that never ran
    // fails those checks. centrados and masAncha start true because they are folded with &&.
    Qt::CheckState estado = Qt::Checked;
    bool tresEstados = false, centrados = true, masAncha = true;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        titulo = c.w->windowTitle() + u'@' + c.w->objectName();
        grupo = hijo<QGroupBox>(c.w, QStringLiteral("GroupBox1"))->title();
        QVERIFY(QTest::qWaitForWindowActive(c.w, kWindowWait));
        // The dialog opens with the grid focused; the wait covers focus arriving after activation.
        QTRY_COMPARE_WITH_TIMEOUT(nombreDelFoco(), QStringLiteral("DBGrid1"), kWindowWait);
        foco = nombreDelFoco();
        for (QLabel *l : c.w->findChildren<QLabel *>())
            rotulos << l->text() + u'@' + (l->buddy() ? l->buddy()->objectName() : QString());
        enviado = c.CBenv->text();
        estado = c.CBenv->checkState();
        tresEstados = c.CBenv->isTristate();
        fechaVacia = Controles::texto(c.MEde) + u'|' + Controles::texto(c.MEa);
        mascaras = c.MEde->editMask().maskString() + u'|' + c.MEa->editMask().maskString() + u'|' +
                   c.NExp->editMask().maskString();
        pista = c.imprimir->toolTip() + u'|' + c.imprimir->accessibleName();
        QHeaderView *cabecera = c.grid->horizontalHeader();
        const int ultima = c.grid->model()->columnCount() - 1;
        for (int col = 0; col <= ultima; ++col) {
            columnas << c.grid->model()->headerData(col, Qt::Horizontal).toString() + u'@' +
                            c.grid->columns()[col].fieldName;
            // Masks out the vertical flags, so only the horizontal alignment of each header is
            // compared.
            centrados =
                centrados &&
                (c.grid->model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                 Qt::AlignHorizontal_Mask) == Qt::AlignHCenter;
            // Every column but the last must be narrower than the last one, the location.
            if (col < ultima)
                masAncha = masAncha && cabecera->sectionSize(col) < cabecera->sectionSize(ultima);
        }
        // Only visible navigator buttons are listed, by their hints. The expected list holds four:
        // first, prior, next and last.
        for (int b = 0; b < DBNavigator::ButtonCount; ++b)
            if (c.navegador->button(DBNavigator::Button(b))->isVisibleTo(c.w))
                botones << DBNavigator::hint(DBNavigator::Button(b));
        botones << c.aceptar->text() << c.cancelar->text();
        // value(0) gives an empty string if the grid had no row, so an empty list fails the
        // comparison instead of crashing.
        primeraFila = QStringList{c.columna(0).value(0), c.columna(1).value(0),
                                  c.columna(2).value(0), c.columna(3).value(0)};
        c.pulsar(c.cancelar);
    });
    QCOMPARE(respuestas.seen, QStringList{kBusqueda});
    QCOMPARE(titulo, QStringLiteral("Búsqueda de instalaciones@Fbinstalacion"));
    QCOMPARE(grupo, QStringLiteral("Selección:"));
    QCOMPARE(foco, QStringLiteral("DBGrid1"));
    QCOMPARE(rotulos, (QStringList{"&Titular, NIF o dirección:@Ebuscar", "Fecha envío:@MEde",
                                   "hasta:@MEa", "Nº Expediente:@NExp"}));
    QCOMPARE(enviado, QStringLiteral("Enviado"));
    QVERIFY(tresEstados);
    QCOMPARE(estado, Qt::PartiallyChecked);
    QCOMPARE(fechaVacia, QStringLiteral("  /  /    |  /  /    "));
    QCOMPARE(mascaras, QStringLiteral("!99/99/9999;1;_|!99/99/9999;1;_|>cccccccccc;0; "));
    QCOMPARE(pista, QStringLiteral("Imprimir|Imprimir"));
    QCOMPARE(columnas, (QStringList{"Ident.@ID", "Nº Expdte@EXPEDIENTE", "Fecha@FECHA",
                                    "Env.@ENVIADO", "Titular@SOLICITANTE_NOMBRE",
                                    "Localización de la instalación@Localizacion"}));
    QVERIFY(centrados);
    QVERIFY(masAncha);
    QCOMPARE(primeraFila, (QStringList{"1", "2500123450", "14/03/2025", "S"})); // demo row 1
    QCOMPARE(botones, (QStringList{"Primer registro", "Registro anterior", "Siguiente registro",
                                   "Último registro", "&Aceptar", "&Cancelar"}));
    QVERIFY(!e.vigia.fired());
}

// Demo installations: 1 sent on 14/03/2025; 2, 3, 4 and 5 not sent, on 06/05, 20/05, 02/06
// and 10/06/2025.
void TstBusqueda::filterLine_data() {
    // Dates reach the filter month first. The to-date becomes a strict bound on the next day:
    // typed 20052025 gives fecha<'05/21/2025'. A two-digit year 25 is read as 2025.
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<int>("clics");
    QTest::addColumn<Qt::CheckState>("estado");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("filas");
    const QStringList todas{"1", "2", "3", "4", "5"};
    const auto gris = Qt::PartiallyChecked;
    // With both dates empty and the box grey there is no filter line at all.
    QTest::newRow("both dates empty, grey") << ""
                                            << "" << 0 << gris << "" << todas;
    QTest::newRow("from-date alone")
        << "01052025"
        << "" << 0 << gris << "Where  fecha>='05/01/2025'" << QStringList{"2", "3", "4", "5"};
    QTest::newRow("from-date includes its day")
        << "20052025"
        << "" << 0 << gris << "Where  fecha>='05/20/2025'" << QStringList{"3", "4", "5"};
    QTest::newRow("to-date alone, its day included")
        << ""
        << "20052025" << 0 << gris << "Where  fecha<'05/21/2025'" << QStringList{"1", "2", "3"};
    QTest::newRow("both dates") << "06052025"
                                << "02062025" << 0 << gris
                                << "Where  fecha>='05/06/2025' and fecha<'06/03/2025'"
                                << QStringList{"2", "3", "4"};
    QTest::newRow("two-digit year")
        << "010525"
        << "" << 0 << gris << "Where  fecha>='05/01/2025'" << QStringList{"2", "3", "4", "5"};
    QTest::newRow("grey to ticked: sent")
        << ""
        << "" << 1 << Qt::Checked << "Where  enviado='S'" << QStringList{"1"};
    QTest::newRow("ticked to cleared: not sent")
        << ""
        << "" << 2 << Qt::Unchecked << "Where  enviado='N'" << QStringList{"2", "3", "4", "5"};
    QTest::newRow("cleared to grey: every one") << ""
                                                << "" << 3 << gris << "" << todas;
    QTest::newRow("to-date and not sent")
        << ""
        << "31052025" << 2 << Qt::Unchecked << "Where  fecha<'06/01/2025' and enviado='N'"
        << QStringList{"2", "3"};
    // Conditions join in the order from-date, to-date, sent. Only row 1 falls between January and
    // March, and it is sent, so no row is left.
    QTest::newRow("all three, no row")
        << "01012025"
        << "31032025" << 2 << Qt::Unchecked
        << "Where  fecha>='01/01/2025' and fecha<'04/01/2025' and enviado='N'" << QStringList{};
}

void TstBusqueda::filterLine() {
    QFETCH(QString, de);
    QFETCH(QString, hasta);
    QFETCH(int, clics);
    QFETCH(Qt::CheckState, estado);
    QFETCH(QString, linea);
    QFETCH(QStringList, filas);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    QCOMPARE(c.filtro(), QString()); // created with every installation
    QCOMPARE(c.filas(), (QStringList{"1", "2", "3", "4", "5"}));
    // Starts on the last row so the final check shows that filtering returns to the first row
    // rather than keeping the old one.
    c.ultima();
    c.escribir(c.MEde, de);
    c.escribir(c.MEa, hasta);
    for (int i = 0; i < clics; ++i)
        c.pulsar(c.CBenv);
    // No message box appeared for any of the valid entries.
    QCOMPARE(respuestas.seen, QStringList());
    QCOMPARE(c.CBenv->checkState(), estado);
    QCOMPARE(c.filtro(), linea);
    QCOMPARE(c.filas(), filas);
    QCOMPARE(c.filaActual(), filas.isEmpty() ? -1 : 0); // each filter starts on the first row
}

// Demo rows 1 to 5 (midnight) and the rows of instalacionesConHora: 6 and 7 late on 20/05/2025,
// 8 at the start of 21/05/2025, 9 on the year's last afternoon, 10 on a leap day.
void TstBusqueda::datesTakeTheirWholeDay_data() {
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("filas");
    // Rows 6 and 7 fall late on 20/05 and stay inside the bound fecha<'05/21/2025'. Row 8 at
    // midnight on 21/05 is outside it.
    QTest::newRow("to-date: its evening included")
        << ""
        << "20052025"
        << "Where  fecha<'05/21/2025'" << QStringList{"1", "2", "3", "6", "7", "10"};
    // From and to the same day spans it whole: >= 05/20 and < 05/21 takes row 3 at midnight, 6 at
    // 18:30 and 7 at 23:59:59.999.
    QTest::newRow("one day, to its last moment")
        << "20052025"
        << "20052025"
        << "Where  fecha>='05/20/2025' and fecha<'05/21/2025'" << QStringList{"3", "6", "7"};
    QTest::newRow("the next day starts at midnight")
        << "21052025"
        << "21052025"
        << "Where  fecha>='05/21/2025' and fecha<'05/22/2025'" << QStringList{"8"};
    // The next day of 31/12/2025 rolls over the year, giving the bound 01/01/2026.
    QTest::newRow("the year's last day")
        << "31122025"
        << "31122025"
        << "Where  fecha>='12/31/2025' and fecha<'01/01/2026'" << QStringList{"9"};
    QTest::newRow("a leap day") << "29022024"
                                << "29022024"
                                << "Where  fecha>='02/29/2024' and fecha<'03/01/2024'"
                                << QStringList{"10"};
    // For 31/12/9999 the filter uses <= that day's last instant, with a four-digit fraction,
    // instead of < the following day.
    QTest::newRow("the last day the server stores")
        << ""
        << "31129999"
        << "Where  fecha<='12/31/9999 23:59:59.9999'"
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
}

// Same steps as filterLine, over the demo rows plus the timed rows 6 to 10.
void TstBusqueda::datesTakeTheirWholeDay() {
    QFETCH(QString, de);
    QFETCH(QString, hasta);
    QFETCH(QString, linea);
    QFETCH(QStringList, filas);
    Entorno e(kDemo, instalacionesConHora());
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    c.escribir(c.MEde, de);
    c.escribir(c.MEa, hasta);
    QCOMPARE(respuestas.seen, QStringList());
    QCOMPARE(c.filtro(), linea);
    QCOMPARE(c.filas(), filas);
}

// The boxes' mask is day/month/year under any regional settings. The runs under en_US and
// sv_SE system settings (their own CTest entries) name the system locale they set.
void TstBusqueda::typedDatesReadDayFirst_data() {
    // Each locale gets the same three rows. Typed 13052025 must be read as 13 May under all of
    // them, giving a from-date of '05/13/2025'.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("filas");
    for (const char *locale : {"es_ES", "en_US", "sv_SE"}) {
        const QString l = QLatin1String(locale);
        QTest::addRow("%s, from 13 May", locale)
            << l << "MEde"
            << "13052025"
            << "Where  fecha>='05/13/2025'" << QStringList{"3", "4", "5"};
        // Up to 1 June: fecha<'06/02/2025' keeps rows 1, 2 and 3 (14/03, 06/05, 20/05) and leaves
        // out row 4 of 02/06.
        QTest::addRow("%s, to 1 June", locale)
            << l << "MEa"
            << "01062025"
            << "Where  fecha<'06/02/2025'" << QStringList{"1", "2", "3"};
        QTest::addRow("%s, from 1 May, two-digit year", locale)
            << l << "MEde"
            << "010525"
            << "Where  fecha>='05/01/2025'" << QStringList{"2", "3", "4", "5"};
    }
}

void TstBusqueda::typedDatesReadDayFirst() {
    QFETCH(QString, locale);
    QFETCH(QString, caja);
    QFETCH(QString, tecleado);
    QFETCH(QString, linea);
    QFETCH(QStringList, filas);
    // When the run sets TRELMA_LOCALE_SISTEMA, the system locale must really be the one it names.
    // When it is unset, that check is skipped.
    const QString sistema = qEnvironmentVariable("TRELMA_LOCALE_SISTEMA");
    if (!sistema.isEmpty())
        QCOMPARE(QLocale::system().name(), sistema);
    // Declared before the locale changes, so the reset still runs if a check below fails and
    // returns early.
    LocaleEspanol restaurar;
    // The data row's locale becomes the application default, on top of whatever the system locale
    // is.
    QLocale::setDefault(QLocale(locale));
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    c.escribir(caja == QLatin1String("MEde") ? c.MEde : c.MEa, tecleado);
    QCOMPARE(respuestas.seen, QStringList());
    QCOMPARE(c.filtro(), linea);
    QCOMPARE(c.filas(), filas);
}

// The message quotes the box's stored text with the mask's blanks: typing "12" gives '12/  /    ',
// and 0105 gives '01/05/    '.
void TstBusqueda::impossibleDateKeepsTheFilter_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("no 31 February") << "MEde"
                                    << "31022025"
                                    << "'31/02/2025' no es una fecha válida.";
    QTest::newRow("month 13") << "MEa"
                              << "01132025"
                              << "'01/13/2025' no es una fecha válida.";
    QTest::newRow("day alone") << "MEde"
                               << "12"
                               << "'12/  /    ' no es una fecha válida.";
    QTest::newRow("year missing") << "MEa"
                                  << "0105"
                                  << "'01/05/    ' no es una fecha válida.";
}

void TstBusqueda::impossibleDateKeepsTheFilter() {
    QFETCH(QString, caja);
    QFETCH(QString, tecleado);
    QFETCH(QString, mensaje);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    c.pulsar(c.CBenv); // sent ones only
    QCOMPARE(c.filas(), QStringList{"1"});
    // The error box appears on leaving the box, so its answer must be queued before escribir.
    respuestas.push(ModalAnswers::ok());
    c.escribir(caja == QLatin1String("MEde") ? c.MEde : c.MEa, tecleado);
    // Recorded as caption|text|icon; the error icon marks the refusal.
    QCOMPARE(respuestas.seen, QStringList{QStringLiteral("Trelmavondis|") + mensaje + "|error"});
    // The refused date leaves the earlier sent filter and its single row as they were.
    QCOMPARE(c.filtro(), QStringLiteral("Where  enviado='S'"));
    QCOMPARE(c.filas(), QStringList{"1"});
}

// After the error box the refused box has the focus again with its text selected, so the user
// types the correction over it; no second error comes first, whichever way the box was left.
void TstBusqueda::refusedDateTakesTheFocusBack_data() {
    // salida picks how the box is left. Each corrected date still admits row 1 of 14/03/2025, the
    // only sent row: e.g. a to-date of 14/03 gives fecha<'03/15/2025'.
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("corregido");
    QTest::addColumn<QString>("linea");
    QTest::newRow("from-date, Tab") << "MEde"
                                    << "tab"
                                    << "31022025"
                                    << "01032025"
                                    << "Where  fecha>='03/01/2025' and enviado='S'";
    QTest::newRow("to-date, Shift+Tab into the from-date") << "MEa"
                                                           << "backtab"
                                                           << "01132025"
                                                           << "01122025"
                                                           << "Where  fecha<'12/02/2025' and "
                                                              "enviado='S'";
    // 1203 is an unfinished date. Return must refuse it the same way as Tab, and the full 12032025
    // then gives fecha>='03/12/2025'.
    QTest::newRow("from-date, Enter") << "MEde"
                                      << "return"
                                      << "1203"
                                      << "12032025"
                                      << "Where  fecha>='03/12/2025' and enviado='S'";
    QTest::newRow("to-date, a click on the grid") << "MEa"
                                                  << "grid"
                                                  << "30022025"
                                                  << "14032025"
                                                  << "Where  fecha<'03/15/2025' and "
                                                     "enviado='S'";
    QTest::newRow("from-date, a click on Aceptar") << "MEde"
                                                   << "aceptar"
                                                   << "00002025"
                                                   << "14032025"
                                                   << "Where  fecha>='03/14/2025' and "
                                                      "enviado='S'";
}

// Typing is done directly rather than through escribir, so that each row can leave the box in its
// own way.
void TstBusqueda::refusedDateTakesTheFocusBack() {
    QFETCH(QString, caja);
    QFETCH(QString, salida);
    QFETCH(QString, tecleado);
    QFETCH(QString, corregido);
    QFETCH(QString, linea);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    c.pulsar(c.CBenv); // sent ones only
    MaskedLineEdit *rechazada = caja == QLatin1String("MEde") ? c.MEde : c.MEa;
    rechazada->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(rechazada, tecleado);
    // The text as shown before leaving; it must come back selected after the error box.
    const QString mostrado = rechazada->text();
    respuestas.push(ModalAnswers::ok());
    if (salida == QLatin1String("tab"))
        QTest::keyClick(rechazada, Qt::Key_Tab);
    else if (salida == QLatin1String("backtab"))
        QTest::keyClick(rechazada, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (salida == QLatin1String("return"))
        QTest::keyClick(rechazada, Qt::Key_Return);
    else if (salida == QLatin1String("grid"))
        QTest::mouseClick(c.grid->viewport(), Qt::LeftButton, {},
                          c.grid->visualRect(c.grid->model()->index(0, 1)).center());
    else
        c.pulsar(c.aceptar);
    // The box leaves no window active here; a desktop gives the dialog its activation back.
    QVERIFY(activateAndWait(d.dialogo.get()));
    // Waits until the refused box, found by name, holds the focus again.
    QTRY_COMPARE_WITH_TIMEOUT(nombreDelFoco(), caja, kWindowWait);
    QCOMPARE(rechazada->selectedText(), mostrado);
    // Built from the box's stored text, the same form impossibleDateKeepsTheFilter expects.
    const QString error = QStringLiteral("Trelmavondis|'%1' no es una fecha válida.|error")
                              .arg(Controles::texto(rechazada));
    QCOMPARE(respuestas.seen, QStringList{error});
    // Neither Return nor a click on Aceptar closed the dialog while a date was refused.
    QVERIFY(d.dialogo->isVisible());
    QCOMPARE(c.filtro(), QStringLiteral("Where  enviado='S'"));

    QTest::keyClicks(rechazada, corregido); // over the selection
    QTest::keyClick(rechazada, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Still only the first error: correcting the box and leaving with Tab raised no second box.
    QCOMPARE(respuestas.seen, QStringList{error});
    QCOMPARE(c.filtro(), linea);
    // Row 1 of 14/03/2025 passes every corrected bound, so it stays the one row listed.
    QCOMPARE(c.filas(), QStringList{"1"});
}

// A date left unfinished in its box when the user gives up: no error on the way out, the
// filter as it was, the main window where it was.
void TstBusqueda::leavingWithoutTheFilter_data() {
    // Each row closes the dialog with a date still unfinished in the from-date box.
    QTest::addColumn<QString>("cierre");
    QTest::newRow("a click on Cancelar") << "cancelar";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Alt+C") << "alt+c";
}

void TstBusqueda::leavingWithoutTheFilter() {
    QFETCH(QString, cierre);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    // Kept for reading after the opening ends; stateKeptBetweenOpenings shows the same dialog
    // object is reused between openings.
    TFbinstalacion *dialogo = nullptr;
    bool abierto = true;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        CerrarSiSigue cerrar{c.w};
        QVERIFY(QTest::qWaitForWindowActive(c.w, kWindowWait));
        dialogo = c.w;
        // Moves to row 1, so a main window still on 5 shows that closing handed nothing back.
        c.navegador->click(DBNavigator::First);
        c.MEde->setFocus(Qt::TabFocusReason);
        // Four digits of a from-date, left incomplete in the box.
        QTest::keyClicks(c.MEde, QStringLiteral("3102"));
        if (cierre == QLatin1String("cancelar"))
            c.pulsar(c.cancelar);
        else if (cierre == QLatin1String("escape"))
            QTest::keyClick(c.MEde, Qt::Key_Escape);
        else
            QTest::keyClick(c.MEde, Qt::Key_C, Qt::AltModifier);
        // A shortcut presses its button for a moment first.
        QTRY_VERIFY_WITH_TIMEOUT(!c.w->isVisible(), kWindowWait);
        abierto = false;
    });
    QVERIFY(!abierto);
    QCOMPARE(respuestas.seen, QStringList{kBusqueda});
    QVERIFY(dialogo);
    // The unfinished date never reached the filter.
    QCOMPARE(dialogo->Qinst.selectSql.at(ListaInstalaciones::LineaFiltro), QString());
    // Still on 5, the row the main window opens on, as closingHandsBackTheChoice checks first.
    QCOMPARE(e.actual(), 5);
    QVERIFY(!e.vigia.fired());
}

// Enter in a selection control moves on as Tab does and runs what leaving runs; Enter on the
// grid or on "Aceptar" hands the row back.
void TstBusqueda::enterInASelectionControl_data() {
    // Traces: a from-date of 01/06 keeps rows 4 and 5 and the first row becomes current, hence
    // "4". Enter in the expedient jumps to row 2 and moves on to Aceptar. Enter on the grid or
    // Aceptar closes and hands row 1 to the main window.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("teclado"); // the keypad's Enter, else Return
    QTest::addColumn<QString>("foco"); // empty when the dialog closes
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<int>("principal");
    QTest::newRow("Return in the from-date") << "MEde"
                                             << "01062025" << false << "MEa"
                                             << "Where  fecha>='06/01/2025'"
                                             << "4" << 5;
    QTest::newRow("keypad Enter in the to-date") << "MEa"
                                                 << "20052025" << true << "CBenv"
                                                 << "Where  fecha<'05/21/2025'"
                                                 << "1" << 5;
    QTest::newRow("Return in the sent box") << "CBenv"
                                            << "" << false << "NExp"
                                            << ""
                                            << "1" << 5;
    QTest::newRow("Return in the expedient") << "NExp"
                                             << "2500131021" << false << "BitBtn1"
                                             << ""
                                             << "2" << 5;
    QTest::newRow("Return in the grid") << "DBGrid1"
                                        << "" << false << ""
                                        << ""
                                        << "1" << 1;
    QTest::newRow("keypad Enter on Aceptar") << "BitBtn1"
                                             << "" << true << ""
                                             << ""
                                             << "1" << 1;
}

// The focus after Enter, the filter and the current row are read inside the dialog and compared
// after it closes.
void TstBusqueda::enterInASelectionControl() {
    QFETCH(QString, control);
    QFETCH(QString, tecleado);
    QFETCH(bool, teclado);
    QFETCH(QString, foco);
    QFETCH(QString, linea);
    QFETCH(QString, actual);
    QFETCH(int, principal);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    bool abierto = false;
    QString focoVisto, lineaVista, actualVista;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        CerrarSiSigue cerrar{c.w};
        QVERIFY(QTest::qWaitForWindowActive(c.w, kWindowWait));
        // Starts on row 1, so a closing Enter hands back 1 and a kept dialog shows where a jump or
        // filter moved.
        c.navegador->click(DBNavigator::First);
        // The control name comes from the data row, fetched as a plain QWidget.
        QWidget *w = hijo(c.w, control);
        w->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(nombreDelFoco(), control, kWindowWait);
        if (!tecleado.isEmpty()) {
            // Ctrl+A first, so the typed text replaces whatever the box held.
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w, tecleado);
        }
        // Qt::Key_Enter with KeypadModifier is the keypad's Enter; Return is the main keyboard's
        // key.
        if (teclado)
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(w, Qt::Key_Return);
        if (foco.isEmpty()) { // the dialog closes
            QTRY_VERIFY_WITH_TIMEOUT(!c.w->isVisible(), kWindowWait);
            abierto = false;
            return;
        }
        // Enter moves the focus on asynchronously to this step, so the test waits for it to land
        // on the expected control.
        QTRY_COMPARE_WITH_TIMEOUT(nombreDelFoco(), foco, kWindowWait);
        abierto = c.w->isVisible();
        focoVisto = nombreDelFoco();
        lineaVista = c.filtro();
        actualVista = c.actual();
        c.pulsar(c.cancelar);
    });
    // The dialog must still be open exactly when a next focus was expected.
    QCOMPARE(abierto, !foco.isEmpty());
    if (abierto) {
        QCOMPARE(focoVisto, foco);
        QCOMPARE(lineaVista, linea);
        QCOMPARE(actualVista, actual);
    }
    QCOMPARE(respuestas.seen, QStringList{kBusqueda});
    QCOMPARE(e.actual(), principal);
    QVERIFY(!e.vigia.fired());
}

// The mask ">cccccccccc" turns typed letters to upper case, so "abc" is reported as ABC. Only a
// whole expedient matches; 25001 finds nothing.
void TstBusqueda::expedientJump_data() {
    QTest::addColumn<int>("clics");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("mensaje"); // after "Nº:"; none when empty
    QTest::addColumn<QString>("actual");
    QTest::newRow("found") << 0 << "2500148719"
                           << ""
                           << "3";
    QTest::newRow("not found") << 0 << "2500999999"
                               << "2500999999"
                               << "5";
    QTest::newRow("only whole numbers match") << 0 << "25001"
                                              << "25001"
                                              << "5";
    QTest::newRow("typed in upper case") << 0 << "abc"
                                         << "ABC"
                                         << "5";
    // Under the sent filter only row 1 is listed, so row 3's expedient is not found and the
    // current row stays on 1.
    QTest::newRow("excluded by the filter") << 1 << "2500148719"
                                            << "2500148719"
                                            << "1";
    QTest::newRow("found under the filter") << 2 << "2500131021"
                                            << ""
                                            << "2";
    // An empty box jumps nowhere and shows no message.
    QTest::newRow("empty box") << 0 << ""
                               << ""
                               << "5";
}

void TstBusqueda::expedientJump() {
    QFETCH(int, clics);
    QFETCH(QString, tecleado);
    QFETCH(QString, mensaje);
    QFETCH(QString, actual);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    for (int i = 0; i < clics; ++i)
        c.pulsar(c.CBenv);
    // The filter and rows are recorded before the jump; the jump must leave both unchanged.
    const QString linea = c.filtro();
    const QStringList filas = c.filas();
    // Starting on the last row shows a failed jump leaves the current row where it was.
    c.ultima();
    // An ok is queued only for the rows that expect the not-found box.
    if (!mensaje.isEmpty())
        respuestas.push(ModalAnswers::ok());
    c.escribir(c.NExp, tecleado);
    QCOMPARE(respuestas.seen,
             mensaje.isEmpty()
                 ? QStringList()
                 : QStringList{QStringLiteral(
                                   "Trelmavondis|No se ha localizado nigún expediente con el Nº:") +
                               mensaje});
    QCOMPARE(c.actual(), actual);
    QCOMPARE(c.filtro(), linea);
    QCOMPARE(c.filas(), filas);
}

void TstBusqueda::enteringTheExpedientSelectsIt() {
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    c.escribir(c.NExp, QStringLiteral("2500148719"));
    // Focus goes away and comes back, with a reason other than Tab. Re-entering must still select
    // the whole expedient.
    c.grid->setFocus(Qt::OtherFocusReason);
    c.NExp->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(nombreDelFoco(), QStringLiteral("NExp"), kWindowWait);
    QCOMPARE(c.NExp->selectedText(), QStringLiteral("2500148719"));
    QTest::keyClicks(c.NExp, QStringLiteral("2500131021")); // typing replaces it
    // The stored text is only the new number, so the typing replaced the old one instead of adding
    // to it.
    QCOMPARE(Controles::texto(c.NExp), QStringLiteral("2500131021"));
    QCOMPARE(respuestas.seen, QStringList());
}

// clics sets the sent state in an earlier opening; the dialog keeps it for the next one. Under
// "not sent", main row 1 is filtered out, so the list opens on its first row, 2.
void TstBusqueda::openingPlacesTheList_data() {
    QTest::addColumn<int>("clics"); // on the sent box in an earlier opening
    QTest::addColumn<int>("principal");
    QTest::addColumn<QString>("actual");
    QTest::newRow("on the main window's installation") << 0 << 3 << "3";
    QTest::newRow("the newest") << 0 << 5 << "5";
    QTest::newRow("main window's installation filtered out: first row") << 2 << 1 << "2";
    QTest::newRow("main window's installation under the filter") << 2 << 4 << "4";
}

void TstBusqueda::openingPlacesTheList() {
    QFETCH(int, clics);
    QFETCH(int, principal);
    QFETCH(QString, actual);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    // The earlier opening exists only to leave the sent state set for the opening that is checked.
    if (clics)
        abrirBusqueda(e, respuestas, [&](Controles &c) {
            for (int i = 0; i < clics; ++i)
                c.pulsar(c.CBenv);
            c.pulsar(c.cancelar);
        });
    // Moves the main window's record set to the installation the search should open on.
    QVERIFY(e.d().DSinstalacion().locate(QStringLiteral("ID"), principal));
    QString visto;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        visto = c.actual();
        c.pulsar(c.cancelar);
    });
    QCOMPARE(visto, actual);
    // Cancel leaves the main window on its own installation.
    QCOMPARE(e.actual(), principal);
    QVERIFY(!e.vigia.fired());
}

// Installations enough that the list opened on the newest reads it from the end: every
// one in Benalmádena (by its codes), one in three on a "PLAZA MAYOR", one in two sent.
QStringList muchasInstalaciones() {
    // Ids 101 to 600 give 500 rows. Expedients are "26" plus the id padded to eight digits, so 101
    // becomes 2600000101. Odd ids are sent and multiples of three are on PLAZA MAYOR. All use
    // province 29 and municipality 0250000.
    QStringList sql;
    for (int id = 101; id <= 600; ++id)
        sql << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA, "
                              "LOCALIZA_CALLE, LOCALIZA_CODIGO_PROVINCIA, "
                              "LOCALIZA_CODIGO_MUNICIPIO) values (%1, '26%2', '%3', "
                              "'2025-07-01', '%4', '29', '0250000')")
                   .arg(id)
                   .arg(id, 8, 10, QLatin1Char('0'))
                   .arg(id % 2 ? QLatin1String("S") : QLatin1String("N"),
                        id % 3 ? QLatin1String("CALLE REAL") : QLatin1String("PLAZA MAYOR"));
    return sql;
}

// The list opened on the main window's installation among many, read from the end when it
// is near it: it is there, with its names; the count is the list's own, and the move back
// and the whole list follow in order.
void TstBusqueda::openingOnTheNewestOfMany_data() {
    // filas is the SQL condition the test itself runs on the server to build the expected list, in
    // ID order.
    QTest::addColumn<int>("clics"); // on the sent box in an earlier opening
    QTest::addColumn<QString>("palabras");
    QTest::addColumn<int>("principal");
    QTest::addColumn<QString>("filas"); // which installations the list must hold
    QTest::newRow("every installation") << 0 << QString() << 600 << "1 = 1";
    QTest::newRow("every installation, on an early one") << 0 << QString() << 150 << "1 = 1";
    // Under "not sent", 598's previous row is 596, the previous even id.
    QTest::newRow("not sent, on one before the newest") << 2 << QString() << 598 << "ENVIADO = 'N'";
    QTest::newRow("not sent, on a plaza") << 2 << QStringLiteral("plaza") << 600
                                          << "ENVIADO = 'N' and LOCALIZA_CALLE containing 'PLAZA'";
}

void TstBusqueda::openingOnTheNewestOfMany() {
    QFETCH(int, clics);
    QFETCH(QString, palabras);
    QFETCH(int, principal);
    QFETCH(QString, filas);
    Entorno e(kDemo, muchasInstalaciones());
    ModalAnswers &respuestas = e.respuestas;
    // An earlier opening sets the sent state and the search words that the checked opening
    // inherits.
    if (clics || !palabras.isEmpty())
        abrirBusqueda(e, respuestas, [&](Controles &c) {
            for (int i = 0; i < clics; ++i)
                c.pulsar(c.CBenv);
            c.buscar(palabras);
            c.pulsar(c.cancelar);
        });
    QVERIFY(e.d().DSinstalacion().locate(QStringLiteral("ID"), principal));
    QString visto, localizacion, anterior;
    int contadas = -1;
    QStringList todas;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        visto = c.actual();
        localizacion = c.actual(kColLocalizacion);
        // Read at once after opening, before any move or fetch.
        contadas = c.w->Qinst.recordCount();
        // Prior steps one row back from the main window's installation.
        c.navegador->click(DBNavigator::Prior);
        anterior = c.actual();
        // filas fetches every remaining row, so todas is the whole list in the order shown.
        todas = c.filas();
        c.pulsar(c.cancelar);
    });
    const QStringList esperadas =
        e.columna(QStringLiteral("select ID from INSTALACION where %1 order by ID").arg(filas));
    // Every case holds many rows: 500 generated in all, 250 even ids not sent, and 84 ids
    // divisible by six on a plaza and not sent.
    QVERIFY(esperadas.size() > 64);
    QCOMPARE(visto, QString::number(principal));
    QVERIFY2(localizacion.contains(QStringLiteral("Benalmádena")), qPrintable(localizacion));
    // Read from the end, the list knows its count; read on to an early one, its rows so far.
    if (principal > 500)
        QCOMPARE(contadas, esperadas.size());
    else
        QVERIFY(contadas > esperadas.indexOf(QString::number(principal)));
    // The row just before principal in ID order, e.g. 149 for 150 under every installation.
    QCOMPARE(anterior, esperadas.at(esperadas.indexOf(QString::number(principal)) - 1));
    QCOMPARE(todas, esperadas);
    QVERIFY(!e.vigia.fired());
}

// Only Aceptar hands a row back. Cancelar and Escape leave the main window on 5 even after a move.
void TstBusqueda::closingHandsBackTheChoice_data() {
    QTest::addColumn<QString>("cierre");
    QTest::addColumn<bool>("moverAlPrimero");
    QTest::addColumn<int>("principal");
    QTest::newRow("Aceptar after moving") << "aceptar" << true << 1;
    QTest::newRow("Aceptar without moving") << "aceptar" << false << 5;
    QTest::newRow("Cancelar after moving") << "cancelar" << true << 5;
    QTest::newRow("Escape after moving") << "escape" << true << 5;
}

void TstBusqueda::closingHandsBackTheChoice() {
    QFETCH(QString, cierre);
    QFETCH(bool, moverAlPrimero);
    QFETCH(int, principal);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    // The main window starts on installation 5, so a return to any other row is visible.
    QCOMPARE(e.actual(), 5);
    QString elegido;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        if (moverAlPrimero)
            c.navegador->click(DBNavigator::First);
        elegido = c.actual();
        if (cierre == QLatin1String("aceptar"))
            c.pulsar(c.aceptar);
        else if (cierre == QLatin1String("cancelar"))
            c.pulsar(c.cancelar);
        else
            QTest::keyClick(c.grid, Qt::Key_Escape);
    });
    QCOMPARE(elegido, moverAlPrimero ? QStringLiteral("1") : QStringLiteral("5"));
    QCOMPARE(e.actual(), principal);
    // After closing, the main record set is back in Browse state, with nothing pending.
    QCOMPARE(e.d().DSinstalacion().state(), db::State::Browse);
    QCOMPARE(respuestas.seen, QStringList{kBusqueda});
    QVERIFY(!e.vigia.fired());
}

// Another desk (a second attachment) creates an installation after this desk read its list;
// the search lists it and "Aceptar" shows it. When the other desk deletes it while the dialog
// is open, the user is told and the main window stays where it was.
void TstBusqueda::choiceFromAnotherDesk_data() {
    QTest::addColumn<int>("principal");
    QTest::addColumn<bool>("borrada");
    QTest::newRow("created by another desk") << 5 << false;
    QTest::newRow("created and deleted by another desk") << 5 << true;
    QTest::newRow("deleted, main window on an older one") << 3 << true;
}

void TstBusqueda::choiceFromAnotherDesk() {
    QFETCH(int, principal);
    QFETCH(bool, borrada);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    db::RecordSet &instalacion = e.d().DSinstalacion();
    // Places the main window first. Its expedient is kept for the cases where the new row vanishes
    // and the main window must stay put.
    QVERIFY(instalacion.locate(QStringLiteral("ID"), principal));
    const QString expedientePrincipal = instalacion[QStringLiteral("EXPEDIENTE")].asString();

    // A second attachment to the same database, standing for another desk.
    auto otroPuesto = e.tdb.attach();
    // The new id is the next value of generator INSTALACION. The test then expects it as the last
    // row of the list.
    const int nueva =
        otroPuesto->scalar(QStringLiteral("select gen_id(INSTALACION, 1) from RDB$DATABASE"))
            .toInt();
    const QString expediente = QStringLiteral("2599000019");
    otroPuesto->exec(QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA, "
                                    "LOCALIZA_CALLE) values (%1, '%2', 'N', '2025-06-20 11:05', "
                                    "'CALLE DEL OTRO PUESTO')")
                         .arg(nueva)
                         .arg(expediente));
    // commitRetaining commits the insert so other transactions can see it, while keeping this
    // attachment's transaction open for the later delete.
    otroPuesto->transaction->commitRetaining();

    QString elegido, expedienteElegido;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        CerrarSiSigue cerrar{c.w};
        // The last row is the other desk's installation, read before any deletion.
        c.ultima();
        elegido = c.actual();
        expedienteElegido = c.actual(1);
        // The delete happens while the dialog is open and after the grid has read the row. Aceptar
        // then hands back an id that is no longer in the table.
        if (borrada) {
            otroPuesto->exec(QStringLiteral("delete from INSTALACION where ID = %1").arg(nueva));
            otroPuesto->transaction->commitRetaining();
            // An ok is queued for the notice that the installation no longer exists.
            respuestas.push(ModalAnswers::ok());
        }
        c.pulsar(c.aceptar);
    });
    QCOMPARE(elegido, QString::number(nueva));
    QCOMPARE(expedienteElegido, expediente);
    QStringList vistos{kBusqueda};
    if (borrada)
        vistos << QStringLiteral("Trelmavondis|La instalación del expediente 2599000019 ya no "
                                 "existe: se ha eliminado desde otro puesto.");
    QCOMPARE(respuestas.seen, vistos);
    QCOMPARE(instalacion.state(), db::State::Browse);
    // Deleted: the main window stays on principal. Created: it moves to the new id.
    QCOMPARE(e.actual(), borrada ? principal : nueva);
    QCOMPARE(instalacion[QStringLiteral("EXPEDIENTE")].asString(),
             borrada ? expedientePrincipal : expediente);
    // The street shows the main record set read the new row's fields, not just its id.
    if (!borrada)
        QCOMPARE(instalacion[QStringLiteral("LOCALIZA_CALLE")].asString(),
                 QStringLiteral("CALLE DEL OTRO PUESTO"));
    QVERIFY(!e.vigia.fired());
}

// The first opening sets a from-date, clicks the sent box twice to reach "not sent", enters an
// expedient and cancels. The second opening must show all of it unchanged, from the same dialog
// object.
void TstBusqueda::stateKeptBetweenOpenings() {
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    TFbinstalacion *primero = nullptr;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        primero = c.w;
        c.escribir(c.MEde, QStringLiteral("01052025"));
        c.pulsar(c.CBenv);
        c.pulsar(c.CBenv);
        c.escribir(c.NExp, QStringLiteral("2500155300"));
        c.pulsar(c.cancelar);
    });
    QString de, hasta, expediente, linea;
    Qt::CheckState estado = Qt::PartiallyChecked;
    QStringList filas;
    TFbinstalacion *segundo = nullptr;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        segundo = c.w;
        de = Controles::texto(c.MEde);
        hasta = Controles::texto(c.MEa);
        expediente = Controles::texto(c.NExp);
        estado = c.CBenv->checkState();
        linea = c.filtro();
        filas = c.filas();
        c.pulsar(c.cancelar);
    });
    QCOMPARE(respuestas.seen, (QStringList{kBusqueda, kBusqueda}));
    // Both openings saw the same dialog object, and only one such window exists.
    QVERIFY(primero && primero == segundo);
    QCOMPARE(dialogosGuardados(), 1);
    QCOMPARE(de, QStringLiteral("01/05/2025"));
    // The untouched to-date keeps only the mask's blanks.
    QCOMPARE(hasta, QStringLiteral("  /  /    "));
    QCOMPARE(expediente, QStringLiteral("2500155300"));
    QCOMPARE(estado, Qt::Unchecked);
    QCOMPARE(linea, QStringLiteral("Where  fecha>='05/01/2025' and enviado='N'"));
    QCOMPARE(filas, (QStringList{"2", "3", "4", "5"}));
    QVERIFY(!e.vigia.fired());
}

// An unsaved street change is left pending in the main record set before the search opens.
void TstBusqueda::pendingEditSavedAndListed() {
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    db::RecordSet &instalacion = e.d().DSinstalacion();
    instalacion.edit();
    instalacion[QStringLiteral("LOCALIZA_CALLE")].setValue(QStringLiteral("CALLE NUEVA"));
    QString localizacion;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        localizacion = c.actual(kColLocalizacion);
        c.pulsar(c.cancelar);
    });
    // The pending edit is posted: the record set is in Browse state and the database row holds the
    // new street.
    QCOMPARE(instalacion.state(), db::State::Browse);
    QCOMPARE(e.columna(QStringLiteral("select LOCALIZA_CALLE from INSTALACION where ID = 5")),
             QStringList{"CALLE NUEVA"});
    // In the location text the street follows the entity part and is followed by a comma, hence "
    // - CALLE NUEVA, ".
    QVERIFY2(localizacion.contains(QLatin1String(" - CALLE NUEVA, ")), qPrintable(localizacion));
}

// The location text of each row against the same composition made by the server, names
// joined by province and code. The main window stands on installation 5 (Málaga); a further
// installation in Sevilla uses a municipality code that Madrid also has.
void TstBusqueda::locationTextOfEveryProvince() {
    // Besides the demo's: codes that differ only by a leading zero, a code with a letter and
    // one longer than any number, each a place of its own.
    QStringList filas;
    // Codes are text, so 0790000, 790000 and A790000 are three distinct places in province 41.
    // 0790001 serves as the population entity of rows 8 and 9.
    const char *lugares[][2] = {{"0790000", "PUEBLO DE PRUEBA"},
                                {"790000", "PUEBLO SIN CERO"},
                                {"A790000", "PUEBLO CON LETRA"},
                                {"1234567890123450000", "PUEBLO LARGO"},
                                {"0790001", "ALDEA DE PRUEBA"}};
    for (const auto &l : lugares)
        filas << QStringLiteral("insert into VORTAN_ENTIDAD_POBLACION (CODIGO_PROVINCIA, "
                                "CODIGO_ENTIDAD_POBLACION, NOMBRE_ENTIDAD_POBLACION) values "
                                "('41', '%1', '%2')")
                     .arg(QLatin1String(l[0]), QLatin1String(l[1]));
    // Row 6 uses municipality 0790000 with no entity, plus a bis type, a bis letter and a floor.
    // These fill the later parts of the text.
    filas << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA, "
                            "LOCALIZA_CODIGO_PROVINCIA, LOCALIZA_CODIGO_MUNICIPIO, "
                            "LOCALIZA_CALLE, LOCALIZA_TIPOBIS, LOCALIZA_BIS, LOCALIZA_PISO) "
                            "values (6, '2500000001', 'N', '2025-07-01', '41', '0790000', "
                            "'CALLE MAYOR', 2, 'B', '3')");
    // Rows 7 to 9: each names a municipality code and an entity code. Row 7's entity is null, so
    // its entity part is empty.
    const char *otras[][2] = {
        {"790000", nullptr}, {"A790000", "0790001"}, {"1234567890123450000", "0790001"}};
    int id = 7;
    for (const auto &o : otras)
        filas << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA, "
                                "LOCALIZA_CODIGO_PROVINCIA, LOCALIZA_CODIGO_MUNICIPIO, "
                                "LOCALIZA_COD_ENTIDAD_POBLAC, LOCALIZA_CALLE) values (%1, "
                                "'250000000%1', 'N', '2025-07-01', '41', '%2', %3, 'CALLE')")
                     .arg(id++)
                     .arg(QLatin1String(o[0]), o[1]
                                                   ? QStringLiteral("'%1'").arg(QLatin1String(o[1]))
                                                   : QStringLiteral("null"));
    Entorno e(kDemo, filas);
    // The last row is 9, confirming all four inserts. The main window then returns to 5.
    e.d().DSinstalacion().last();
    QCOMPARE(e.actual(), 9);
    e.d().DSinstalacion().locate(QStringLiteral("ID"), 5);
    // Composition: province, municipality, " - ", entity, " - ", street, ", ", portal, bis type,
    // bis, ", ", stair, floor, door, then the postal code in brackets. Missing names become empty,
    // so row 6 reads "41 PUEBLO DE PRUEBA -  - CALLE MAYOR, …".
    const QStringList esperadas = e.columna(QStringLiteral(
        "select coalesce(i.LOCALIZA_CODIGO_PROVINCIA, '') || ' ' || "
        "coalesce(m.NOMBRE_ENTIDAD_POBLACION, '') || ' - ' || "
        "coalesce(n.NOMBRE_ENTIDAD_POBLACION, '') || ' - ' || coalesce(i.LOCALIZA_CALLE, '') || "
        "', ' || coalesce(i.LOCALIZA_PORTAL, '') || ' ' || coalesce(t.DESCRIPCION, '') || ' ' || "
        "coalesce(i.LOCALIZA_BIS, '') || ', ' || coalesce(i.LOCALIZA_ESCALERA, '') || ' ' || "
        "coalesce(i.LOCALIZA_PISO, '') || ' ' || coalesce(i.LOCALIZA_PUERTA, '') || ' (' || "
        "coalesce(i.LOCALIZA_CODIGO_POSTAL, '') || ')' from INSTALACION i "
        "left join VORTAN_ENTIDAD_POBLACION m on m.CODIGO_PROVINCIA = "
        "i.LOCALIZA_CODIGO_PROVINCIA and m.CODIGO_ENTIDAD_POBLACION = i.LOCALIZA_CODIGO_MUNICIPIO "
        "left join VORTAN_ENTIDAD_POBLACION n on n.CODIGO_PROVINCIA = "
        "i.LOCALIZA_CODIGO_PROVINCIA and n.CODIGO_ENTIDAD_POBLACION = "
        "i.LOCALIZA_COD_ENTIDAD_POBLAC left join TIPO_BIS t on t.ID = i.LOCALIZA_TIPOBIS "
        "order by i.ID"));
    // An inner join, so a row without a matching municipality is left out. The count of 9 shows
    // every row has one.
    const QStringList municipios = e.columna(QStringLiteral(
        "select m.NOMBRE_ENTIDAD_POBLACION from INSTALACION i join VORTAN_ENTIDAD_POBLACION m "
        "on m.CODIGO_PROVINCIA = i.LOCALIZA_CODIGO_PROVINCIA and m.CODIGO_ENTIDAD_POBLACION = "
        "i.LOCALIZA_CODIGO_MUNICIPIO order by i.ID"));
    ModalAnswers &respuestas = e.respuestas;
    QStringList vistas;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        vistas = c.columna(kColLocalizacion);
        c.pulsar(c.cancelar);
    });
    QCOMPARE(municipios.size(), 9); // every installation names a known municipality
    QCOMPARE(vistas, esperadas);
    // Each row's text holds its own municipality name, between a blank and " - ".
    for (int r = 0; r < vistas.size(); ++r)
        QVERIFY2(vistas[r].contains(u' ' + municipios[r] + QStringLiteral(" - ")),
                 qPrintable(vistas[r]));
    // Indexes 5 to 8 are rows 6 to 9. Rows 6 and 7 have no entity, which leaves two blanks between
    // the dashes.
    QVERIFY(vistas[5].startsWith(QLatin1String("41 PUEBLO DE PRUEBA -  - CALLE MAYOR, ")));
    QVERIFY(vistas[6].startsWith(QLatin1String("41 PUEBLO SIN CERO -  - CALLE, ")));
    QVERIFY(vistas[7].startsWith(QLatin1String("41 PUEBLO CON LETRA - ALDEA DE PRUEBA - CALLE, ")));
    QVERIFY(vistas[8].startsWith(QLatin1String("41 PUEBLO LARGO - ALDEA DE PRUEBA - CALLE, ")));
}

void TstBusqueda::listingPrintsTheFilteredRows() {
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    // Points the dialog at the real report project.
    d.dialogo->setDirectorio(QStringLiteral(TRELMA_INFORMES));
    c.pulsar(c.CBenv);
    // Two clicks on the sent box leave "not sent": rows 2, 3, 4 and 5.
    c.pulsar(c.CBenv); // not sent
    // Moves off the first row, so the final check shows printing returns to the row it started
    // from.
    c.navegador->click(DBNavigator::Next);
    // Expedients of the four listed rows, each of which must appear in the PDF.
    const QStringList listados = c.columna(1);
    const QString actual = c.actual();
    QTemporaryDir salida;
    const QString pdf = salida.filePath(QStringLiteral("listado.pdf"));
    bool vistaPropuesta = false;
    // The options dialog is answered by writing the PDF to pdf, and the flag must come back true.
    respuestas.push(ModalAnswers::toFile(pdf, &vistaPropuesta));
    c.pulsar(c.imprimir);
    QCoreApplication::processEvents();
    QCOMPARE(respuestas.seen, QStringList{kOpciones});
    QVERIFY(vistaPropuesta);
    const QString texto = pdfText(pdf);
    QCOMPARE(listados.size(), 4);
    for (const QString &expediente : listados)
        QVERIFY2(texto.contains(expediente), qPrintable(expediente + u'\n' + texto));
    // The sent rows' expedients must be absent, so the listing followed the filter and not the
    // whole table.
    const QStringList fuera =
        e.columna(QStringLiteral("select EXPEDIENTE from INSTALACION where ENVIADO = 'S'"));
    QVERIFY(!fuera.isEmpty());
    for (const QString &expediente : fuera)
        QVERIFY2(!texto.contains(expediente), qPrintable(expediente));
    QCOMPARE(c.actual(), actual); // the list is back on its row
    QCOMPARE(c.filtro(), QStringLiteral("Where  enviado='N'"));
}

void TstBusqueda::listingFailures_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("project file missing") << "sin proyecto";
    QTest::newRow("no report Listado") << "sin informe";
    QTest::newRow("output cannot be written") << "fallo";
    QTest::newRow("setup cancelled") << "cancelado";
}

void TstBusqueda::listingFailures() {
    QFETCH(QString, caso);
    Entorno e(kDemo);
    ModalAnswers &respuestas = e.respuestas;
    Dialogo d(e);
    Controles &c = *d.c;
    QTemporaryDir carpeta;
    // Each case replaces the real report directory with one where the listing fails.
    QString directorio = QStringLiteral(TRELMA_INFORMES);
    QString visto;
    bool vistaPropuesta = false;
    if (caso == QLatin1String("sin proyecto")) {
        directorio = carpeta.path();
        // The engine's own message for a missing project.
        report::ReportProject proyecto;
        proyecto.setProjectFile(report::projectPath(directorio, QStringLiteral("Listado.rav")));
        try {
            proyecto.open();
        } catch (const report::ReportError &error) {
            visto = QStringLiteral("Trelmavondis|") +
                    makeErrorBox(nullptr, error.message())->text() + QStringLiteral("|error");
        }
        // The engine must have refused the missing project, or this case would check nothing.
        QVERIFY(!visto.isEmpty());
        respuestas.push(ModalAnswers::ok());
    } else if (caso == QLatin1String("sin informe")) {
        directorio = proyectoSinListado(carpeta);
        visto = QStringLiteral("Trelmavondis|No se ha podido localizar el informe.|error");
        respuestas.push(ModalAnswers::ok());
    } else if (caso == QLatin1String("fallo")) {
        // A path inside folders that do not exist, so the report cannot write its output there.
        const QString ruta = carpeta.filePath(QStringLiteral("no/hay/carpeta.pdf"));
        respuestas.push(ModalAnswers::toFile(ruta, &vistaPropuesta));
        respuestas.push(ModalAnswers::ok());
        // The engine's reason on the line under the message: the file it could not write.
        QSaveFile prueba(ruta);
        QVERIFY(!prueba.open(QIODevice::WriteOnly));
        visto = QStringLiteral("Trelmavondis|No se ha podido ejecutar el informe\nNo se ha podido "
                               "escribir el archivo \"%1\": %2")
                    .arg(QDir::toNativeSeparators(ruta), prueba.errorString());
    } else {
        // The options dialog is cancelled. No message follows, and the dialog list is left as it
        // was.
        respuestas.push(ModalAnswers::press(QStringLiteral("Cancelar")));
    }
    d.dialogo->setDirectorio(directorio);
    c.navegador->click(DBNavigator::Last);
    c.pulsar(c.imprimir);
    QCoreApplication::processEvents();
    QStringList esperado;
    // The options dialog appears only when project and report were found. The first two cases fail
    // before it opens.
    if (caso == QLatin1String("fallo") || caso == QLatin1String("cancelado"))
        esperado << kOpciones;
    if (!visto.isEmpty())
        esperado << visto;
    QCOMPARE(respuestas.seen, esperado);
    // After every failure the list is still whole and on its last row, 5.
    QCOMPARE(c.actual(), QStringLiteral("5"));
    QCOMPARE(c.filas(), (QStringList{"1", "2", "3", "4", "5"}));
}

// Runs every slot of TstBusqueda with the given arguments and returns qExec's result, which is 0
// when every test passes.
int runBusquedaTests(int argc, char **argv) {
    TstBusqueda t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_busqueda.moc"

// The search box narrows the list with each key to the rows holding every word, in any case and
// with or without accents, combined with the dates and the sent state; the grid shows the
// applicant. What the user types reaches the server as parameters: quotes, wildcards and
// characters code page 1252 lacks are text like any other.
void TstBusqueda::searchBoxNarrowsAsTyped_data() {
    // Ids 11 to 14 come from instalacionesParaBuscar and 5 from the demo. Row 11 is not sent and
    // row 12 is sent, so "garcia" gives 12 with one click and 11 with two.
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("clics"); // on "Enviado" first: grey, ticked, cleared
    QTest::addColumn<QStringList>("filas");
    QTest::newRow("applicant and street, no accents")
        << "garcia andalucia" << 0 << QStringList{"11"};
    QTest::newRow("one word in several rows") << "garcia" << 0 << QStringList{"11", "12"};
    QTest::newRow("accents and capitals typed") << "GARCÍA" << 0 << QStringList{"11", "12"};
    QTest::newRow("words of two rows, none holds both") << "muñoz nandu" << 0 << QStringList{};
    QTest::newRow("n for ñ") << "pena" << 0 << QStringList{"12"};
    QTest::newRow("ñ for ñ") << "ÑANDÚ" << 0 << QStringList{"12"};
    QTest::newRow("street of a demo row and a new one")
        << "andalucía" << 0 << QStringList{"5", "11"};
    // Row 13 shares row 11's municipality codes, so both are found by that name.
    QTest::newRow("municipality by its codes") << "benalmadena" << 0 << QStringList{"11", "13"};
    QTest::newRow("municipality typed in the row") << "velez" << 0 << QStringList{"5"};
    QTest::newRow("NIF, part") << "5678z" << 0 << QStringList{"11"};
    QTest::newRow("postal code") << "28001" << 0 << QStringList{"12"};
    QTest::newRow("expedient, part") << "170033" << 0 << QStringList{"14"};
    QTest::newRow("end of a full-length applicant") << "ultimatitular" << 0 << QStringList{"13"};
    QTest::newRow("end of a full-length street") << "caminofinal" << 0 << QStringList{"13"};
    QTest::newRow("end of full-length NIF, code, expedient")
        << "niffin cpfin expfin" << 0 << QStringList{"13"};
    QTest::newRow("blanks around and between")
        << "  garcia   andalucia  " << 0 << QStringList{"11"};
    QTest::newRow("with the sent state: sent") << "garcia" << 1 << QStringList{"12"};
    QTest::newRow("with the sent state: not sent") << "garcia" << 2 << QStringList{"11"};
    QTest::newRow("quote") << "o'donnell" << 0 << QStringList{"14"};
    QTest::newRow("percent is a character") << "%" << 0 << QStringList{"14"};
    QTest::newRow("underscore is a character") << "_" << 0 << QStringList{"14"};
    // Typed SQL is matched as plain text and finds nothing.
    QTest::newRow("SQL typed") << "' or 1=1 --" << 0 << QStringList{};
    QTest::newRow("a character code page 1252 lacks") << "garcía ő" << 0 << QStringList{};
    QTest::newRow("nothing found") << "zzzz" << 0 << QStringList{};
}

void TstBusqueda::searchBoxNarrowsAsTyped() {
    QFETCH(QString, tecleado);
    QFETCH(int, clics);
    QFETCH(QStringList, filas);
    Entorno e(kDemo, instalacionesParaBuscar());
    Dialogo d(e);
    Controles &c = *d.c;
    for (int i = 0; i < clics; ++i)
        c.pulsar(c.CBenv);
    // The rows under the chosen sent state before any word is typed. Every row found later must be
    // among them.
    const QStringList todas = c.filas();
    // Key by key: after each key the list holds the rows of the words typed so far.
    c.buscar(QString());
    QStringList vistas;
    // One character per step. After each one the box must hold the text so far, and the list is
    // read again.
    for (qsizetype n = 1; n <= tecleado.size(); ++n) {
        typeText(c.Ebuscar, tecleado.mid(n - 1, 1));
        QCOMPARE(c.Ebuscar->text(), tecleado.left(n));
        vistas = c.filas();
        for (const QString &id : vistas)
            QVERIFY2(todas.contains(id), qPrintable(id)); // the sent state still applies
    }
    QCOMPARE(vistas, filas);
    QVERIFY(!e.vigia.fired()); // no message box on any key
    if (!filas.isEmpty()) {
        // The applicant beside the location.
        const QString titular = c.columna(kColTitular).value(0);
        QCOMPARE(titular, e.columna(QStringLiteral("select coalesce(SOLICITANTE_NOMBRE, '') from "
                                                   "INSTALACION where ID = ") +
                                    filas.first())
                              .value(0));
    }
    // Emptied, every row of the sent state again.
    c.buscar(QString());
    QCOMPARE(c.filas(), todas);
    // Demo rows 1 to 5 plus rows 11 to 14 make 9. Nothing typed, the SQL row included, changed the
    // table.
    QCOMPARE(e.columna(QStringLiteral("select count(*) from INSTALACION")).value(0),
             QStringLiteral("9"));
}

// The words follow the rows: an applicant changed or a row added by another desk is found by
// its new words when the list is read again, and no longer by its old ones; the search is kept
// between openings and Enter takes the user to the rows found.
void TstBusqueda::searchWordsFollowTheRows() {
    Entorno e(kDemo, instalacionesParaBuscar());
    ModalAnswers &respuestas = e.respuestas;
    QStringList antes, despues, reabierta, viejo;
    QString foco, textoGuardado;
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        // "peña" finds only row 12 in the first opening; the dialog keeps the word for the next
        // one.
        c.buscar(QStringLiteral("peña"));
        antes = c.filas();
        c.pulsar(c.cancelar);
    });
    {
        // Another attachment changes row 12's applicant and adds row 20. commit ends its
        // transaction before the block closes the attachment.
        auto otro = e.tdb.attach();
        otro->exec(QStringLiteral("update INSTALACION set SOLICITANTE_NOMBRE = 'LUIS IBÁÑEZ' "
                                  "where ID = 12"));
        otro->exec(QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, "
                                  "SOLICITANTE_NOMBRE) values (20, '2500170041', 'N', "
                                  "'MARÍA IBÁÑEZ')"));
        otro->transaction->commit();
    }
    abrirBusqueda(e, respuestas, [&](Controles &c) {
        textoGuardado = c.Ebuscar->text();
        reabierta = c.filas(); // the dialog reads its list again with the words it kept
        c.buscar(QStringLiteral("ibanez"));
        despues = c.filas();
        // Return in the search box moves the focus to the grid.
        QTest::keyClick(c.Ebuscar, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(nombreDelFoco(), QStringLiteral("DBGrid1"), kWindowWait);
        foco = nombreDelFoco();
        c.buscar(QStringLiteral("peña"));
        // The old word no longer matches row 12 after the other desk renamed its applicant.
        viejo = c.filas();
        c.pulsar(c.cancelar);
    });
    QCOMPARE(antes, QStringList{"12"});
    QCOMPARE(textoGuardado, QStringLiteral("peña"));
    QCOMPARE(reabierta, QStringList{});
    QCOMPARE(despues, (QStringList{"12", "20"}));
    QCOMPARE(foco, QStringLiteral("DBGrid1"));
    QCOMPARE(viejo, QStringList{});
    QCOMPARE(respuestas.seen, (QStringList{kBusqueda, kBusqueda}));
}
