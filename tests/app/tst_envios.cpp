// The record of sends as the user meets it in the "Envíos" tab and in the refusal of a second
// "E-mail": a real send to the tests' SMTP peer on the demo database, the bulletin opened from
// the history in the program's viewer and saved, the receipt printed through the real
// reports/Justificante.rav to a PDF that pdftotext reads.

#include "app/Aplicacion.h"
#include "app/PestanaEnvios.h"
#include "app/VistaPdf.h"
#include "db/Statement.h"
#include "documents/Documentos.h"
#include "documents/Uerror.h"
#include "tests/common/CarpetaDeArchivos.h"
#include "tests/common/Entorno.h"
#include "tests/common/Pdf.h"
#include "tests/common/WindowWait.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kExpediente = QStringLiteral("2500148719"); // demo installation 3, not sent
constexpr int kSinEnviar = 3;
constexpr int kEnviada = 1; // sent in the demo, with no send on record
const QString kBloqueo =
    QStringLiteral("No es posible modificar los registros de una instalacion enviada");
// Installation 3 with the bis of the seeds below, as the mail's location line writes it.
const QString kLocalizacion =
    QStringLiteral("46 València - València - CALLE DE COLÓN, 18 Bis A,  BJ IZQ (46004)");

QByteArray bytesDe(const QString &ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha256(const QByteArray &b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Blanks of any kind and number read as one: pdftotext lays text out in columns.
QString palabras(const QString &texto) {
    return texto.simplified();
}

// Presses a button of the modal window from its own event loop, as a click arrives: the answer
// returns at once, so that the windows the button opens are answered in their turn.
ModalAnswers::Answer pulsarLuego(const QString &texto, QStringList *botones = nullptr,
                                 QString *mensaje = nullptr) {
    return [texto, botones, mensaje](QWidget *modal) {
        if (botones) {
            botones->clear();
            for (const QPushButton *b : modal->findChildren<QPushButton *>())
                *botones << b->text().remove(u'&');
        }
        if (mensaje) {
            const auto *error = modal->findChild<QPlainTextEdit *>(QStringLiteral("error"));
            *mensaje = error ? error->toPlainText() : QStringLiteral("(sin error)");
        }
        for (QPushButton *b : modal->findChildren<QPushButton *>())
            if (b->text().remove(u'&') == texto) {
                QTimer::singleShot(0, b, &QPushButton::click);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("sin botón ") + texto));
    };
}

// Installation 3's two attachments as files of the test's own, written before the database is
// seeded with their paths.
struct Archivos : CarpetaDeArchivos {
    QString memoria = archivo(QStringLiteral("memoria_técnica.pdf"), "%PDF-1.4 memoria");
    QString fachada = archivo(QStringLiteral("fotografía_fachada.jpg"), "\xFF\xD8\xFF fachada");

    QStringList semilla() const {
        return {QStringLiteral("update INSTALACION_ADJUNTOS set DIRECCION='%1' where ID=4")
                    .arg(memoria),
                QStringLiteral("update INSTALACION_ADJUNTOS set DIRECCION='%1' where ID=5")
                    .arg(fachada),
                QStringLiteral(
                    "update INSTALACION set LOCALIZA_TIPOBIS=1, LOCALIZA_BIS='A' where ID=3")};
    }
};

// The demo database with those files; the installer sends through the tests' SMTP peer. The
// tab stands alone over the data module, as the main window holds it.
struct EntornoEnvios : Archivos, Entorno {
    QTemporaryDir impresos, salida;
    QString directorio = QStringLiteral(TRELMA_REPORTS_DIR);
    std::unique_ptr<PestanaEnvios> pestana;

    explicit EntornoEnvios(const QStringList &semilla = {})
        : Entorno(Correo{QStringLiteral("normal")}, kDemo, Archivos::semilla() + semilla) {
        respuestas.leaveAlone("TFemailenviar");
        pestana = std::make_unique<PestanaEnvios>(d(), [this] { return directorio; });
        pestana->resize(900, 400);
    }
    ~EntornoEnvios() { pestana.reset(); }
    bool situar(int id) { return d().DSinstalacion().locate(QStringLiteral("ID"), id); }
    void email() { enviarPorCorreo(d(), principal.get(), directorio, impresos.path()); }
    // "E-mail" on installation 3, answered yes, its success box accepted.
    bool enviar() {
        if (!correo->started() || !situar(kSinEnviar))
            return false;
        respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
        respuestas.push(ModalAnswers::ok());
        email();
        return visto(QStringLiteral("select ENVIADO from INSTALACION where ID=3")).toString() ==
               QLatin1String("S");
    }
    // The tab on the installation `id`, shown.
    void verPestana(int id) {
        situar(id);
        pestana->show();
        pestana->leer();
    }
    // The bulletin as the peer received it: the part under its file name, decoded.
    QByteArray boletinRecibido() const {
        const QJsonArray partes = correo->summary().value("parts").toArray();
        for (qsizetype i = 1; i < partes.size(); ++i)
            if (partes[i].toObject().value("filename").toString() ==
                QStringLiteral("Exp") + kExpediente + QStringLiteral(".pdf"))
                return correo->file(QStringLiteral("part-%1.bin").arg(i));
        return {};
    }
    QString salidaPdf(const QString &nombre) const { return QDir(salida.path()).filePath(nombre); }
};

// Rows of the record of sends put in by another desk: ID, installation, moment, result,
// Message-ID.
QString filaEnvio(int id, int instalacion, const char *momento, const char *resultado,
                  const char *messageId) {
    return QStringLiteral(
               "insert into INSTALACION_ENVIOS (ID, INSTALACION, EXPEDIENTE, MOMENTO, "
               "REMITENTE_CORREO, DESTINATARIO_CORREO, MESSAGE_ID, RESPUESTA, RESULTADO, "
               "MOTIVO) values (%1, %2, '2500123450', '%3', 'of@ejemplo.es', "
               "'ge@ejemplo.es', '%5', '250 2.0.0 Ok: queued as %1', '%4', 'motivo %1')")
        .arg(id)
        .arg(instalacion)
        .arg(QLatin1String(momento), QLatin1String(resultado), QLatin1String(messageId));
}

} // namespace

class TstEnvios : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void sentPdfFromTheTabIsWhatTheServerReceived();
    void sentPdfOpensInTheViewer();
    void receiptOfTheSendPrints();
    void secondEmailOffersTheLastAcceptedReceipt_data();
    void secondEmailOffersTheLastAcceptedReceipt();
    void deskKilledAfterTheServerAccepted_data();
    void deskKilledAfterTheServerAccepted();

private:
    QTemporaryDir m_config;
};

void TstEnvios::initTestCase() {
    // An empty configuration folder: the mail settings take their defaults.
    qputenv("XDG_CONFIG_DIRS", m_config.path().toLocal8Bit());
}

// The bulletin kept by the send and saved from the tab is, byte for byte, the attachment the
// mail server received, and the file the send wrote.
void TstEnvios::sentPdfFromTheTabIsWhatTheServerReceived() {
    EntornoEnvios e;
    QVERIFY(e.enviar());
    const QByteArray recibido = e.boletinRecibido();
    QVERIFY(recibido.startsWith("%PDF-"));

    e.verPestana(kSinEnviar);
    QTableWidget *grid = e.pestana->GridEnvios;
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Enviado"));
    QVERIFY2(
        grid->item(0, 1)->text().contains(QStringLiteral("maria.garcia@distribuidora-ejemplo.es")),
        qPrintable(grid->item(0, 1)->text()));
    const QString guardado = e.salidaPdf(QStringLiteral("enviado.pdf"));
    QVERIFY(e.pestana->guardarPdf(guardado));
    QVERIFY(bytesDe(guardado) == recibido);
    QVERIFY(bytesDe(QDir(e.impresos.path()).filePath("Exp" + kExpediente + ".pdf")) == recibido);
}

// "Ver el PDF enviado" opens the bulletin that went, drawn page by page, in a window that names
// the expedient.
void TstEnvios::sentPdfOpensInTheViewer() {
    EntornoEnvios e;
    QVERIFY(e.enviar());
    const QString recibido = e.salidaPdf(QStringLiteral("recibido.pdf"));
    {
        QFile f(recibido);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(e.boletinRecibido());
    }
    const int paginas = int(pdfPages(recibido).size());
    QVERIFY2(paginas >= 1 && pdfText(recibido).contains(kExpediente),
             qPrintable(pdfText(recibido)));

    e.verPestana(kSinEnviar);
    QTest::mouseClick(e.pestana->BotonVerPdf, Qt::LeftButton);
    const QList<VistaPdf *> vistas = e.pestana->findChildren<VistaPdf *>();
    QCOMPARE(vistas.size(), 1);
    VistaPdf *vista = vistas.first();
    QVERIFY(QTest::qWaitForWindowExposed(vista));
    QVERIFY(vista->windowTitle().contains(kExpediente));
    QVERIFY(vista->windowTitle().startsWith(QStringLiteral("PDF enviado")));
    QCOMPARE(vista->paginas(), paginas);
    // A page of A4 proportions with the bulletin's ink on it, not a blank sheet.
    const QImage pagina = vista->pagina(0).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(qAbs(double(pagina.width()) / pagina.height() - 210.0 / 297.0) < 0.01);
    qint64 tinta = 0;
    for (int y = 0; y < pagina.height(); ++y) {
        const uchar *fila = pagina.constScanLine(y);
        for (int x = 0; x < pagina.width(); ++x)
            tinta += fila[x] < 128;
    }
    QVERIFY2(tinta > qint64(pagina.width()) * pagina.height() / 200,
             qPrintable(QString::number(tinta)));
    // The pages scroll: the first page alone is taller than the window.
    QTRY_VERIFY_WITH_TIMEOUT(vista->Desplazamiento->widget()->height() >
                                 vista->Desplazamiento->viewport()->height(),
                             kWindowWait);
    QVERIFY(vista->Desplazamiento->verticalScrollBar()->isVisible());
}

// The receipt of that send, printed to a PDF from the tab: one page with the send's row.
void TstEnvios::receiptOfTheSendPrints() {
    EntornoEnvios e;
    QVERIFY(e.enviar());
    e.verPestana(kSinEnviar);
    const QString ruta = e.salidaPdf(QStringLiteral("justificante.pdf"));
    e.respuestas.push(ModalAnswers::toFile(ruta));
    QTest::mouseClick(e.pestana->BotonJustificante, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ruta), kWindowWait);
    QCOMPARE(e.respuestas.pending(), 0);

    const QString texto = pdfText(ruta);
    QCOMPARE(pdfPages(ruta).size(), 1);
    const QString leido = palabras(texto);
    const auto envio = [&](const char *campo) {
        return e
            .visto(QStringLiteral("select %1 from INSTALACION_ENVIOS where INSTALACION=3")
                       .arg(QLatin1String(campo)))
            .toString();
    };
    const QString momento =
        e.visto(QStringLiteral("select MOMENTO from INSTALACION_ENVIOS where INSTALACION=3"))
            .toDateTime()
            .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QStringList esperados = {
        QStringLiteral("JUSTIFICANTE DE ENVÍO"),
        QStringLiteral("Expediente: ") + kExpediente,
        QStringLiteral("Solicitante: ") +
            e.visto(QStringLiteral("select SOLICITANTE_NOMBRE from INSTALACION where ID=3"))
                .toString(),
        QStringLiteral("Localización: ") + palabras(kLocalizacion),
        QStringLiteral("Fecha y hora: ") + momento,
        QStringLiteral("Resultado: Enviado"),
        QStringLiteral(
            "Remitente: INSTALACIONES ELÉCTRICAS EJEMPLO, S.L. <oficina@instalaciones-ejemplo.es>"),
        QStringLiteral("Destinatario: GARCÍA LÓPEZ, MARÍA <maria.garcia@distribuidora-ejemplo.es>"),
        QStringLiteral("Message-ID: ") + envio("MESSAGE_ID"),
        QStringLiteral("Respuesta del servidor: ") + envio("RESPUESTA"),
        QStringLiteral("SHA-256 del boletín: ") + sha256(e.boletinRecibido()),
        QStringLiteral("1 memoria_técnica.pdf %1 %2")
            .arg(bytesDe(e.memoria).size())
            .arg(sha256(bytesDe(e.memoria))),
        QStringLiteral("2 fotografía_fachada.jpg %1 %2")
            .arg(bytesDe(e.fachada).size())
            .arg(sha256(bytesDe(e.fachada))),
        QStringLiteral("3 Exp") + kExpediente + QStringLiteral(".pdf ") +
            QString::number(e.boletinRecibido().size()) + u' ' + sha256(e.boletinRecibido()),
        QStringLiteral("3 archivos"),
    };
    QVERIFY(envio("MESSAGE_ID").startsWith(u'<'));
    QVERIFY(envio("RESPUESTA").startsWith(QLatin1String("250 ")));
    for (const QString &s : esperados)
        QVERIFY2(leido.contains(s), qPrintable(s + QStringLiteral("\n---\n") + texto));
}

// "E-mail" on an installation already sent keeps its refusal; when a send of it is on record
// the refusal offers "Ver justificante", the receipt of its newest send the server accepted.
void TstEnvios::secondEmailOffersTheLastAcceptedReceipt_data() {
    QTest::addColumn<QStringList>("semilla");
    QTest::addColumn<bool>("enviarAntes");
    QTest::addColumn<int>("instalacion");
    QTest::addColumn<QString>("messageId"); // the receipt's; empty: no button

    QTest::newRow("sent from this desk") << QStringList() << true << kSinEnviar << QString("*");
    QTest::newRow("newest accepted among older ones and a later failure")
        << QStringList{filaEnvio(901, kEnviada, "2025-01-10 09:00:00", "E", "<viejo@ejemplo.es>"),
                       filaEnvio(902, kEnviada, "2025-02-10 09:00:00", "E", "<nuevo@ejemplo.es>"),
                       filaEnvio(903, kEnviada, "2025-03-10 09:00:00", "F", "<fallido@ejemplo.es>"),
                       filaEnvio(904, kSinEnviar, "2025-04-10 09:00:00", "E", "<otra@ejemplo.es>")}
        << false << kEnviada << QString("<nuevo@ejemplo.es>");
    QTest::newRow("only refused and failed sends on record")
        << QStringList{filaEnvio(905, kEnviada, "2025-01-10 09:00:00", "R",
                                 "<rechazado@ejemplo.es>"),
                       filaEnvio(906, kEnviada, "2025-02-10 09:00:00", "F", "<fallido@ejemplo.es>")}
        << false << kEnviada << QString();
    QTest::newRow("sent, no send on record") << QStringList() << false << kEnviada << QString();
}

void TstEnvios::secondEmailOffersTheLastAcceptedReceipt() {
    QFETCH(QStringList, semilla);
    QFETCH(bool, enviarAntes);
    QFETCH(int, instalacion);
    QFETCH(QString, messageId);
    EntornoEnvios e(semilla);
    if (enviarAntes) {
        QVERIFY(e.enviar());
        messageId = e.visto(QStringLiteral("select MESSAGE_ID from INSTALACION_ENVIOS where "
                                           "INSTALACION=%1")
                                .arg(instalacion))
                        .toString();
        QVERIFY(messageId.startsWith(u'<'));
    }
    const int correos = e.correo->hasMessage() ? 1 : 0;
    const int filas = e.visto(QStringLiteral("select count(*) from INSTALACION_ENVIOS")).toInt();
    QVERIFY(e.situar(instalacion));

    QStringList botones;
    QString mensaje;
    const QString ruta = e.salidaPdf(QStringLiteral("justificante.pdf"));
    e.respuestas.takeSeen();
    e.respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    if (messageId.isEmpty()) {
        e.respuestas.push(pulsarLuego(QStringLiteral("Cerrar"), &botones, &mensaje));
    } else {
        e.respuestas.push(pulsarLuego(QStringLiteral("Ver justificante"), &botones, &mensaje));
        e.respuestas.push(ModalAnswers::toFile(ruta));
        e.respuestas.push(pulsarLuego(QStringLiteral("Cerrar")));
    }
    e.email();
    QCOMPARE(e.respuestas.pending(), 0);
    QVERIFY2(!e.respuestas.seen.contains(QStringLiteral("inesperado")),
             qPrintable(e.respuestas.seen.join(u'\n')));
    QCOMPARE(mensaje, kBloqueo);
    // In the order the dialog made them: its own, then the one it gained.
    const QStringList esperados =
        messageId.isEmpty()
            ? QStringList{QStringLiteral("Cerrar")}
            : QStringList{QStringLiteral("Cerrar"), QStringLiteral("Ver justificante")};
    QCOMPARE(botones, esperados);
    // Nothing was sent or recorded again.
    QCOMPARE(e.correo->hasMessage() ? 1 : 0, correos);
    QCOMPARE(e.visto(QStringLiteral("select count(*) from INSTALACION_ENVIOS")).toInt(), filas);
    if (messageId.isEmpty()) {
        QVERIFY(!QFile::exists(ruta));
        return;
    }
    const QString texto = pdfText(ruta);
    QVERIFY2(palabras(texto).contains(QStringLiteral("Message-ID: ") + messageId),
             qPrintable(texto));
    for (const char *otro : {"<viejo@", "<fallido@", "<otra@"})
        QVERIFY2(!texto.contains(QLatin1String(otro)), qPrintable(texto));
}

// A desk killed once the mail server has taken the message: while the success message shows,
// neither the record of the send nor the sent mark is in the database; once the run is over,
// both are, with the bulletin the server received. The desk is a process of its own
// (envio_matado) on the same database, killed with SIGKILL.
void TstEnvios::deskKilledAfterTheServerAccepted_data() {
    QTest::addColumn<QString>("momento");
    QTest::addColumn<bool>("registrado");
    QTest::newRow("while the success message shows") << QStringLiteral("aviso") << false;
    QTest::newRow("after the run") << QStringLiteral("hecho") << true;
}

void TstEnvios::deskKilledAfterTheServerAccepted() {
    QFETCH(QString, momento);
    QFETCH(bool, registrado);
    Archivos archivos;
    SmtpPeer peer(QStringLiteral("normal"));
    QVERIFY(peer.started());
    TestDatabase tdb(kDemo);
    tdb.seed(
        QStringList{QStringLiteral("update INSTALADOR set SMTP_SERVIDOR='%1'").arg(peer.host())} +
        archivos.semilla());
    QTemporaryDir impresos;

    QProcess puesto;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("TRELMA_CLAVE_PRUEBA"), tdb.password());
    puesto.setProcessEnvironment(entorno);
    puesto.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    puesto.start(QStringLiteral(TRELMA_ENVIO_MATADO),
                 {tdb.connectionString(), tdb.user(), momento, QStringLiteral(TRELMA_REPORTS_DIR),
                  impresos.path()});
    QVERIFY2(puesto.waitForStarted(), qPrintable(puesto.errorString()));
    const QString esperado =
        registrado ? QStringLiteral("aceptado\nhecho\n") : QStringLiteral("aceptado\n");
    QString dicho;
    QDeadlineTimer limite(120000);
    while (dicho != esperado && !limite.hasExpired() && puesto.state() == QProcess::Running)
        if (puesto.waitForReadyRead(1000))
            dicho += QString::fromUtf8(puesto.readAllStandardOutput());
    QCOMPARE(dicho, esperado);
    QVERIFY(peer.hasMessage());
    puesto.kill();
    QVERIFY(puesto.waitForFinished());

    auto otro = tdb.attach();
    QCOMPARE(otro->scalar(QStringLiteral("select ENVIADO from INSTALACION where ID=3")).toString(),
             registrado ? QStringLiteral("S") : QStringLiteral("N"));
    QCOMPARE(otro->scalar(QStringLiteral("select count(*) from INSTALACION_ENVIOS")).toInt(),
             registrado ? 1 : 0);
    if (!registrado)
        return;
    QCOMPARE(otro->scalar(QStringLiteral("select RESULTADO from INSTALACION_ENVIOS")).toString(),
             QStringLiteral("E"));
    db::Statement st(*otro->transaction);
    st.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS"));
    st.execute();
    const QJsonArray partes = peer.summary().value("parts").toArray();
    QCOMPARE(partes.last().toObject().value("filename").toString(),
             QStringLiteral("Exp") + kExpediente + QStringLiteral(".pdf"));
    QVERIFY(st.blob(0) == peer.file(QStringLiteral("part-%1.bin").arg(partes.size() - 1)));
}

int main(int argc, char **argv) {
    Aplicacion app(argc, argv);
    TstEnvios prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_envios.moc"
