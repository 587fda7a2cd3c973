// The bulletin run as the user meets it: the main window's print and e-mail entry points on
// the demo database with the real reports/Trelmavondis.rav, the mail received by a real SMTP
// server (aiosmtpd on 127.0.0.1, read back with Python's email parser), the database seen
// through a second attachment, and the PDF read by pdftotext.

#include "data/UDatos.h"
#include "db/Statement.h"
#include "documents/Animacion.h"
#include "documents/Boletin.h"
#include "documents/Documentos.h"
#include "documents/HojaExpediente.h"
#include "documents/Uemailenviar.h"
#include "platform/dialogs/MessageBoxes.h"
#include "tests/common/CarpetaDeArchivos.h"
#include "tests/common/Entorno.h"
#include "tests/common/SmtpPeer.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What the main window's error box shows of what f raises; empty when it raises nothing.
QString errorMostrado(const std::function<void()> &f) {
    // Any exception, not only a std::exception, is caught and handed to exceptionText. The caller
    // then compares the exact wording the user would read, not the exception's type.
    try {
        f();
    } catch (...) {
        return exceptionText(std::current_exception());
    }
    return QString();
}

// Every send-mode test positions installation 3 by ID. This number then shows in the confirmation,
// the subject, the success text, the record of the send and the name of the archived PDF,
// "Exp2500148719.pdf".
const QString kExpediente = QStringLiteral("2500148719"); // demo installation 3, not sent
const QString kGestor = QStringLiteral("GARCÍA LÓPEZ, MARÍA");
const QString kCorreoGestor = QStringLiteral("maria.garcia@distribuidora-ejemplo.es");
const QString kInstalador = QStringLiteral("INSTALACIONES ELÉCTRICAS EJEMPLO, S.L.");
const QString kCorreoInstalador = QStringLiteral("oficina@instalaciones-ejemplo.es");
// What the error dialog shows when installation 1, already sent, is confirmed for sending again
// (instalacionEnviada).
const QString kBloqueo =
    QStringLiteral("No es posible modificar los registros de una instalacion enviada");
// The first line of the error detail in the connection failures of fallos and ajustesDeCorreo.
// There it is followed by "\n" and the cause, so rows build their patterns as kSinConexion +
// "\n...".
const QString kSinConexion = QStringLiteral("No hay conexión con el servidor de correo");

// Matches what describir writes for a TFconfirmacion: the title, then Label1 and DBText1 joined,
// then Label2 and DBText2 joined. The defaults fit installation 3 as seeded; fallos passes the
// gestor name read from the record instead.
QString confirmacion(const QString &expediente = kExpediente, const QString &gestor = kGestor) {
    return QStringLiteral("TFconfirmacion|Confirmación|Desea enviar por correo electrónico el "
                          "expediente nº: ") +
           expediente + QStringLiteral("|al gestor: ") + gestor;
}
// Written down once per send that gets past the confirmation. It therefore sits at index 1 of
// `seen` in every such run.
const QString kVentanaCorreo = QStringLiteral("TFemailenviar|Enviando correo electrónico");
// Also the source of the record's MOTIVO. section(u'|', 2) drops "QMessageBox|Trelmavondis|" and
// leaves just the box's text, "El envío de la Hoja Expte.: 2500148719\nse realizado con exito.".
QString exito(const QString &expediente = kExpediente) {
    // The box shows the message's "\n\r" as one line break.
    return QStringLiteral("QMessageBox|Trelmavondis|El envío de la Hoja Expte.: ") + expediente +
           QStringLiteral("\nse realizado con exito.");
}
// Whether `texto` reads as `patron`, where each "*" stands for any text.
bool encaja(const QString &texto, const QString &patron) {
    // Example: patron "abc*def*ghi" splits into ["abc", "def", "ghi"]. The first piece must open
    // texto and the last must close it. The middle pieces are searched in order.
    const QStringList trozos = patron.split(u'*');
    if (!texto.startsWith(trozos.first()) || !texto.endsWith(trozos.last()))
        return false;
    // Searching starts after the first piece, so a middle piece cannot be found inside the
    // required prefix.
    qsizetype desde = trozos.first().size();
    for (qsizetype i = 1; i + 1 < trozos.size(); ++i) {
        // Worked trace: for texto "abcXdefYghi", indexOf("def", 3) is 4, and desde moves past it
        // to 7.
        desde = texto.indexOf(trozos[i], desde);
        if (desde < 0)
            return false;
        desde += trozos[i].size();
    }
    // The middle matches must end no later than where the closing piece starts. For the example, 7
    // <= 11 - 3 = 8 holds, so "abcXdefYghi" fits. A pattern with no "*" has one piece, and that
    // piece was already checked against both ends.
    return desde <= texto.size() - trozos.last().size() || trozos.size() == 1;
}
// The whole of describir's TFerror form: title, heading, detail label and message. Rows with a "*"
// in the message are compared through encaja; the rest are compared exactly.
QString error(const QString &mensaje) {
    return QStringLiteral("TFerror|ERROR|No se ha podido ejecutar o enviar el informe|Detalle:|") +
           mensaje;
}
// A message box without the critical icon, so describir adds no "|error" suffix.
QString caja(const QString &texto) {
    return QStringLiteral("QMessageBox|Trelmavondis|") + texto;
}

// A missing label turns into "(sin Label1)" and the like. A window built differently then shows up
// as a wrong compared string instead of a null dereference.
QString textoDe(const QWidget *w, const char *nombre) {
    const auto *etiqueta = w->findChild<QLabel *>(QLatin1String(nombre));
    return etiqueta ? etiqueta->text() : QStringLiteral("(sin %1)").arg(QLatin1String(nombre));
}

// How the windows of a bulletin run are written down in the answers' `seen`:
//   "QMessageBox|<title>|<text>" (+ "|error" with the critical icon)
//   "TFconfirmacion|<title>|<first line>|<second line>"
//   "TFerror|<title>|<heading>|<detail label>|<message>"
//   "TFemailenviar|<title>"
//   "<class>|<title>" for the rest (the engine's setup dialog...)
QString describir(QWidget *modal) {
    // The runtime class name, e.g. "TFconfirmacion" or "report::SetupDialog". The tests' expected
    // strings start with it, and the branches below choose on it.
    const QString clase = QLatin1String(modal->metaObject()->className());
    // The default form "<class>|<title>". The branches below extend it or, for a message box,
    // replace it.
    QString e = clase + u'|' + ModalAnswers::shownTitle(modal);
    // A message box is written with the fixed prefix "QMessageBox" whatever its concrete class is,
    // followed by its title and full text.
    if (auto *caja = qobject_cast<QMessageBox *>(modal)) {
        e = QStringLiteral("QMessageBox|") + ModalAnswers::shownTitle(caja) + u'|' + caja->text();
        if (caja->icon() == QMessageBox::Critical)
            e += QStringLiteral("|error");
    } else if (clase == QLatin1String("TFconfirmacion")) {
        // No separator goes between a label and the data text after it. So "Desea enviar ... nº: "
        // and "2500148719" read as one piece, exactly as confirmacion() builds it.
        e += u'|' + textoDe(modal, "Label1") + textoDe(modal, "DBText1") + u'|' +
             textoDe(modal, "Label2") + textoDe(modal, "DBText2");
    } else if (clase == QLatin1String("TFerror")) {
        // The error text lives in a QPlainTextEdit named "error", not in a label. Its absence
        // reads "(sin error)".
        const auto *detalle = modal->findChild<QPlainTextEdit *>(QStringLiteral("error"));
        e += u'|' + textoDe(modal, "Label1") + u'|' + textoDe(modal, "Label2") + u'|' +
             (detalle ? detalle->toPlainText() : QStringLiteral("(sin error)"));
    }
    return e;
}

// The answers to a bulletin run: its windows written down as above, and the mail window,
// modal but answering itself, written down once and left alone; `alVerCorreo` runs when it
// shows, before it sends.
void comoBoletin(ModalAnswers &respuestas, std::function<void(QWidget *)> alVerCorreo = {}) {
    // Every window the run raises is written down through describir; the strings the tests compare
    // against depend on it.
    respuestas.describe = describir;
    // The mail window is not answered from the queue. It is passed to leaveAlone with the optional
    // callback, so a send needs answers only for the confirmation and what follows the mail
    // window.
    respuestas.leaveAlone("TFemailenviar", std::move(alVerCorreo));
}

// Uninitialized storage is fine here: every byte is overwritten in the loop below.
QByteArray bytesAlAzar(int n) {
    QByteArray b(n, Qt::Uninitialized);
    // The generator is seeded with n, so a file of a given size has the same bytes in every run.
    // The two attachments differ because their sizes differ.
    QRandomGenerator r(n);
    for (char &c : b)
        c = char(r.generate() & 0xFF);
    return b;
}

// A port on which nothing listens.
quint16 puertoCerrado() {
    // The server listens on a port the system picks. It closes when s is destroyed on return,
    // leaving that port number with no listener.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// The two files of this test that installation 3 carries (the first with a note, the second
// without): written before the database is seeded with their paths.
struct Adjuntos : CarpetaDeArchivos {
    // Members are initialised in declaration order, so both files exist on disk when semilla()
    // reads their paths. The memoria file, 180000 bytes, later reads "175,8 kB" in
    // demasiadoGrande: 180000 / 1024 ≈ 175.8.
    QString memoria = archivo(QStringLiteral("memoria_técnica.pdf"), bytesAlAzar(180'000));
    QString fachada = archivo(QStringLiteral("fotografía_fachada.jpg"), bytesAlAzar(40'000));

    // The demo's installation 3 with these files.
    QStringList semilla() const {
        // Rows 4 and 5 of INSTALACION_ADJUNTOS get this test's real paths. The power and "Bis A"
        // values are what the body lines in cuerpo() expect: POTENCIA 1234.5 reads "Potencia:
        // 1.234,50kW".
        return {
            QStringLiteral("update INSTALACION_ADJUNTOS set DIRECCION='%1' where ID=4")
                .arg(memoria),
            QStringLiteral("update INSTALACION_ADJUNTOS set DIRECCION='%1' where ID=5")
                .arg(fachada),
            QStringLiteral("update INSTALACION set POTENCIA=1234.5, LOCALIZA_TIPOBIS=1, "
                           "LOCALIZA_BIS='A' where ID=3"),
        };
    }
};

using Correo = Entorno::Correo;

// The tests' environment on the demo database with the files above, the answers set for a
// bulletin run, and the folders its printouts go to and its report project comes from. The
// installer sends through the environment's SMTP peer, or through a server of the test's own.
struct EntornoDocumentos : Adjuntos, Entorno {
    // The folder handed to the entry points for printouts. pdf() and impresosEscritos() look only
    // here, so a file the user chooses elsewhere never shows in it.
    QTemporaryDir impresos;
    // The report project's folder. fallosAntesDeEstrechar points it at an empty temporary folder
    // after construction; imprimir() and enviar() read it at each call.
    QString directorio = QStringLiteral(TRELMA_REPORTS_DIR);

    // Adjuntos is the first base, so it is built before Entorno. Its files are already written
    // when Adjuntos::semilla() goes into Entorno's seed. The test's own statements run after that
    // seed and can override it.
    explicit EntornoDocumentos(const Correo &correo, const QStringList &semilla = {})
        : Entorno(correo, kDemo, Adjuntos::semilla() + semilla, kSinCajas) {
        comoBoletin(respuestas);
    }
    // Used where the test supplies its own server, or none, instead of the environment's SMTP
    // peer. The SMTP_SERVIDOR update runs first, so a test's seed can still change installer 1
    // afterwards.
    explicit EntornoDocumentos(const QString &servidor, const QStringList &semilla = {})
        : Entorno(kDemo,
                  QStringList{QStringLiteral("update INSTALADOR set SMTP_SERVIDOR='%1' where ID=1")
                                  .arg(servidor)} +
                      Adjuntos::semilla() + semilla,
                  kSinCajas) {
        comoBoletin(respuestas);
    }
    // Read by query, not from the open recordset. The tests expect "N" before and during a send
    // and "S" only once it has succeeded.
    QString enviado(int id) {
        return visto(QStringLiteral("select ENVIADO from INSTALACION where ID=%1").arg(id))
            .toString();
    }
    QDate fecha(int id) {
        return visto(QStringLiteral("select FECHA from INSTALACION where ID=%1").arg(id))
            .toDateTime()
            .date();
    }
    // False when no row with that ID is in the list.
    bool situar(int id) { return datos->DSinstalacion().locate(QStringLiteral("ID"), id); }
    // The SMTP peer up and installation `id` current.
    bool listo(int id) { return correo && correo->started() && situar(id); }
    // The same entry points the main window's buttons use, given the test's report and printout
    // folders.
    void imprimir() { imprimirBoletin(*datos, principal.get(), directorio, impresos.path()); }
    void enviar() { enviarPorCorreo(*datos, principal.get(), directorio, impresos.path()); }
    // "E-mail" answered yes, its success box accepted.
    void enviarConfirmado() {
        respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
        respuestas.push(ModalAnswers::ok());
        enviar();
    }
    // For the default number: "<impresos>/Exp2500148719.pdf".
    QString pdf(const QString &expediente = kExpediente) const {
        return QDir(impresos.path()).filePath(QStringLiteral("Exp") + expediente + ".pdf");
    }
    // Names only, files only. An empty list means the run archived nothing.
    QStringList impresosEscritos() const { return QDir(impresos.path()).entryList(QDir::Files); }
    // After every run: the whole list open again, on the same installation, nothing narrowed.
    void comprobarLista(int id) {
        db::RecordSet &r = datos->DSinstalacion();
        // Index 1 of selectSql holds the narrowing clause. It is "where id=3" while a bulletin of
        // installation 3 runs (impresionAArchivo) and must be empty again afterwards.
        QCOMPARE(r.selectSql.value(1), QString());
        QCOMPARE(r.state(), db::State::Browse);
        QCOMPARE(r[QStringLiteral("ID")].asInteger(), id);
        // After fetching every row, the count must equal the table's. The ID is checked again
        // because fetching must not move the current row.
        r.fetchAll();
        QCOMPARE(r.recordCount(),
                 visto(QStringLiteral("select count(*) from INSTALACION")).toInt());
        QCOMPARE(r[QStringLiteral("ID")].asInteger(), id);
        QVERIFY(!datos->Qinstalador().active());
    }
};

// No mail window or error dialog outlives its run.
int ventanasVivas(const char *clase) {
    // topLevelWidgets includes hidden windows. A window that is only hidden, not destroyed, still
    // counts, which is why envio finds one TFconfirmacion kept after the send.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits(clase))
            ++n;
    return n;
}

QStringList lineasRecibidas(const SmtpPeer &peer) {
    // Part 0 of the peer's summary is the body text; it is split on CRLF into the lines cuerpo()
    // builds.
    const QJsonArray partes = peer.summary().value("parts").toArray();
    return partes.first().toObject().value("text").toString().split(QStringLiteral("\r\n"));
}

QStringList adjuntosRecibidos(const SmtpPeer &peer) {
    QStringList nombres;
    const QJsonArray partes = peer.summary().value("parts").toArray();
    // Part 0 is the body, so attachments start at 1. Their order is the order of the mail's parts,
    // matching part-1.bin, part-2.bin and so on.
    for (qsizetype i = 1; i < partes.size(); ++i)
        nombres << partes[i].toObject().value("filename").toString();
    return nombres;
}

QByteArray bytesDe(const QString &ruta) {
    QFile f(ruta);
    // An unreadable file gives an empty array. Tests that need content check !isEmpty() before
    // comparing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The body of installation 3 as seeded, attachment block aside.
QStringList cuerpo(const QStringList &adjuntos) {
    // The block from the caller goes after the installer line. The list always ends with a blank
    // line and "Observaciones del gestor: " with its trailing space. Index 2 is the power line,
    // which cuerpoYAdjuntos replaces.
    QStringList l = {
        QStringLiteral("Tipo de suministro: Local comercial"),
        QString(),
        QStringLiteral("Potencia: 1.234,50kW"),
        QString(),
        QStringLiteral(
            "Localización: 46 València - València - CALLE DE COLÓN, 18 Bis A,  BJ IZQ (46004)"),
        QString(),
        QStringLiteral("Instalador autorizado: ") + kInstalador,
    };
    l << adjuntos << QString() << QStringLiteral("Observaciones del gestor: ");
    return l;
}

// "EHLO <our name>" reads as the bare verb; the rest stays whole.
QStringList ordenes(const SmtpPeer &peer) {
    QStringList out;
    for (const QString &c : peer.commands())
        out << (c.startsWith(QLatin1String("EHLO ")) ? QStringLiteral("EHLO") : c);
    return out;
}

} // namespace

// One row of the record of sends, read through an attachment of its own.
struct Registro {
    // Every non-blob column by name, plus "PDF_NULO", which tells a null PDF from an empty one.
    QMap<QString, QVariant> campos;
    QByteArray pdf;
    QStringList adjuntos; // "name|bytes|sha256", in order
};
// Opens its own attachment and transaction, separate from the application's. envio calls it while
// the success box is up and expects no row yet.
QList<Registro> registros(const TestDatabase &tdb, int instalacion) {
    auto a = tdb.attach();
    db::Statement st(*a->transaction);
    st.prepare(QStringLiteral("select * from INSTALACION_ENVIOS where INSTALACION = %1 order by ID")
                   .arg(instalacion));
    st.openCursor();
    QList<Registro> out;
    while (st.fetch()) {
        Registro r;
        // Blob columns are left out of campos; the PDF is read separately below as bytes.
        for (int c = 0; c < st.columns().size(); ++c)
            if (st.columns()[c].type != db::FieldType::Blob)
                r.campos[st.columns()[c].name] = st.value(c);
        r.pdf = st.blob(st.columnIndex(QStringLiteral("PDF")));
        r.campos[QStringLiteral("PDF_NULO")] = st.isNull(st.columnIndex(QStringLiteral("PDF")));
        out << r;
    }
    // The attachments are read after the first cursor has been drained, one statement per send.
    // They are ordered by ORDEN, the order the mail carried them.
    for (Registro &r : out) {
        db::Statement adj(*a->transaction);
        adj.prepare(QStringLiteral("select NOMBRE, BYTES, SHA256 from INSTALACION_ENVIOS_ADJUNTOS "
                                   "where ENVIO = %1 order by ORDEN")
                        .arg(r.campos.value(QStringLiteral("ID")).toInt()));
        adj.openCursor();
        while (adj.fetch())
            r.adjuntos << adj.value(0).toString() + u'|' + adj.value(1).toString() + u'|' +
                              adj.value(2).toString();
    }
    return out;
}
QString sha256(const QByteArray &b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}
// Example: the memoria file gives "memoria_técnica.pdf|180000|" followed by 64 hex digits, the
// same form registros() builds from NOMBRE, BYTES and SHA256.
QString adjunto(const QString &nombre, const QByteArray &b) {
    return nombre + u'|' + QString::number(b.size()) + u'|' + sha256(b);
}

// The slots run in declaration order, with initTestCase first. Each test builds its own
// environment, except for the configuration folder, the test authority and the server certificate,
// which are shared through the members below.
class TstDocumentos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // The mail's texts.
    void potencia_data();
    void potencia();
    void nombreDeArchivo_data();
    void nombreDeArchivo();

    // Print mode.
    void impresionAArchivo();
    void impresionCancelada();
    void otroModoImprime_data();
    void otroModoImprime();
    void fallosAntesDeEstrechar_data();
    void fallosAntesDeEstrechar();
    void pendienteRechazado();

    // Send mode.
    void envio();
    void ventanasDelEnvio();
    void cuerpoYAdjuntos_data();
    void cuerpoYAdjuntos();
    void autentificacion_data();
    void autentificacion();
    void servidorDelInstaladorDeLaInstalacion();
    void respuestaNo_data();
    void respuestaNo();
    void instalacionEnviada();
    void segundoEnvioSobrescribe();
    void notaPendiente_data();
    void notaPendiente();
    void impresionNoPisaElArchivado();
    void impresionProponeUnaCarpetaQueExiste_data();
    void impresionProponeUnaCarpetaQueExiste();
    void ventanaDeCorreoMuestraSuTitulo();
    void demostracion();
    void expedienteNoValido();
    void fallos_data();
    void fallos();
    void marcaDeEnviadoFallida();
    void fechaNoGuardada();
    void demasiadoGrande_data();
    void demasiadoGrande();
    void ajustesDeCorreo_data();
    void ajustesDeCorreo();

private:
    // The system's configuration file as the mail window reads it; empty: none.
    void configurar(const QByteArray &contenido);

    // configurar() writes Nirvelo/Trelmavondis.conf inside this folder. Without it, the mail
    // window reads no system configuration at all.
    QTemporaryDir m_xdg; // XDG_CONFIG_DIRS of the run: no configuration of the machine's
    // Counts configuration writes so each one can get a distinct modification time.
    int m_escrituras = 0;
    std::unique_ptr<TestAuthority> m_autoridad;
    TestAuthority::Issued m_certificado; // the server's, signed by m_autoridad
};

// Runs once before every test. XDG_CONFIG_DIRS must point at the empty folder before any test
// reads configuration.
void TstDocumentos::initTestCase() {
    QVERIFY(m_xdg.isValid());
    QVERIFY(QDir(m_xdg.path()).mkpath(QStringLiteral("Nirvelo")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_xdg.path()));
    m_autoridad = std::make_unique<TestAuthority>();
    QVERIFY2(m_autoridad->valid(), qPrintable(m_autoridad->errors()));
    m_certificado =
        m_autoridad->issue(QStringLiteral("correo"), QStringLiteral("IP:127.0.0.1"), 30);
    QVERIFY2(QFile::exists(m_certificado.certificate), qPrintable(m_autoridad->errors()));
    // setDefault does not change QLocale::system(). The two checks below therefore fail the whole
    // run if the environment itself is not Spanish.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // The window's numbers follow the user's settings; the test run fixes Spanish ones.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    QCOMPARE(QLocale::system().groupSeparator(), QStringLiteral("."));
}

// ---------------------------------------------------------------- the mail's texts

void TstDocumentos::potencia_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("texto");
    // Each row expects two decimals and the locale's grouping. With es_ES, 1234.5 gives
    // "1.234,50", and rounding 999.995 carries into a fourth integer digit that then gets a group
    // separator: "1.000,00". -0.001 must show no minus sign.
    QTest::newRow("cero, también un nulo") << 0.0 << "es_ES"
                                           << "0,00";
    QTest::newRow("cuatro cifras agrupadas") << 1234.5 << "es_ES"
                                             << "1.234,50";
    QTest::newRow("tres cifras") << 999.994 << "es_ES"
                                 << "999,99";
    QTest::newRow("redondeo que añade cifra") << 999.995 << "es_ES"
                                              << "1.000,00";
    QTest::newRow("millones") << 1234567.891 << "es_ES"
                              << "1.234.567,89";
    QTest::newRow("negativo") << -1234.5 << "es_ES"
                              << "-1.234,50";
    QTest::newRow("negativo que redondea a cero") << -0.001 << "es_ES"
                                                  << "0,00";
    QTest::newRow("separadores ingleses") << 1234.5 << "en_US"
                                          << "1,234.50";
    // de_CH groups with "’" and uses "." for decimals, so 1234567.5 reads "1’234’567.50".
    QTest::newRow("separadores suizos") << 1234567.5 << "de_CH"
                                        << "1’234’567.50";
}

void TstDocumentos::potencia() {
    QFETCH(double, valor);
    QFETCH(QString, idioma);
    QFETCH(QString, texto);
    // The locale is passed explicitly, so the rows do not depend on the default set in
    // initTestCase.
    QCOMPARE(conMiles(valor, QLocale(idioma)), texto);
}

void TstDocumentos::nombreDeArchivo_data() {
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("nombre");
    // The last separator of either kind ends the folder part. Both "/a/b\\c.pdf" and
    // "C:\\a\\b/c.pdf" give "c.pdf". A path with no separator is returned as it is.
    QTest::newRow("barras") << "/home/oficina/planos/plano.pdf"
                            << "plano.pdf";
    QTest::newRow("contrabarras") << "C:\\Planos\\plano.pdf"
                                  << "plano.pdf";
    QTest::newRow("mezcla, última contrabarra") << "/a/b\\c.pdf"
                                                << "c.pdf";
    QTest::newRow("mezcla, última barra") << "C:\\a\\b/c.pdf"
                                          << "c.pdf";
    QTest::newRow("sin separador") << "plano.pdf"
                                   << "plano.pdf";
}

void TstDocumentos::nombreDeArchivo() {
    QFETCH(QString, ruta);
    QFETCH(QString, nombre);
    QCOMPARE(::nombreDeArchivo(ruta), nombre);
}

// ---------------------------------------------------------------- print mode

// A pending edit is saved first; the bulletin of that one installation goes to the file the
// user chooses in the setup dialog; then the list is whole again on the same installation.
void TstDocumentos::impresionAArchivo() {
    // The print path needs no SMTP peer, so the server-string constructor is used with a bare
    // host.
    EntornoDocumentos e(QStringLiteral("127.0.0.1"));
    QVERIFY(e.situar(3));
    db::RecordSet &r = e.datos->DSinstalacion();
    // Left in edit mode on purpose: the run must save this pending change before printing.
    r.edit();
    r[QStringLiteral("SOLICITANTE_NOMBRE")].setValue(QStringLiteral("FARMACIA RENOMBRADA, S.L."));

    QTemporaryDir otro;
    const QString elegido = QDir(otro.path()).filePath(QStringLiteral("boletín.pdf"));
    ModalAnswers &respuestas = e.respuestas;
    QStringList durante;
    // Runs while the setup dialog is up, inside the bulletin run. It records the narrowed list
    // (clause, count, current ID), then sends the output to the chosen file.
    respuestas.push([&](QWidget *d) {
        r.fetchAll();
        durante << r.selectSql.value(1) << QString::number(r.recordCount())
                << r[QStringLiteral("ID")].asString();
        ModalAnswers::toFile(elegido)(d);
    });
    e.imprimir();

    QCOMPARE(respuestas.seen, QStringList({"report::SetupDialog|Output Options"}));
    // During the run the list holds only installation 3: clause "where id=3", one row, ID 3.
    QCOMPARE(durante, QStringList({"where id=3", "1", "3"}));
    const QString texto = pdfText(elegido);
    for (const QString &s : {kExpediente, QStringLiteral("FARMACIA RENOMBRADA, S.L."),
                             QStringLiteral("CALLE DE COLÓN"), kInstalador})
        QVERIFY2(texto.contains(s), qPrintable(s));
    // The printout must cover only the current installation.
    QVERIFY(!texto.contains(QStringLiteral("2500123450"))); // installation 1's number
    QCOMPARE(e.visto("select SOLICITANTE_NOMBRE from INSTALACION where ID=3").toString(),
             QStringLiteral("FARMACIA RENOMBRADA, S.L."));
    // Printing leaves FECHA at the seeded value; only the send path changes it.
    QCOMPARE(e.fecha(3), QDate(2025, 5, 20)); // printing does not date it
    // The user chose a file outside impresos, so nothing was archived there.
    QCOMPARE(e.impresosEscritos(), QStringList());
    QVERIFY(e.principal->avisos().isEmpty());
    e.comprobarLista(3);
}

void TstDocumentos::impresionCancelada() {
    EntornoDocumentos e(QStringLiteral("127.0.0.1"));
    QVERIFY(e.situar(2));
    ModalAnswers &respuestas = e.respuestas;
    // Cancelling the setup dialog must end quietly: no file, no notice, no error dialog, the list
    // restored.
    respuestas.push(ModalAnswers::press(QStringLiteral("Cancelar")));
    e.imprimir();
    QCOMPARE(respuestas.seen, QStringList({"report::SetupDialog|Output Options"}));
    QCOMPARE(e.impresosEscritos(), QStringList());
    QVERIFY(e.principal->avisos().isEmpty());
    QCOMPARE(ventanasVivas("TFerror"), 0);
    e.comprobarLista(2);
}

void TstDocumentos::otroModoImprime_data() {
    QTest::addColumn<QString>("modo");
    QTest::newRow("impreso") << "impreso";
    QTest::newRow("vacío") << "";
    QTest::newRow("EMAIL en mayúsculas") << "EMAIL";
}

// Every mode other than "email" prints: the setup dialog, no confirmation, no mail.
void TstDocumentos::otroModoImprime() {
    QFETCH(QString, modo);
    EntornoDocumentos e(QStringLiteral("127.0.0.1"));
    QVERIFY(e.situar(4));
    // Drives the report directly rather than through imprimirBoletin, so the mode string can be
    // chosen. The report is detached again afterwards.
    Boletin &boletin = Boletin::guardado(*e.datos, e.principal.get());
    boletin.ponerCarpetas(e.directorio, e.impresos.path());
    e.datos->ponerInforme(&boletin);
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Cancelar")));
    // "EMAIL" in capitals also prints, so only the exact lower-case "email" selects sending.
    e.datos->EjecutarInforme(modo);
    e.datos->ponerInforme(nullptr);
    QCOMPARE(respuestas.seen, QStringList({"report::SetupDialog|Output Options"}));
    QCOMPARE(e.impresosEscritos(), QStringList());
    e.comprobarLista(4);
}

void TstDocumentos::fallosAntesDeEstrechar_data() {
    QTest::addColumn<QString>("contenido"); // of Trelmavondis.rav; empty: no file at all
    QTest::addColumn<QString>("mensaje");   // %1: the project's path
    // %1 becomes the project's full path. The first message has "\r" between its sentence and the
    // quoted path.
    QTest::newRow("sin proyecto") << ""
                                  << "The following reporting project does not exist:\r\"%1\"";
    // A real project copied under the bulletin's project name; it exists but lacks the bulletin
    // report.
    QTest::newRow("proyecto sin el boletín") << "Listado.rav"
                                             << "No se ha podido localizar el informe";
}

// The project or the report missing: the standard error box (the main window shows what the
// entry point raises), before the list is narrowed; in both modes.
void TstDocumentos::fallosAntesDeEstrechar() {
    QFETCH(QString, contenido);
    QFETCH(QString, mensaje);
    EntornoDocumentos e(QStringLiteral("127.0.0.1"));
    QTemporaryDir carpeta;
    // Changed after construction; both entry points read directorio at each call, so they now look
    // in the empty folder.
    e.directorio = carpeta.path();
    const QString proyecto = QDir(carpeta.path()).filePath(QStringLiteral("Trelmavondis.rav"));
    if (!contenido.isEmpty())
        QVERIFY(QFile::copy(QStringLiteral(TRELMA_REPORTS_DIR "/") + contenido, proyecto));
    QVERIFY(e.situar(3));
    // Both modes run on the same environment. After each, the clause must be empty and the list
    // whole, showing the failure came before narrowing.
    for (const bool enviar : {false, true}) {
        ModalAnswers &respuestas = e.respuestas;
        QCOMPARE(errorMostrado([&] { enviar ? e.enviar() : e.imprimir(); }), mensaje.arg(proyecto));
        QCOMPARE(respuestas.seen, QStringList());
        QCOMPARE(e.datos->DSinstalacion().selectSql.value(1), QString());
        e.comprobarLista(3);
    }
    // Even in send mode the date is untouched, because the failure comes before the confirmation.
    QCOMPARE(e.fecha(3), QDate(2025, 5, 20));
    QCOMPARE(e.impresosEscritos(), QStringList());
}

// A pending edit that cannot be saved stops both buttons before the bulletin run.
void TstDocumentos::pendienteRechazado() {
    EntornoDocumentos e(QStringLiteral("127.0.0.1"));
    QVERIFY(e.situar(3));
    // A new, empty record is left pending. Saving it fails on the missing EXPEDIENTE, and the run
    // must stop there with the record still in Insert state.
    e.datos->DSinstalacion().insert();
    for (const bool enviar : {false, true}) {
        ModalAnswers &respuestas = e.respuestas;
        QCOMPARE(errorOf([&] { enviar ? e.enviar() : e.imprimir(); }),
                 QStringLiteral("El Expediente debe tener un valor"));
        QCOMPARE(respuestas.seen, QStringList());
        QCOMPARE(e.datos->DSinstalacion().state(), db::State::Insert);
        QCOMPARE(e.datos->DSinstalacion().selectSql.value(1), QString());
    }
    QCOMPARE(e.impresosEscritos(), QStringList());
}

// ---------------------------------------------------------------- send mode

// The whole send: confirmation, FECHA committed, the PDF, the mail as received, the success
// message, ENVIADO committed, the window gone and the list whole again.
void TstDocumentos::envio() {
    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    QString enviadoAlConfirmar, enviadoAlAvisar;
    // Runs while the confirmation is up, before the user has answered, and checks that nothing is
    // marked yet.
    respuestas.push([&](QWidget *d) {
        enviadoAlConfirmar = e.enviado(3);
        ModalAnswers::press(QStringLiteral("Si"))(d);
    });
    qsizetype registrosAlAvisar = -1;
    // Runs while the success box is up: the installation must still be "N", with no send recorded.
    respuestas.push([&](QWidget *d) {
        enviadoAlAvisar = e.enviado(3); // not before the user has read it
        // The record of the send goes in the same commit as the mark: neither is there yet.
        registrosAlAvisar = registros(e.tdb, 3).size();
        ModalAnswers::ok()(d);
    });
    // MOMENTO is checked against this instant, within two minutes.
    const QDateTime antes = QDateTime::currentDateTime();
    e.enviar();

    QCOMPARE(respuestas.seen, QStringList({confirmacion(), kVentanaCorreo, exito()}));
    QCOMPARE(enviadoAlConfirmar, QStringLiteral("N"));
    QCOMPARE(enviadoAlAvisar, QStringLiteral("N"));
    QCOMPARE(registrosAlAvisar, 0);
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
    QCOMPARE(e.fecha(3), QDate::currentDate());

    // The expected exchange is EHLO, RSET, one sender, one recipient, DATA and QUIT. No AUTH
    // appears, since the demo installer is not seeded with "S".
    QCOMPARE(ordenes(peer), QStringList({"EHLO", "RSET", "MAIL FROM:<" + kCorreoInstalador + ">",
                                         "RCPT TO:<" + kCorreoGestor + ">", "DATA", "QUIT"}));
    const QJsonObject s = peer.summary();
    QCOMPARE(s.value("subject").toString(),
             QStringLiteral("Trelmavondis - Hoja Expte.:  ") + kExpediente);
    QCOMPARE(s.value("from").toObject().value("name").toString(), kInstalador);
    QCOMPARE(s.value("from").toObject().value("address").toString(), kCorreoInstalador);
    QCOMPARE(s.value("to").toObject().value("name").toString(), kGestor);
    QCOMPARE(s.value("to").toObject().value("address").toString(), kCorreoGestor);
    QCOMPARE(s.value("defects").toArray().size(), 0);
    // Only memoria carries a note, so it is the only attachment line: ten spaces, the file name, "
    // -> " and the note. fachada, which has no note, is still attached below.
    QCOMPARE(lineasRecibidas(peer),
             cuerpo({QString(), QStringLiteral("Adjuntos:"),
                     QStringLiteral("          memoria_técnica.pdf -> MEMORIA TÉCNICA")}));
    // The installation's files in ID order, then the bulletin last. part-1.bin to part-3.bin are
    // their bytes in that order.
    QCOMPARE(adjuntosRecibidos(peer), QStringList({"memoria_técnica.pdf", "fotografía_fachada.jpg",
                                                   "Exp" + kExpediente + ".pdf"}));
    QCOMPARE(peer.file("part-1.bin"), bytesDe(e.memoria));
    QCOMPARE(peer.file("part-2.bin"), bytesDe(e.fachada));
    QCOMPARE(peer.file("part-3.bin"), bytesDe(e.pdf()));
    QCOMPARE(e.impresosEscritos(), QStringList({"Exp" + kExpediente + ".pdf"}));
    QVERIFY(pdfText(e.pdf()).contains(kExpediente));

    // The record of the send, as another desk reads it.
    const QList<Registro> hechos = registros(e.tdb, 3);
    QCOMPARE(hechos.size(), 1);
    const Registro &r = hechos[0];
    QCOMPARE(r.campos["RESULTADO"].toString(), QStringLiteral("E"));
    QCOMPARE(r.campos["MOTIVO"].toString(), exito().section(u'|', 2));
    QCOMPARE(r.campos["EXPEDIENTE"].toString(), kExpediente);
    QCOMPARE(r.campos["REMITENTE_NOMBRE"].toString(), kInstalador);
    QCOMPARE(r.campos["REMITENTE_CORREO"].toString(), kCorreoInstalador);
    QCOMPARE(r.campos["DESTINATARIO_NOMBRE"].toString(), kGestor);
    QCOMPARE(r.campos["DESTINATARIO_CORREO"].toString(), kCorreoGestor);
    QCOMPARE(r.campos["ASUNTO"].toString(), s.value("subject").toString());
    QCOMPARE(r.campos["MESSAGE_ID"].toString(), s.value("message_id").toString());
    QVERIFY(r.campos["MESSAGE_ID"].toString().startsWith(u'<'));
    QCOMPARE(r.campos["SERVIDOR"].toString(), peer.host());
    QVERIFY2(r.campos["RESPUESTA"].toString().startsWith(QLatin1String("250 ")),
             qPrintable(r.campos["RESPUESTA"].toString()));
    QCOMPARE(r.campos["USUARIO"].toString(), e.tdb.user().toUpper());
    QCOMPARE(r.campos["PUESTO"].toString(), QSysInfo::machineHostName());
    const QDateTime momento = r.campos["MOMENTO"].toDateTime();
    // Rebuilt from date and time only, so the comparison with `antes` does not depend on the time
    // spec the driver returns.
    QVERIFY2(qAbs(QDateTime(momento.date(), momento.time()).secsTo(antes)) < 120,
             qPrintable(momento.toString()));
    // The stored PDF must be byte for byte the one that was mailed.
    QVERIFY(r.pdf == peer.file("part-3.bin"));
    QCOMPARE(r.campos["PDF_SHA256"].toString(), sha256(peer.file("part-3.bin")));
    QCOMPARE(r.adjuntos,
             QStringList({adjunto("memoria_técnica.pdf", peer.file("part-1.bin")),
                          adjunto("fotografía_fachada.jpg", peer.file("part-2.bin")),
                          adjunto("Exp" + kExpediente + ".pdf", peer.file("part-3.bin"))}));

    QCOMPARE(ventanasVivas("TFemailenviar"), 0);
    QCOMPARE(ventanasVivas("TFerror"), 0);
    QVERIFY(e.principal->avisos().isEmpty());
    e.comprobarLista(3);
    // Back on it, its rules have run there: the location lists are those of its province.
    QCOMPARE(e.datos->DSinstalacion()[QStringLiteral("Nmunicipio")].asString(),
             QStringLiteral("València"));
    QCOMPARE(e.principal->enviados().value(e.principal->enviados().size() - 1), true);
    // The confirmation is kept for the next send.
    QCOMPARE(ventanasVivas("TFconfirmacion"), 1);
}

// The two windows of a send, as they stand on screen.
void TstDocumentos::ventanasDelEnvio() {
    // refuse-rcpt makes the send end in the error dialog, so all three windows can be inspected in
    // one run.
    EntornoDocumentos e(Correo{QStringLiteral("refuse-rcpt")});
    QVERIFY(e.listo(3));
    ModalAnswers &respuestas = e.respuestas;
    QStringList confirmacion, correo, dialogoError;
    respuestas.push([&](QWidget *d) {
        // BitBtn1 is "&Si" and must have the focus, so Enter confirms; BitBtn2 is "&No".
        auto *si = d->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        auto *no = d->findChild<QPushButton *>(QStringLiteral("BitBtn2"));
        confirmacion << d->objectName() << si->text() << no->text()
                     << QString::number(d->focusWidget() == si);
        ModalAnswers::press(QStringLiteral("Si"))(d);
    });
    comoBoletin(respuestas, [&](QWidget *w) {
        const auto *animacion = w->findChild<Animacion *>(QStringLiteral("Animate1"));
        // The window's own timer; its interval, 500, is one of the recorded values.
        const QTimer &reloj = static_cast<TFemailenviar *>(w)->Timer1;
        const Qt::WindowFlags f = w->windowFlags();
        // As wide as its caption needs (ventanaDeCorreoMuestraSuTitulo), never narrower
        // than 195.
        correo << w->objectName()
               << QStringLiteral("%1x%2")
                      .arg(w->width() >= 195 ? QStringLiteral(">=195")
                                             : QString::number(w->width()))
                      .arg(w->height())
               << w->palette().color(QPalette::Window).name() << QString::number(w->isModal())
               << QString::number(bool(f & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)))
               << QString::number(
                      (w->frameGeometry().center() - w->screen()->availableGeometry().center())
                          .manhattanLength() <= 2)
               << QStringLiteral("%1x%2").arg(animacion->width()).arg(animacion->height())
               << QString::number(animacion->fotogramas().size())
               << QString::number(reloj.interval());
        // Each frame is PNG-encoded and put in a set. Identical frames collapse, so 21 entries
        // means all 21 frames differ.
        QSet<QByteArray> distintos;
        for (const QPixmap &p : animacion->fotogramas()) {
            QByteArray b;
            QBuffer buffer(&b);
            buffer.open(QIODevice::WriteOnly);
            p.save(&buffer, "PNG");
            distintos.insert(b);
        }
        correo << QString::number(distintos.size());
    });
    respuestas.push([&](QWidget *d) {
        auto *cuadro = d->findChild<QPlainTextEdit *>(QStringLiteral("error"));
        dialogoError << QString::number(cuadro->isReadOnly())
                     << QString::number(cuadro->verticalScrollBarPolicy())
                     << d->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->text();
        ModalAnswers::press(QStringLiteral("Cerrar"))(d);
    });
    e.enviar();

    QCOMPARE(confirmacion, QStringList({"Fconfirmacion", "&Si", "&No", "1"}));
    // In order: name; at least 195 wide and 125 high; white background; modal; no close or
    // system-menu hint; centred within 2 px of the screen's available area; animation 90x70; 21
    // frames; a 500 ms timer; 21 distinct frames.
    QCOMPARE(correo, QStringList({"Femailenviar", ">=195x125", "#ffffff", "1", "0", "1", "90x70",
                                  "21", "500", "21"}));
    // The detail box is read-only, with its vertical scroll bar shown as needed, and the single
    // button reads "&Cerrar".
    QCOMPARE(dialogoError, QStringList({"1", QString::number(Qt::ScrollBarAsNeeded), "&Cerrar"}));
    QCOMPARE(respuestas.seen.size(), 3);
    // Only the start is compared; the message goes on after the address with the server's reply.
    QVERIFY(respuestas.seen[2].startsWith(error(
        QStringLiteral("El servidor de correo ha rechazado el destinatario ") + kCorreoGestor)));
    QCOMPARE(ventanasVivas("TFerror"), 0);
    QCOMPARE(ventanasVivas("TFemailenviar"), 0);
}

void TstDocumentos::cuerpoYAdjuntos_data() {
    QTest::addColumn<QStringList>("semilla");
    QTest::addColumn<QStringList>("bloque");   // body lines of the attachment block
    QTest::addColumn<QStringList>("adjuntos"); // file names received, the PDF aside
    QTest::addColumn<QString>("potencia");     // the power line

    // With no attachment rows, the block is absent entirely: not even the blank line or the
    // heading.
    QTest::newRow("sin filas de adjuntos")
        << QStringList{"delete from INSTALACION_ADJUNTOS where INSTALACION=3"} << QStringList()
        << QStringList() << "Potencia: 1.234,50kW";
    // Rows without any note still give the blank line and the "Adjuntos:" heading, with no entry
    // under it.
    QTest::newRow("filas sin nota: Adjuntos: sin entradas")
        << QStringList{"update INSTALACION_ADJUNTOS set NOTA=null where INSTALACION=3"}
        << QStringList{"", "Adjuntos:"}
        << QStringList{"memoria_técnica.pdf", "fotografía_fachada.jpg"} << "Potencia: 1.234,50kW";
    // Moving row 4 to ID 9 puts fachada (ID 5) first, both in the note lines and in the
    // attachments. A null POTENCIA reads "Potencia: 0,00kW".
    QTest::newRow("todas con nota, en el orden de su ID; potencia nula")
        << QStringList{"update INSTALACION_ADJUNTOS set NOTA='FACHADA' where ID=5",
                       "update INSTALACION_ADJUNTOS set ID=9 where ID=4",
                       "update INSTALACION set POTENCIA=null where ID=3"}
        << QStringList{"", "Adjuntos:", "          fotografía_fachada.jpg -> FACHADA",
                       "          memoria_técnica.pdf -> MEMORIA TÉCNICA"}
        << QStringList{"fotografía_fachada.jpg", "memoria_técnica.pdf"} << "Potencia: 0,00kW";
}

void TstDocumentos::cuerpoYAdjuntos() {
    QFETCH(QStringList, semilla);
    QFETCH(QStringList, bloque);
    QFETCH(QStringList, adjuntos);
    QFETCH(QString, potencia);
    EntornoDocumentos e(Correo{QStringLiteral("normal")}, semilla);
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    e.enviarConfirmado();
    QCOMPARE(respuestas.seen, QStringList({confirmacion(), kVentanaCorreo, exito()}));
    QStringList esperado = cuerpo(bloque);
    // Index 2 of cuerpo() is the power line; the row supplies its own.
    esperado[2] = potencia;
    QCOMPARE(lineasRecibidas(peer), esperado);
    QCOMPARE(adjuntosRecibidos(peer), adjuntos + QStringList{"Exp" + kExpediente + ".pdf"});
    // The bulletin's part comes right after the attachments. With two attachments it is
    // part-3.bin; with none it is part-1.bin.
    QCOMPARE(peer.file(QStringLiteral("part-%1.bin").arg(adjuntos.size() + 1)), bytesDe(e.pdf()));
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
    e.comprobarLista(3);
}

void TstDocumentos::autentificacion_data() {
    QTest::addColumn<QString>("valor"); // SMTP_AUTENTIFICACION
    QTest::addColumn<bool>("entra");
    // Only an exact "S" turns authentication on. "N", empty and lower-case "s" all skip AUTH,
    // although the "auth" peer offers it in every row.
    QTest::newRow("S") << "S" << true;
    QTest::newRow("N") << "N" << false;
    QTest::newRow("vacía") << "" << false;
    QTest::newRow("s minúscula") << "s" << false;
}

// AUTH LOGIN with the installer's user and password exactly when SMTP_AUTENTIFICACION is "S"
// (the server offers it in every row).
void TstDocumentos::autentificacion() {
    QFETCH(QString, valor);
    QFETCH(bool, entra);
    EntornoDocumentos e(Correo{QStringLiteral("auth")},
                        {QStringLiteral("update INSTALADOR set SMTP_AUTENTIFICACION='%1', "
                                        "SMTP_USUARIO='instalador', SMTP_CLAVE='clave ñ1' "
                                        "where ID=1")
                             .arg(valor)});
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    e.enviarConfirmado();
    QStringList esperadas = {"EHLO", "RSET"};
    // AUTH LOGIN sends the user and the password in base64. The password is encoded as UTF-8
    // first, so "ñ" takes two bytes before encoding.
    if (entra)
        esperadas << "AUTH LOGIN" << QString::fromLatin1(QByteArray("instalador").toBase64())
                  << QString::fromLatin1(QStringLiteral("clave ñ1").toUtf8().toBase64());
    esperadas << "MAIL FROM:<" + kCorreoInstalador + ">"
              << "RCPT TO:<" + kCorreoGestor + ">"
              << "DATA"
              << "QUIT";
    QCOMPARE(ordenes(peer), esperadas);
    QCOMPARE(respuestas.seen.value(2), exito());
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
}

// The mail settings are those of the installation's own installer, whatever installer the
// installers' list is on: here the list's first (by name) points at a dead port.
void TstDocumentos::servidorDelInstaladorDeLaInstalacion() {
    // The inserted installer sorts first by name and points at a closed port with authentication
    // on. A send that took its settings from the installers' list would fail.
    EntornoDocumentos e(Correo{QStringLiteral("normal")},
                        {QStringLiteral("insert into INSTALADOR (ID, NOMBRE, CORREO, "
                                        "SMTP_SERVIDOR, SMTP_AUTENTIFICACION) values (2, "
                                        "'AAA OTRO INSTALADOR', 'otro@ejemplo.es', "
                                        "'127.0.0.1:%1', 'S')")
                             .arg(puertoCerrado())});
    SmtpPeer &peer = *e.correo;
    QVERIFY(peer.started());
    // Puts the installers' list on installer 2 before the send, as the ID check confirms.
    e.datos->DSinstalador().first();
    QCOMPARE(e.datos->DSinstalador()[QStringLiteral("ID")].asInteger(), 2);
    QVERIFY(e.situar(3));
    ModalAnswers &respuestas = e.respuestas;
    e.enviarConfirmado();
    QCOMPARE(respuestas.seen, QStringList({confirmacion(), kVentanaCorreo, exito()}));
    QVERIFY(peer.hasMessage());
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
}

void TstDocumentos::respuestaNo_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("&No") << "No";
    QTest::newRow("cerrar la ventana") << "";
}

// Answered no: nothing dated, nothing written, nothing sent.
void TstDocumentos::respuestaNo() {
    QFETCH(QString, como);
    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    // An empty `como` closes the confirmation window instead of pressing a button; both must count
    // as a refusal.
    respuestas.push(como.isEmpty() ? ModalAnswers::Answer([](QWidget *d) { d->close(); })
                                   : ModalAnswers::press(como));
    e.enviar();
    QCOMPARE(respuestas.seen, QStringList({confirmacion()}));
    QCOMPARE(e.fecha(3), QDate(2025, 5, 20));
    QCOMPARE(e.enviado(3), QStringLiteral("N"));
    QCOMPARE(e.impresosEscritos(), QStringList());
    // Not even a connection is made: the peer received no command at all.
    QCOMPARE(peer.commands(), QStringList());
    e.comprobarLista(3);
}

// A sent installation cannot be dated: the lock's message, no PDF, no mail window.
void TstDocumentos::instalacionEnviada() {
    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    // Installation 1 (number 2500123450) is already sent. The confirmation still appears; only
    // after "Si" does the lock stop the run.
    QVERIFY(e.listo(1));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    respuestas.push(ModalAnswers::press(QStringLiteral("Cerrar")));
    e.enviar();
    QCOMPARE(respuestas.seen,
             QStringList({confirmacion(QStringLiteral("2500123450")), error(kBloqueo)}));
    // FECHA of installation 1 stays at its seeded value.
    QCOMPARE(e.fecha(1), QDate(2025, 3, 14));
    QCOMPARE(e.impresosEscritos(), QStringList());
    QCOMPARE(peer.commands(), QStringList());
    QCOMPARE(ventanasVivas("TFerror"), 0);
    e.comprobarLista(1);
}

// Sent, the mark cleared, the installation changed and sent again: the new bulletin replaces
// the first one's file, and that is what goes out.
void TstDocumentos::segundoEnvioSobrescribe() {
    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    e.enviarConfirmado();
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
    const QByteArray primero = bytesDe(e.pdf());
    QVERIFY(!primero.isEmpty());

    // Clears the sent mark, so the same installation can be sent again. The renamed field below is
    // left pending for the second run to save.
    e.datos->MarcarEnviado(false);
    db::RecordSet &r = e.datos->DSinstalacion();
    r.edit();
    r[QStringLiteral("SOLICITANTE_NOMBRE")].setValue(QStringLiteral("FARMACIA SEGUNDA, S.L."));
    e.enviarConfirmado();

    QCOMPARE(respuestas.seen, QStringList({confirmacion(), kVentanaCorreo, exito(), confirmacion(),
                                           kVentanaCorreo, exito()}));
    const QByteArray segundo = bytesDe(e.pdf());
    // The second bulletin must differ from the first, and only one file may remain under the same
    // name.
    QVERIFY(segundo != primero);
    QCOMPARE(e.impresosEscritos(), QStringList({"Exp" + kExpediente + ".pdf"}));
    QVERIFY(pdfText(e.pdf()).contains(QStringLiteral("FARMACIA SEGUNDA, S.L.")));
    // The test expects the peer's part-3.bin, read after the second send, to hold the second
    // bulletin.
    QCOMPARE(peer.file("part-3.bin"), segundo);
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
}

void TstDocumentos::notaPendiente_data() {
    QTest::addColumn<bool>("enviar");
    QTest::newRow("E-mail") << true;
    QTest::newRow("Imprimir") << false;
}

// A note typed in the attachments grid and not saved yet goes with the run: saved first, and
// in the mail's attachment block, never dropped by the run's reopening of the installation.
void TstDocumentos::notaPendiente() {
    QFETCH(bool, enviar);
    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    // Row 4 is the memoria attachment. Its note is edited and not saved, so the run itself has to
    // save it.
    db::RecordSet &j = e.datos->DSadjuntos();
    QVERIFY(j.locate(QStringLiteral("ID"), 4));
    j.edit();
    j[QStringLiteral("NOTA")].setValue(QStringLiteral("PLANO REVISADO"));
    ModalAnswers &respuestas = e.respuestas;
    if (enviar) {
        respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
        respuestas.push(ModalAnswers::ok());
        e.enviar();
        QCOMPARE(respuestas.seen, QStringList({confirmacion(), kVentanaCorreo, exito()}));
        QVERIFY2(lineasRecibidas(peer).contains(
                     QStringLiteral("          memoria_técnica.pdf -> PLANO REVISADO")),
                 qPrintable(lineasRecibidas(peer).join(u'|')));
    } else {
        respuestas.push(ModalAnswers::press(QStringLiteral("Cancelar")));
        e.imprimir();
        QCOMPARE(respuestas.seen, QStringList({"report::SetupDialog|Output Options"}));
    }
    // In both modes the note is in the database and the grid is back in Browse on the same row,
    // still with the new text.
    QCOMPARE(e.visto(QStringLiteral("select NOTA from INSTALACION_ADJUNTOS where ID=4")).toString(),
             QStringLiteral("PLANO REVISADO"));
    QCOMPARE(j.state(), db::State::Browse);
    QVERIFY(j.locate(QStringLiteral("ID"), 4));
    QCOMPARE(j[QStringLiteral("NOTA")].asString(), QStringLiteral("PLANO REVISADO"));
}

// After a send, a print proposes the printed installation's own file in the user's documents,
// never the archived bulletin of Impresos; a file that exists is written over only when the
// user says so.
void TstDocumentos::impresionNoPisaElArchivado() {
    QTemporaryDir casa;
    const QString documentos = QDir(casa.path()).filePath(QStringLiteral("Documentos"));
    // A user-dirs.dirs under the temporary XDG_CONFIG_HOME names this folder as the documents
    // directory.
    QVERIFY(QDir().mkpath(documentos));
    {
        QFile dirs(QDir(casa.path()).filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documentos.toUtf8() + "\"\n");
    }
    const QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", casa.path().toUtf8());
    // Restores the variable on every exit, removing it if it was not set before.
    const auto restaurar = qScopeGuard([&] {
        if (configAntes.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configAntes);
    });

    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    QVERIFY(e.listo(3));
    ModalAnswers &respuestas = e.respuestas;
    e.enviarConfirmado();
    QCOMPARE(e.enviado(3), QStringLiteral("S"));
    const QByteArray archivado = bytesDe(e.pdf());
    QVERIFY(!archivado.isEmpty());

    QVERIFY(e.situar(2));
    // Installation 2's own number, so the proposed name must be built from the printed
    // installation, not from the one just sent.
    const QString otro = e.datos->DSinstalacion()[QStringLiteral("EXPEDIENTE")].asString();
    const QString esperado = QDir(documentos).filePath("Exp" + otro + ".pdf");
    // The dialog's own button, pressed from the event loop: the question it may ask is a
    // modal window of its own, answered in turn.
    const auto pulsarLuego = [](const QString &texto) {
        return [texto](QWidget *d) {
            for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&') == texto)
                    QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
        };
    };
    QString propuesto;
    // Switches the setup dialog to file output, records the path it proposes and accepts it
    // unchanged.
    const auto aArchivoPropuesto = [&](QWidget *d) {
        d->findChild<QRadioButton *>(QStringLiteral("destinoArchivo"))->click();
        propuesto = d->findChild<QLineEdit *>(QStringLiteral("archivo"))->text();
        pulsarLuego(QStringLiteral("Aceptar"))(d);
    };
    respuestas.push(aArchivoPropuesto);
    e.imprimir();
    QCOMPARE(propuesto, esperado);
    QVERIFY(pdfText(esperado).contains(otro));
    // The archived bulletin from the send keeps its bytes through every print.
    QCOMPARE(bytesDe(e.pdf()), archivado);

    // The same name again: "No" keeps the file and the dialog, which is then cancelled.
    {
        QFile f(esperado);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    // Only windows after this point are compared below.
    const int antes = int(respuestas.seen.size());
    respuestas.push(aArchivoPropuesto);
    // "No" to the overwrite question must bring the dialog back; the third answer cancels it.
    respuestas.push(ModalAnswers::press(QStringLiteral("No")));
    respuestas.push(pulsarLuego(QStringLiteral("Cancelar")));
    e.imprimir();
    // The question shows the path with native separators.
    const QString pregunta = QStringLiteral("QMessageBox|Confirmación|El archivo \"") +
                             QDir::toNativeSeparators(esperado) +
                             QStringLiteral("\" ya existe.\n¿Desea reemplazarlo?");
    QCOMPARE(respuestas.seen.mid(antes),
             QStringList({"report::SetupDialog|Output Options", pregunta,
                          "report::SetupDialog|Output Options"}));
    QCOMPARE(bytesDe(esperado), QByteArray("anterior"));

    // "Sí" writes it.
    respuestas.push(aArchivoPropuesto);
    respuestas.push(ModalAnswers::press(QStringLiteral("Sí")));
    e.imprimir();
    QVERIFY(pdfText(esperado).contains(otro));
    QCOMPARE(bytesDe(e.pdf()), archivado);
    // Every queued answer was used, so no window expected here failed to appear.
    QCOMPARE(respuestas.pending(), 0);
    QVERIFY(!respuestas.seen.contains(QStringLiteral("inesperado")));
}

void TstDocumentos::impresionProponeUnaCarpetaQueExiste_data() {
    QTest::addColumn<bool>("hayDocumentos");
    QTest::newRow("con carpeta de documentos") << true;
    QTest::newRow("sin ella") << false;
}

// A print proposes its file in the user's documents folder where there is one, else in the
// home folder: never in a folder that does not exist.
void TstDocumentos::impresionProponeUnaCarpetaQueExiste() {
    QFETCH(bool, hayDocumentos);
    QTemporaryDir casa;
    const QString documentos = QDir(casa.path()).filePath(QStringLiteral("Documents"));
    if (hayDocumentos)
        QVERIFY(QDir().mkpath(documentos));
    // The current HOME and XDG_CONFIG_HOME are saved, and the guard below puts both back on exit.
    QList<std::pair<const char *, QByteArray>> antes;
    for (const char *v : {"HOME", "XDG_CONFIG_HOME"})
        antes.append({v, qgetenv(v)});
    qputenv("HOME", casa.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", casa.path().toUtf8()); // no user-dirs.dirs: ~/Documents
    const auto restaurar = qScopeGuard([&] {
        for (const auto &[v, valor] : antes)
            qputenv(v, valor);
    });
    const QString propuesto = Boletin::rutaImpresion(QStringLiteral("2500148719"));
    // With a Documents folder the file goes there; without one it goes straight into the home
    // folder.
    QCOMPARE(propuesto, QDir(hayDocumentos ? documentos : casa.path())
                            .filePath(QStringLiteral("Exp2500148719.pdf")));
    QVERIFY(QFileInfo(propuesto).absoluteDir().exists());
}

// The mail window is wide enough for the window system to show its whole caption beside the
// window's icon and buttons.
void TstDocumentos::ventanaDeCorreoMuestraSuTitulo() {
    // The window is built directly on the demo database; no send takes place.
    Entorno e(kDemo, {}, kSinCajas);
    TFemailenviar ventana(e.d(), QString());
    ventana.Timer1.stop(); // only its size is looked at
    QFont titulo = QApplication::font();
    titulo.setBold(true);
    QCOMPARE(ventana.windowTitle(), QStringLiteral("Enviando correo electrónico"));
    // The bold application font estimates the caption's width, and 100 px is allowed for the icon
    // and the buttons. The equal minimum and maximum below make the size fixed.
    QVERIFY2(ventana.width() >= QFontMetrics(titulo).horizontalAdvance(ventana.windowTitle()) + 100,
             qPrintable(QString::number(ventana.width())));
    QCOMPARE(ventana.minimumSize(), ventana.maximumSize());
}

// The demo as a newcomer meets it: a database made by trelmavondis-creardb --demo, its
// attachments real files beside it, the demo's mail catcher on a free port; "E-mail" on an
// installation leaves one .eml file whose attachments are those files and the bulletin.
void TstDocumentos::demostracion() {
    // Skipped when the tests run against a server, because the demo database is a local file.
    if (!qEnvironmentVariableIsEmpty("TRELMA_TEST_SERVER"))
        QSKIP("the demo runs on the embedded engine");
    QTemporaryDir carpeta;
    const QString base = QDir(carpeta.path()).filePath(QStringLiteral("demo.fdb"));
    QProcess creardb;
    // Up to a minute for the database to be created; its stderr is the failure message.
    creardb.start(QStringLiteral(TRELMA_CREARDB), {QStringLiteral("--demo"), base});
    QVERIFY(creardb.waitForFinished(60'000));
    QVERIFY2(creardb.exitCode() == 0, creardb.readAllStandardError().constData());

    const QString buzon = QDir(carpeta.path()).filePath(QStringLiteral("correo"));
    QProcess correo;
    correo.start(QStringLiteral(TRELMA_PYTHON3), {QStringLiteral(TRELMA_CORREO_DEMO), buzon});
    QVERIFY(correo.waitForStarted());
    const auto parar = qScopeGuard([&] {
        correo.terminate();
        correo.waitForFinished(5000);
    });
    // The mail catcher prints the port it listens on as its first line; the test waits up to 20 s
    // for it.
    QTRY_VERIFY_WITH_TIMEOUT(correo.canReadLine(), 20'000);
    const int puerto = correo.readLine().trimmed().toInt();
    QVERIFY(puerto > 0);
    {
        // Points every installer at the catcher, in a transaction committed and a connection
        // closed before the application connects.
        db::Database d;
        d.databaseName = base;
        d.params = {QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("user_name=SYSDBA"),
                    QStringLiteral("password=demo")};
        d.open();
        db::Transaction t(d);
        t.start();
        db::Statement s(t);
        s.prepare(QStringLiteral("update INSTALADOR set SMTP_SERVIDOR = :S"));
        s.setParam(QStringLiteral("S"), QStringLiteral("127.0.0.1:%1").arg(puerto));
        s.execute();
        t.commit();
    }

    VentanaFalsa vista;
    QTemporaryDir impresos;
    auto principal = std::make_unique<QWidget>();
    TDatos datos(&vista);
    // The password callback supplies "demo" and returns true to go on connecting.
    datos.Conectar(base, QStringLiteral("SYSDBA"), [](QString &, QString &clave) {
        clave = QStringLiteral("demo");
        return true;
    });
    QVERIFY(datos.DSinstalacion().locate(QStringLiteral("ID"), 3));
    QStringList esperados; // the files the demo made for installation 3
    // The paths the demo gave installation 3's attachments. There must be two, and each must
    // exist.
    for (datos.DSadjuntos().first(); !datos.DSadjuntos().eof(); datos.DSadjuntos().next())
        esperados << datos.DSadjuntos()[QStringLiteral("DIRECCION")].asString();
    QCOMPARE(esperados.size(), 2);
    ModalAnswers respuestas;
    comoBoletin(respuestas);
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    respuestas.push(ModalAnswers::ok());
    enviarPorCorreo(datos, principal.get(), QStringLiteral(TRELMA_REPORTS_DIR), impresos.path());
    QCOMPARE(respuestas.seen, QStringList({confirmacion(), kVentanaCorreo, exito()}));
    // The main window goes first; the mailbox is read only afterwards.
    principal.reset();

    const QStringList eml = QDir(buzon).entryList({QStringLiteral("*.eml")}, QDir::Files);
    QCOMPARE(eml.size(), 1);
    // Read by Python's own mail parser, as a mail reader would.
    QProcess lector;
    // Python prints one line per attachment: its file name and the SHA-256 of its content. Text
    // content is encoded to bytes first.
    lector.start(QStringLiteral(TRELMA_PYTHON3),
                 {QStringLiteral("-c"),
                  QStringLiteral("import email, email.policy, hashlib, sys\n"
                                 "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), "
                                 "policy=email.policy.default)\n"
                                 "for p in m.iter_attachments():\n"
                                 "    print(p.get_filename(), "
                                 "hashlib.sha256(p.get_content() if isinstance(p.get_content(), "
                                 "bytes) else p.get_content().encode()).hexdigest())\n"),
                  QDir(buzon).filePath(eml.first())});
    QVERIFY(lector.waitForFinished(20'000));
    QCOMPARE(lector.exitCode(), 0);
    const QStringList leidos =
        QString::fromUtf8(lector.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList deseados;
    // Expected in the same order as the mail: the installation's files, then the archived
    // bulletin.
    for (const QString &ruta :
         esperados + QStringList{QDir(impresos.path()).filePath("Exp" + kExpediente + ".pdf")}) {
        QVERIFY2(QFileInfo::exists(ruta), qPrintable(ruta));
        deseados
            << QFileInfo(ruta).fileName() + u' ' +
                   QString::fromLatin1(
                       QCryptographicHash::hash(bytesDe(ruta), QCryptographicHash::Sha256).toHex());
    }
    QCOMPARE(leidos, deseados);
}

// A copy's placeholder number is refused before the confirmation; printing it still works.
void TstDocumentos::expedienteNoValido() {
    EntornoDocumentos e(Correo{QStringLiteral("normal")});
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    // The copy becomes the current installation. Its number, read just after, must fail
    // ExpedienteValido.
    const int copia = e.datos->CopiarInstalacion();
    const QString numero = e.datos->DSinstalacion()[QStringLiteral("EXPEDIENTE")].asString();
    QVERIFY(!TDatos::ExpedienteValido(numero));
    const QDate fecha = e.fecha(copia);

    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Cerrar")));
    e.enviar();
    // The refusal comes before the confirmation, so the error dialog is the only window.
    QCOMPARE(respuestas.seen, QStringList({error("El número de expediente no es válido.")}));
    QCOMPARE(e.fecha(copia), fecha);
    QCOMPARE(e.impresosEscritos(), QStringList());
    QCOMPARE(peer.commands(), QStringList());
    e.comprobarLista(copia);

    QTemporaryDir otro;
    const QString elegido = QDir(otro.path()).filePath(QStringLiteral("copia.pdf"));
    // Printing the copy is still allowed, and its number appears in the PDF.
    respuestas.push(ModalAnswers::toFile(elegido));
    e.imprimir();
    QVERIFY(pdfText(elegido).contains(numero));
    e.comprobarLista(copia);
}

void TstDocumentos::fallos_data() {
    QTest::addColumn<QString>("modo");     // of the SMTP peer; empty: no peer
    QTest::addColumn<QString>("servidor"); // SMTP_SERVIDOR; %1: the peer's host
    QTest::addColumn<QStringList>("semilla");
    QTest::addColumn<QStringList>("vistos"); // after the confirmation and the mail window
    QTest::addColumn<bool>("sinContacto");   // refused before a byte went to the server

    // One closed port serves the whole table; "nada escucha" connects to it.
    const quint16 cerrado = puertoCerrado();
    const QString cerradoHost = QStringLiteral("127.0.0.1:%1").arg(cerrado);
    const QString sinServidor = QStringLiteral(
        "Es necesario indicar cumplimentar en la ficha del instalador\nla dirección de correo "
        "electrónico y el servidor SMTP");
    const QString noConecta =
        QStringLiteral("No se ha podido conectar con el servidor de correo: ");

    // Without any server, the user sees a plain message box, then the error dialog.
    QTest::newRow("instalador sin servidor")
        << ""
        << "" << QStringList() << QStringList{caja(sinServidor), error(kSinConexion)} << false;
    QTest::newRow("nada escucha")
        << "" << cerradoHost << QStringList()
        << QStringList{caja(noConecta + cerradoHost),
                       error(kSinConexion + "\nNo se puede conectar con el servidor de correo *")}
        << false;
    QTest::newRow("servidor mudo desde el saludo")
        << "silent"
        << "%1" << QStringList()
        << QStringList{caja(noConecta + "%1"),
                       error(kSinConexion + "\nEl servidor de correo no ha respondido a tiempo (*")}
        << false;
    QTest::newRow("saludo rechazado")
        << "greeting-554"
        << "%1" << QStringList()
        << QStringList{caja(noConecta + "%1"),
                       error(kSinConexion + "\nEl servidor de correo ha rechazado la conexión: *")}
        << false;
    QTest::newRow("usuario rechazado")
        << "refuse-auth"
        << "%1"
        << QStringList{"update INSTALADOR set SMTP_AUTENTIFICACION='S', SMTP_USUARIO='instalador', "
                       "SMTP_CLAVE='mala' where ID=1"}
        << QStringList{error("El servidor de correo ha rechazado el usuario o la clave: *")}
        << false;
    QTest::newRow("destinatario rechazado")
        << "refuse-rcpt"
        << "%1" << QStringList()
        << QStringList{error("El servidor de correo ha rechazado el destinatario " + kCorreoGestor +
                             ": *")}
        << false;
    QTest::newRow("conexión cortada durante DATA")
        << "drop-during-data"
        << "%1" << QStringList()
        << QStringList{error("Se ha cortado la conexión con el servidor de correo*")} << false;
    QTest::newRow("servidor mudo tras el mensaje")
        << "silent-after-data"
        << "%1" << QStringList()
        << QStringList{error("El servidor de correo no ha respondido a tiempo (*")} << false;
    QTest::newRow("archivo adjunto ausente")
        << "normal"
        << "%1"
        << QStringList{"update INSTALACION_ADJUNTOS set DIRECCION='/no/existe/plano.pdf' where "
                       "ID=5"}
        << QStringList{error("No se puede leer el archivo adjunto: /no/existe/plano.pdf")} << false;
    // The CR LF row and the two after it are refused before any command reaches the peer, which is
    // what sinContacto states.
    QTest::newRow("CR LF en la dirección del gestor")
        << "normal"
        << "%1"
        << QStringList{"update GESTORES set EMAIL='maria@ejemplo.es' || ascii_char(13) || "
                       "ascii_char(10) || 'RCPT TO:<otro@ejemplo.es>' where ID=1"}
        << QStringList{error("La dirección del destinatario no es válida: *contiene caracteres "
                             "de control)")}
        << true;
    QTest::newRow("blanco y <> en la dirección del instalador")
        << "normal"
        << "%1"
        << QStringList{"update INSTALADOR set CORREO='oficina@ejemplo.es> <otro@ejemplo.es' "
                       "where ID=1"}
        << QStringList{error("La dirección del remitente no es válida: *")} << true;
    QTest::newRow("LF en el nombre del gestor")
        << "normal"
        << "%1"
        << QStringList{"update GESTORES set NOMBRE='GARCÍA' || ascii_char(10) || 'Bcc: x@y.es' "
                       "where ID=1"}
        << QStringList{error("El nombre del destinatario no es válido: *")} << true;
}

// Every failure: what the user is shown, in order; nothing marked sent (FECHA is, being set
// before); the window closed; the list whole again on the same installation.
void TstDocumentos::fallos() {
    QFETCH(QString, modo);
    QFETCH(QString, servidor);
    QFETCH(QStringList, semilla);
    QFETCH(QStringList, vistos);
    QFETCH(bool, sinContacto);
    // Set for the whole case; the guard removes it again. The silent rows wait for replies under
    // it.
    qputenv("TRELMA_SMTP_ESPERA_MS", "1500");
    const auto restaurar = qScopeGuard([] { qunsetenv("TRELMA_SMTP_ESPERA_MS"); });
    std::unique_ptr<SmtpPeer> peer;
    if (!modo.isEmpty()) {
        peer = std::make_unique<SmtpPeer>(modo);
        QVERIFY(peer->started());
        // %1 in SMTP_SERVIDOR and in the expected texts becomes the peer's address.
        servidor.replace(QStringLiteral("%1"), peer->host());
        for (QString &v : vistos)
            v.replace(QStringLiteral("%1"), peer->host());
    }
    EntornoDocumentos e(servidor, semilla);
    QVERIFY(e.situar(3));
    const QString nombreGestor = e.datos->DSinstalacion()[QStringLiteral("Ngestor")].asString();
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    // One answer per expected window: "Cerrar" for error dialogs, an empty press for the others.
    // The confirmation gets "Si" first.
    for (const QString &v : vistos)
        respuestas.push(
            ModalAnswers::press(v.startsWith(QLatin1String("TFerror")) ? "Cerrar" : ""));
    e.enviar();

    // Two more than the row lists: the confirmation and the mail window come first.
    QCOMPARE(respuestas.seen.size(), vistos.size() + 2);
    QCOMPARE(respuestas.seen[0], confirmacion(kExpediente, nombreGestor));
    QCOMPARE(respuestas.seen[1], kVentanaCorreo);
    for (int i = 0; i < vistos.size(); ++i) {
        const QString &visto = respuestas.seen[i + 2];
        if (vistos[i].contains(u'*'))
            QVERIFY2(encaja(visto, vistos[i]), qPrintable(visto));
        else
            QCOMPARE(visto, vistos[i]);
    }
    QCOMPARE(respuestas.pending(), 0);
    QCOMPARE(e.enviado(3), QStringLiteral("N"));
    // FECHA is saved before the mail is attempted, so it is today's date even when the send fails;
    // the PDF has also been written.
    QCOMPARE(e.fecha(3), QDate::currentDate());
    QVERIFY(QFile::exists(e.pdf()));
    // One attempt recorded on its own: refused by the server or failed, with what the user
    // was shown last.
    const QList<Registro> hechos = registros(e.tdb, 3);
    QCOMPARE(hechos.size(), 1);
    // "R" for the refuse- modes, where the server answered with a 5xx code stored in RESPUESTA;
    // "F" for every other failure.
    QCOMPARE(hechos[0].campos["RESULTADO"].toString(),
             modo.startsWith(QLatin1String("refuse-")) ? QStringLiteral("R") : QStringLiteral("F"));
    // MOTIVO, wrapped back in the error dialog's form, must equal the last window shown.
    QCOMPARE(error(hechos[0].campos["MOTIVO"].toString()), respuestas.seen.last());
    QCOMPARE(hechos[0].campos["EXPEDIENTE"].toString(), kExpediente);
    if (modo.startsWith(QLatin1String("refuse-")))
        QVERIFY2(hechos[0].campos["RESPUESTA"].toString().startsWith(u'5'),
                 qPrintable(hechos[0].campos["RESPUESTA"].toString()));
    // The bulletin as it was to go, when the message was composed before the failure.
    const bool compuesto = !sinContacto && !semilla.join(' ').contains("/no/existe");
    QCOMPARE(hechos[0].campos["PDF_NULO"].toBool(), !compuesto);
    if (compuesto)
        QVERIFY(hechos[0].pdf == bytesDe(e.pdf()));
    if (peer) {
        if (sinContacto)
            QCOMPARE(peer->commands(), QStringList());
        // No row may deliver a message, not even those that got as far as DATA.
        QVERIFY(!peer->hasMessage());
    }
    QCOMPARE(ventanasVivas("TFemailenviar"), 0);
    QCOMPARE(ventanasVivas("TFerror"), 0);
    e.comprobarLista(3);
}

// Sent, but the sent mark cannot be stored: the success message, the post's own report, then
// the error dialog saying so; ENVIADO stays "N".
void TstDocumentos::marcaDeEnviadoFallida() {
    // The database refuses the sent mark of installation 3 (existing rows are not checked).
    EntornoDocumentos e(Correo{QStringLiteral("normal")},
                        {QStringLiteral("alter table INSTALACION add constraint NO_MARCAR "
                                        "check (ENVIADO <> 'S' or ID <> 3)")});
    // The check constraint lets the mail go and only refuses ENVIADO='S' on ID 3.
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    respuestas.push(ModalAnswers::ok());
    // One answer per window: "Si" to confirm, OK on the success box, then "Cerrar" on the error
    // dialog that follows it.
    respuestas.push(ModalAnswers::press(QStringLiteral("Cerrar")));
    e.enviar();
    QCOMPARE(respuestas.seen,
             QStringList({confirmacion(), kVentanaCorreo, exito(),
                          error("El correo se ha enviado, pero la instalación no se ha podido "
                                "marcar como enviada.")}));
    QCOMPARE(e.principal->avisos().size(), 1);
    // The notice carries the database's error, with the constraint's name.
    QVERIFY2(e.principal->avisos()[0].startsWith(QStringLiteral("mensaje:ERROR: ")),
             qPrintable(e.principal->avisos()[0]));
    QVERIFY(e.principal->avisos()[0].contains(QStringLiteral("NO_MARCAR")));
    QVERIFY(peer.hasMessage());
    QCOMPARE(e.enviado(3), QStringLiteral("N"));
    // The mail went: its record is kept though the mark was refused.
    const QList<Registro> hechos = registros(e.tdb, 3);
    QCOMPARE(hechos.size(), 1);
    QCOMPARE(hechos[0].campos["RESULTADO"].toString(), QStringLiteral("E"));
    QVERIFY(hechos[0].pdf == peer.file("part-3.bin"));
    QCOMPARE(ventanasVivas("TFemailenviar"), 0);
    e.comprobarLista(3);
}

void TstDocumentos::configurar(const QByteArray &contenido) {
    const QString ruta = m_xdg.filePath(QStringLiteral("Nirvelo/Trelmavondis.conf"));
    // Removed first, so an empty argument leaves no configuration file at all.
    QFile::remove(ruta);
    if (contenido.isEmpty())
        return;
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(contenido), contenido.size());
    f.close();
    // QSettings re-reads a file only when its size or time stamp changed: one of its own.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // A fixed base time plus m_escrituras seconds: the first write gets base + 1 s, the next base
    // + 2 s. No two writes share a time stamp.
    QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(++m_escrituras),
                          QFileDevice::FileModificationTime));
}

// The new FECHA cannot be saved: the post's own message, then the error dialog saying that
// the send stopped and why; no PDF, no mail.
void TstDocumentos::fechaNoGuardada() {
    // The database refuses today's date on installation 3 (existing rows are not checked).
    EntornoDocumentos e(Correo{QStringLiteral("normal")},
                        {QStringLiteral("alter table INSTALACION add constraint NO_FECHAR "
                                        "check (cast(FECHA as date) <> current_date or "
                                        "ID <> 3)")});
    // The constraint refuses today's date on ID 3 only, so the run stops at saving FECHA.
    QVERIFY(e.listo(3));
    SmtpPeer &peer = *e.correo;
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    respuestas.push(ModalAnswers::press(QStringLiteral("Cerrar")));
    e.enviar();
    // Only the confirmation and the error dialog appear; the mail window never opens.
    QCOMPARE(respuestas.seen.size(), 2);
    QCOMPARE(respuestas.seen[0], confirmacion());
    QVERIFY2(encaja(respuestas.seen[1],
                    error("No se ha podido guardar la fecha de envío; el expediente no se ha "
                          "enviado.\n*NO_FECHAR*")),
             qPrintable(respuestas.seen[1]));
    QCOMPARE(e.principal->avisos().size(), 1);
    QVERIFY2(e.principal->avisos()[0].startsWith(QStringLiteral("mensaje:ERROR: ")) &&
                 e.principal->avisos()[0].contains(QStringLiteral("NO_FECHAR")),
             qPrintable(e.principal->avisos()[0]));
    QCOMPARE(e.fecha(3), QDate(2025, 5, 20));
    QCOMPARE(e.enviado(3), QStringLiteral("N"));
    QCOMPARE(e.impresosEscritos(), QStringList());
    // The peer received nothing, and no PDF was archived.
    QCOMPARE(peer.commands(), QStringList());
    QCOMPARE(ventanasVivas("TFerror"), 0);
    e.comprobarLista(3);
}

void TstDocumentos::demasiadoGrande_data() {
    QTest::addColumn<QString>("modo");       // of the SMTP peer
    QTest::addColumn<QByteArray>("ajustes"); // the configuration's mail settings
    QTest::addColumn<qint64>("tamano");      // of the photo of the front (sparse)
    QTest::addColumn<QString>("mensaje");    // in the error dialog

    // (4 << 30) + 1 is 4294967297 bytes, shown as "4,0 GB" since 4294967297 / 2^30 ≈ 4.0.
    QTest::newRow("4 GiB y un byte, más que el SIZE del servidor")
        << "normal" << QByteArray() << (qint64(4) << 30) + 1
        << "El mensaje es demasiado grande y no se ha enviado: ocupa al menos 5,5 GB una vez "
           "codificado, y el servidor de correo admite como máximo 32,0 MB.\n"
           "Archivos adjuntos, 4,0 GB en total:\n- memoria_técnica.pdf (175,8 kB)\n"
           "- fotografía_fachada.jpg (4,0 GB)\n- Exp2500148719.pdf (*)\n"
           "Quite o reduzca alguno, o envíelos por otro medio.";
    // 3000000 bytes read "2,9 MB" (3000000 / 1048576 ≈ 2.86). The limit comes from LimiteCorreoMB
    // because the peer announces no SIZE.
    QTest::newRow("servidor sin SIZE, LimiteCorreoMB de la configuración")
        << "no-size" << QByteArray("LimiteCorreoMB=2\n") << qint64(3'000'000)
        << "El mensaje es demasiado grande y no se ha enviado: ocupa al menos 4,* MB una vez "
           "codificado, y el límite para un servidor que no anuncia el suyo es de 2,0 MB "
           "(LimiteCorreoMB en la configuración).\n"
           "Archivos adjuntos, 3,*MB en total:\n- memoria_técnica.pdf (175,8 kB)\n"
           "- fotografía_fachada.jpg (2,9 MB)\n- Exp2500148719.pdf (*)\n"
           "Quite o reduzca alguno, o envíelos por otro medio.";
}

// A message the server would refuse for its size is refused after EHLO, before anything is
// uploaded: the error dialog names the files and their total; nothing is marked sent.
void TstDocumentos::demasiadoGrande() {
    QFETCH(QString, modo);
    QFETCH(QByteArray, ajustes);
    QFETCH(qint64, tamano);
    QFETCH(QString, mensaje);
    // The settings go under "[General]"; an empty row removes the file. The guard below removes it
    // again on exit.
    configurar(ajustes.isEmpty() ? QByteArray() : "[General]\n" + ajustes);
    const auto sinAjustes = qScopeGuard([this] { configurar({}); });
    EntornoDocumentos e(Correo{modo});
    SmtpPeer &peer = *e.correo;
    QVERIFY(peer.started());
    {
        QFile foto(e.fachada);
        QVERIFY(foto.open(QIODevice::ReadWrite));
        // resize makes the file sparse, so a 4 GiB attachment takes no disk space.
        QVERIFY(foto.resize(tamano)); // sparse: no disk
    }
    QVERIFY(e.situar(3));
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    respuestas.push(ModalAnswers::press(QStringLiteral("Cerrar")));
    e.enviar();
    QCOMPARE(respuestas.seen.size(), 3);
    QCOMPARE(respuestas.seen[1], kVentanaCorreo);
    QVERIFY2(encaja(respuestas.seen[2], error(mensaje)), qPrintable(respuestas.seen[2]));
    // The refusal comes after EHLO and before RSET: the session closes at once.
    QCOMPARE(ordenes(peer), QStringList({"EHLO", "QUIT"}));
    QVERIFY(!peer.hasMessage());
    QCOMPARE(e.enviado(3), QStringLiteral("N"));
    QCOMPARE(ventanasVivas("TFemailenviar"), 0);
    e.comprobarLista(3);
}

void TstDocumentos::ajustesDeCorreo_data() {
    QTest::addColumn<QString>("modo");        // of the SMTP peer
    QTest::addColumn<QByteArray>("ajustes");  // %1: the test authority's certificate
    QTest::addColumn<QStringList>("vistos");  // after the confirmation and the mail window
    QTest::addColumn<QStringList>("ordenes"); // received by the peer

    const QString noConecta =
        QStringLiteral("No se ha podido conectar con el servidor de correo: ");
    // After STARTTLS the client greets again; the rest of the exchange is the plain one.
    const QStringList cifrado = {"EHLO",
                                 "STARTTLS",
                                 "EHLO",
                                 "RSET",
                                 "MAIL FROM:<" + kCorreoInstalador + ">",
                                 "RCPT TO:<" + kCorreoGestor + ">",
                                 "DATA",
                                 "QUIT"};
    // %1 becomes the test authority's certificate, which signed the peer's.
    QTest::newRow("autoridad de la oficina en CertificadoCorreo")
        << "tls" << QByteArray("CertificadoCorreo=%1\n") << QStringList{exito()} << cifrado;
    // Without the setting, the handshake fails after STARTTLS. The user sees a box, then an error
    // naming the issuer and what to configure.
    QTest::newRow("sin CertificadoCorreo")
        << "tls" << QByteArray()
        << QStringList{caja(noConecta + "%1"),
                       error(kSinConexion + "\nNo se puede confiar en el certificado del servidor "
                                            "de correo 127.0.0.1: no lo firma ninguna autoridad "
                                            "de certificación de confianza para este equipo "
                                            "(emisor: «Autoridad de pruebas Trelmavondis»).\n"
                                            "Qué hacer:\n- instale el certificado de la "
                                            "autoridad que firmó el del servidor*indique su ruta "
                                            "en el valor CertificadoCorreo de la configuración.")}
        << QStringList{"EHLO", "STARTTLS"};
    // An unreadable certificate path fails before any connection: the peer receives no command.
    QTest::newRow("CertificadoCorreo que no existe")
        << "tls" << QByteArray("CertificadoCorreo=/no/existe/autoridad.pem\n")
        << QStringList{caja(noConecta + "%1"),
                       error(kSinConexion + "\nNo se puede leer el certificado de la "
                                            "configuración (CertificadoCorreo) "
                                            "/no/existe/autoridad.pem: *")}
        << QStringList();
    // A value that is not a whole number is refused before connecting.
    QTest::newRow("LimiteCorreoMB que no es un número")
        << "normal" << QByteArray("LimiteCorreoMB=25MB\n")
        << QStringList{error("El valor LimiteCorreoMB de la configuración no es válido: «25MB» "
                             "(debe ser un número entero de megabytes, por ejemplo 25)")}
        << QStringList();
}

// The configuration's mail settings as the mail window meets them, read at the send.
void TstDocumentos::ajustesDeCorreo() {
    QFETCH(QString, modo);
    QFETCH(QByteArray, ajustes);
    QFETCH(QStringList, vistos);
    QFETCH(QStringList, ordenes);
    // %1 in the settings becomes the path of the authority's certificate before the file is
    // written.
    configurar(ajustes.isEmpty()
                   ? QByteArray()
                   : "[General]\n" + QString::fromUtf8(ajustes)
                                         .replace(QStringLiteral("%1"), m_autoridad->certificate())
                                         .toUtf8());
    const auto sinAjustes = qScopeGuard([this] { configurar({}); });
    EntornoDocumentos e(Correo{modo, m_certificado.certificate, m_certificado.key});
    SmtpPeer &peer = *e.correo;
    QVERIFY(peer.started());
    for (QString &v : vistos)
        v.replace(QStringLiteral("%1"), peer.host());
    QVERIFY(e.situar(3));
    ModalAnswers &respuestas = e.respuestas;
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    for (const QString &v : vistos)
        respuestas.push(
            ModalAnswers::press(v.startsWith(QLatin1String("TFerror")) ? "Cerrar" : ""));
    e.enviar();

    QCOMPARE(respuestas.seen.size(), vistos.size() + 2);
    QCOMPARE(respuestas.seen[1], kVentanaCorreo);
    for (int i = 0; i < vistos.size(); ++i)
        QVERIFY2(encaja(respuestas.seen[i + 2], vistos[i]), qPrintable(respuestas.seen[i + 2]));
    QCOMPARE(::ordenes(peer), ordenes);
    // Only a first window equal to the success box counts as sent. The message, ENVIADO and the
    // peer must all agree with it.
    const bool enviado = vistos.first() == exito();
    QCOMPARE(peer.hasMessage(), enviado);
    QCOMPARE(e.enviado(3), enviado ? QStringLiteral("S") : QStringLiteral("N"));
    QCOMPARE(ventanasVivas("TFemailenviar"), 0);
    e.comprobarLista(3);
}

// Creates the application the windows need and runs every slot of TstDocumentos.
QTEST_MAIN(TstDocumentos)
#include "tst_documentos.moc"
