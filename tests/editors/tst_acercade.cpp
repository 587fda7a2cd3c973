// The about box: what it shows, and the version read anew at every opening.

#include "editors/Editores.h"
#include "editors/Uacercade.h"
#include "platform/dialogs/Windows.h"
#include "tests/common/ModalAnswers.h"
#include "tests/editors/PruebasEditores.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

// What an answer read from the about box while it was open, kept so the test can check it after
// mostrarAcercaDe has returned.
struct Visto {
    QString version, revision, titulo, texto;
    bool logo = false;
    int lineas = 0;    // lines the text area lays out
    bool cabe = false; // every line fits the text area, both are in view
};

void medirTexto(QPlainTextEdit *memo, Visto &v) {
    memo->ensurePolished();
    const QRect vista = memo->viewport()->rect();
    const qreal margen = memo->document()->documentMargin();
    v.cabe = true;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *l = b.layout();
        v.lineas += l->lineCount();
        for (int i = 0; i < l->lineCount(); ++i)
            v.cabe = v.cabe && l->lineAt(i).naturalTextWidth() + 2 * margen <= vista.width();
        const QRectF caja = memo->document()->documentLayout()->blockBoundingRect(b);
        v.cabe = v.cabe && caja.bottom() <= vista.height();
    }
}

// Reads the box as it is shown and closes it with "&Cerrar".
ModalAnswers::Answer leerYCerrar(Visto &v) {
    // v is captured by reference, so the Visto must outlive the opening. Each test keeps it on its
    // own stack across the mostrarAcercaDe call.
    return [&v](QWidget *w) {
        v.version = w->findChild<QLineEdit *>("DBEdit1")->text();
        v.revision = w->findChild<QLineEdit *>("DBEdit2")->text();
        v.titulo = w->findChild<QLabel *>("Label1")->text();
        v.texto = w->findChild<QPlainTextEdit *>("Memo1")->toPlainText();
        medirTexto(w->findChild<QPlainTextEdit *>("Memo1"), v);
        // A null pixmap on Image1 would mean the logo was not loaded.
        v.logo = !w->findChild<QLabel *>("Image1")->pixmap().isNull();
        auto *cerrar = w->findChild<QPushButton *>("BitBtn1");
        QCOMPARE(cerrar->text(), QStringLiteral("&Cerrar"));
        // The close button must not be reachable with the Tab key.
        QVERIFY(!(cerrar->focusPolicy() & Qt::TabFocus));
        // The click closes the box, which lets mostrarAcercaDe return to the test.
        QTest::mouseClick(cerrar, Qt::LeftButton);
    };
}

} // namespace

class TstAcercade : public QObject {
    Q_OBJECT
private slots:
    void showsNameTextAndVersion();
    void readsParametrosAnewEachOpening();
    void withoutParametrosRowFieldsStayEmpty();
};

// One modal must be recorded, as class and title. Once it is closed, no TFacercade window may
// remain and Qver must be inactive.
void TstAcercade::showsNameTextAndVersion() {
    EntornoEditores e;
    Visto v;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(leerYCerrar(v));
    mostrarAcercaDe(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen, QStringList{"TFacercade|Acerca de Trelmavondis I.E.E."});
    QCOMPARE(v.titulo, QStringLiteral("Instalaciones Eléctricas de Enlace"));
    QCOMPARE(
        v.texto,
        QStringLiteral("Aplicación para la cumplimentación y el envío electrónico de formularios "
                       "necesarios para el registro \nde Instalaciones Eléctricas de Enlace a "
                       "ROSTELVIA DISTRIBUCIÓN ELÉCTRICA, S.A.U."));
    QCOMPARE(v.lineas, 2);
    QVERIFY(v.cabe);
    QVERIFY(v.logo);
    // Both fields must show what row 1 of PARAMETROS holds in the test database.
    QCOMPARE(v.version, e.visto("select VERSION from PARAMETROS where ID=1").toString());
    QCOMPARE(v.revision, e.visto("select REVISION from PARAMETROS where ID=1").toString());
    // Freed as it closed.
    QVERIFY(!findWindow<TFacercade>(QStringLiteral("Facercade")));
    QVERIFY(!e.d().Qver().active());
}

// Opens the box twice with an update in between. Each answer fills its own Visto, so a second
// reading of 7 and 31 shows the row was read again rather than kept from the first opening.
void TstAcercade::readsParametrosAnewEachOpening() {
    EntornoEditores e;
    const QString revision = e.visto("select REVISION from PARAMETROS where ID=1").toString();
    Visto primero, segundo;
    {
        ModalAnswers &respuestas = e.respuestas;
        respuestas.push(leerYCerrar(primero));
        mostrarAcercaDe(e.d(), e.principal.get());
    }
    e.ejecutar(QStringLiteral("update PARAMETROS set VERSION=7, REVISION=31 where ID=1"));
    {
        ModalAnswers &respuestas = e.respuestas;
        respuestas.push(leerYCerrar(segundo));
        mostrarAcercaDe(e.d(), e.principal.get());
    }
    // "1" is the VERSION the environment's default seed leaves in row 1.
    QCOMPARE(primero.version, QStringLiteral("1"));
    QCOMPARE(primero.revision, revision);
    QCOMPARE(segundo.version, QStringLiteral("7"));
    QCOMPARE(segundo.revision, QStringLiteral("31"));
}

// With the table emptied, the box still opens exactly once, and both fields read as empty strings
// instead of failing.
void TstAcercade::withoutParametrosRowFieldsStayEmpty() {
    // Deleted once the program runs: a database without it is refused at start-up.
    EntornoEditores e;
    e.ejecutar(QStringLiteral("delete from PARAMETROS"));
    Visto v;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(leerYCerrar(v));
    mostrarAcercaDe(e.d(), e.principal.get());
    QCOMPARE(respuestas.seen.size(), 1);
    QCOMPARE(v.version, QString());
    QCOMPARE(v.revision, QString());
}

// QTest::qExec runs every private slot of the class and returns non-zero when any of them fails.
int runAcercadeTests(int argc, char **argv) {
    TstAcercade t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_acercade.moc"
