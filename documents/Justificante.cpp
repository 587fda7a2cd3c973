/*
 * Prints the receipt of one recorded mail send through a report engine. The constructor sets up
 * two record sets on the data module's transaction and registers them as the report's data
 * connections. The first holds the send's row, with its installation's applicant and location
 * names looked up by left joins. The second holds the send's attachments in message order.
 * QenvioCalcFields fills four calculated fields for each row of the first. imprimir takes a send
 * id: it reopens the report project, binds the id to both queries, sets the output choices and the
 * proposed PDF name, then runs the report, closing both queries however it ends.
 */
#include "documents/Justificante.h"

#include "data/Envio.h"
#include "data/UDatos.h"
#include "documents/Guardado.h"
#include "documents/HojaExpediente.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

using db::FieldType;

namespace {

// One-letter aliases for the two commonest field types, so the long addField lists stay short.
constexpr FieldType I = FieldType::Integer;
constexpr FieldType T = FieldType::String;

// "name <address>", or the one of the two there is.
QString conNombre(const QString &nombre, const QString &correo) {
    if (nombre.isEmpty())
        return correo;
    if (correo.isEmpty())
        return nombre;
    return nombre + QStringLiteral(" <") + correo + u'>';
}

} // namespace

// The main window is the QObject parent, so the receipt object lives and dies with it.
Justificante::Justificante(TDatos &datos, QWidget *principal)
    : QObject(principal), Qenvio(datos.IBTrans(), QStringLiteral("Qenvio")),
      Qenvioadjuntos(datos.IBTrans(), QStringLiteral("Qenvioadjuntos")), m_datos(datos) {
    setObjectName(QLatin1String(Instancia));
    // The project must know its output engine before the titles and destinations set on that
    // engine take part in a run.
    RVP.setEngine(&RvSystem1);
    // Starts from the listing titles and overrides only the preview and print-job captions.
    report::Titles titulos = report::Titles::listing();
    titulos.preview = QStringLiteral("Justificante de envío");
    titulos.printJob = QStringLiteral("Justificante de envío");
    RvSystem1.setTitles(titulos);

    // The installation's applicant and location as they stand; the rest as the send kept it.
    Qenvio.selectSql = {
        QStringLiteral(
            "select E.ID, E.INSTALACION, E.EXPEDIENTE, E.MOMENTO, E.USUARIO, E.PUESTO, "
            "E.REMITENTE_NOMBRE, E.REMITENTE_CORREO, E.DESTINATARIO_NOMBRE, "
            "E.DESTINATARIO_CORREO, E.ASUNTO, E.MESSAGE_ID, E.SERVIDOR, E.RESPUESTA, "
            "E.RESULTADO, E.MOTIVO, E.PDF_SHA256, I.SOLICITANTE_NOMBRE, I.SOLICITANATE_NIF, "
            "I.LOCALIZA_CODIGO_PROVINCIA, M.NOMBRE_ENTIDAD_POBLACION as NMUNICIPIO, "
            "P.NOMBRE_ENTIDAD_POBLACION as NENTIDADPOBLACION, I.LOCALIZA_CALLE, "
            "I.LOCALIZA_PORTAL, B.DESCRIPCION as NTIPOBIS, I.LOCALIZA_BIS, I.LOCALIZA_ESCALERA, "
            "I.LOCALIZA_PISO, I.LOCALIZA_PUERTA, I.LOCALIZA_CODIGO_POSTAL"),
        QStringLiteral("from INSTALACION_ENVIOS E left join INSTALACION I on I.ID = "
                       "E.INSTALACION"),
        QStringLiteral("left join VORTAN_ENTIDAD_POBLACION M on M.CODIGO_PROVINCIA = "
                       "I.LOCALIZA_CODIGO_PROVINCIA and M.CODIGO_ENTIDAD_POBLACION = "
                       "I.LOCALIZA_CODIGO_MUNICIPIO"),
        QStringLiteral("left join VORTAN_ENTIDAD_POBLACION P on P.CODIGO_PROVINCIA = "
                       "I.LOCALIZA_CODIGO_PROVINCIA and P.CODIGO_ENTIDAD_POBLACION = "
                       "I.LOCALIZA_COD_ENTIDAD_POBLAC"),
        QStringLiteral("left join TIPO_BIS B on B.ID = I.LOCALIZA_TIPOBIS"),
        QStringLiteral("where E.ID = :ENVIO")};
    // Each field is looked up by name, both by the report and by QenvioCalcFields, so a name here
    // must match a column or alias of the select above.
    Qenvio.addField(QStringLiteral("ID"), I);
    Qenvio.addField(QStringLiteral("INSTALACION"), I);
    Qenvio.addField(QStringLiteral("EXPEDIENTE"), T, 20);
    Qenvio.addField(QStringLiteral("MOMENTO"), FieldType::DateTime).displayFormat =
        QStringLiteral("dd/mm/yyyy hh:nn:ss");
    Qenvio.addField(QStringLiteral("USUARIO"), T, 63);
    for (const char *campo :
         {"PUESTO", "REMITENTE_NOMBRE", "REMITENTE_CORREO", "DESTINATARIO_NOMBRE",
          "DESTINATARIO_CORREO", "ASUNTO", "MESSAGE_ID", "SERVIDOR"})
        Qenvio.addField(QLatin1String(campo), T, 250);
    Qenvio.addField(QStringLiteral("RESPUESTA"), T, 1000);
    Qenvio.addField(QStringLiteral("RESULTADO"), FieldType::FixedChar, 1);
    Qenvio.addField(QStringLiteral("MOTIVO"), T, 4000);
    Qenvio.addField(QStringLiteral("PDF_SHA256"), FieldType::FixedChar, 64);
    Qenvio.addField(QStringLiteral("SOLICITANTE_NOMBRE"), T, 250);
    Qenvio.addField(QStringLiteral("SOLICITANATE_NIF"), T, 25);
    Qenvio.addField(QStringLiteral("LOCALIZA_CODIGO_PROVINCIA"), T, 25);
    Qenvio.addField(QStringLiteral("Nmunicipio"), T, 250);
    Qenvio.addField(QStringLiteral("Nentidadpoblacion"), T, 250);
    Qenvio.addField(QStringLiteral("LOCALIZA_CALLE"), T, 250);
    Qenvio.addField(QStringLiteral("LOCALIZA_PORTAL"), T, 25);
    Qenvio.addField(QStringLiteral("Ntipobis"), T, 250);
    for (const char *campo : {"LOCALIZA_BIS", "LOCALIZA_ESCALERA", "LOCALIZA_PISO",
                              "LOCALIZA_PUERTA", "LOCALIZA_CODIGO_POSTAL"})
        Qenvio.addField(QLatin1String(campo), T, 25);
    // Calculated fields have no column in the query; onCalcFields fills them for each row as it is
    // read.
    Qenvio.addCalculatedField(QStringLiteral("Remitente"), T, 500);
    Qenvio.addCalculatedField(QStringLiteral("Destinatario"), T, 500);
    Qenvio.addCalculatedField(QStringLiteral("Nresultado"), T, 50);
    Qenvio.addCalculatedField(QStringLiteral("Localizacion"), T, 500);
    Qenvio.onCalcFields = [this](db::RecordSet &q) { QenvioCalcFields(q); };

    // Uses the same :ENVIO parameter as Qenvio, and ORDEN keeps the attachments in the order they
    // went in the message.
    Qenvioadjuntos.selectSql = {
        QStringLiteral("select ORDEN, NOMBRE, BYTES, SHA256 from INSTALACION_ENVIOS_ADJUNTOS"),
        QStringLiteral("where ENVIO = :ENVIO"), QStringLiteral("order by ORDEN")};
    Qenvioadjuntos.addField(QStringLiteral("ORDEN"), I);
    Qenvioadjuntos.addField(QStringLiteral("NOMBRE"), T, 250);
    Qenvioadjuntos.addField(QStringLiteral("BYTES"), I);
    Qenvioadjuntos.addField(QStringLiteral("SHA256"), FieldType::FixedChar, 64);

    // These connection names are the ones the report project's data views refer to.
    RVP.addConnection(QStringLiteral("RVDenvio"), Qenvio);
    RVP.addConnection(QStringLiteral("RVDenvioadjuntos"), Qenvioadjuntos);
}

Justificante::~Justificante() = default;

Justificante &Justificante::guardado(TDatos &datos, QWidget *principal) {
    return guardadoPara<Justificante>(datos, principal);
}

// Path separators and ':' in the expedient become '-', so it cannot form a subfolder or a drive
// prefix. For example " AB/15:3 " with send 7 gives "JustificanteAB-15-3-7.pdf".
QString Justificante::rutaImpresion(const QString &expediente, int envio) {
    QString nombre = expediente.trimmed();
    for (QChar &c : nombre)
        if (c == u'/' || c == u'\\' || c == u':')
            c = u'-';
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder or the path is
    // not a directory.
    const bool hay = !documentos.isEmpty() && QFileInfo(documentos).isDir();
    return QDir(hay ? documentos : QDir::homePath())
        .filePath(QStringLiteral("Justificante") + nombre + u'-' + QString::number(envio) +
                  QStringLiteral(".pdf"));
}

void Justificante::QenvioCalcFields(db::RecordSet &q) {
    // Reads a field as text; the lambda keeps the repeated lookups short.
    const auto texto = [&q](const char *campo) { return q[QLatin1String(campo)].asString(); };
    q[QStringLiteral("Remitente")].setValue(
        conNombre(texto("REMITENTE_NOMBRE"), texto("REMITENTE_CORREO")));
    q[QStringLiteral("Destinatario")].setValue(
        conNombre(texto("DESTINATARIO_NOMBRE"), texto("DESTINATARIO_CORREO")));
    // Envio::texto turns the stored RESULTADO code into readable text for the report.
    q[QStringLiteral("Nresultado")].setValue(Envio::texto(texto("RESULTADO")));
    // A deleted installation leaves its sends: no location to tell then.
    if (q[QStringLiteral("SOLICITANTE_NOMBRE")].isNull() &&
        q[QStringLiteral("LOCALIZA_CALLE")].isNull() &&
        q[QStringLiteral("LOCALIZA_CODIGO_PROVINCIA")].isNull()) {
        // Cleared explicitly, so the row shows an empty location.
        q[QStringLiteral("Localizacion")].clear();
        return;
    }
    // Filled with the looked-up municipality, population and bis-type names rather than their
    // codes; localizacion composes them into one line.
    HojaExpediente h;
    h.provincia = texto("LOCALIZA_CODIGO_PROVINCIA");
    h.municipio = texto("Nmunicipio");
    h.entidad = texto("Nentidadpoblacion");
    h.calle = texto("LOCALIZA_CALLE");
    h.portal = texto("LOCALIZA_PORTAL");
    h.tipoBis = texto("Ntipobis");
    h.bis = texto("LOCALIZA_BIS");
    h.escalera = texto("LOCALIZA_ESCALERA");
    h.piso = texto("LOCALIZA_PISO");
    h.puerta = texto("LOCALIZA_PUERTA");
    h.codigoPostal = texto("LOCALIZA_CODIGO_POSTAL");
    q[QStringLiteral("Localizacion")].setValue(h.localizacion());
}

void Justificante::imprimir(const QString &directorio, int envio) {
    // Closed and reopened on every call, so the project file follows the directorio passed this
    // time.
    RVP.close();
    RVP.setProjectFile(report::projectPath(directorio, QLatin1String(Proyecto)));
    RVP.open();
    // The named report must exist in the project; otherwise a Refusal of kind Report is raised
    // before any query is opened.
    if (!RVP.selectReport(QString::fromUtf8(Informe)))
        throw db::Refusal(QStringLiteral("No se ha podido localizar el informe"),
                          db::Refusal::Kind::Report);
    // Read afresh for each receipt, and let go afterwards: a send is never edited.
    const auto cerrar = qScopeGuard([this] {
        Qenvioadjuntos.close();
        Qenvio.close();
    });
    // Closing first makes open run the query again with the new parameter instead of keeping the
    // previous send's row.
    Qenvio.close();
    Qenvio.setParam(QStringLiteral("ENVIO"), envio);
    Qenvio.open();
    // An id with no row stops here; the scope guard still closes the queries.
    if (Qenvio.isEmpty())
        throw db::Refusal(QStringLiteral("Ese envío no consta en la base de datos."));
    Qenvioadjuntos.close();
    Qenvioadjuntos.setParam(QStringLiteral("ENVIO"), envio);
    Qenvioadjuntos.open();
    // Preview is the default, but with setup allowed the user picks the destination in the
    // engine's dialog.
    RvSystem1.setDefaultDestination(report::Destination::Preview);
    RvSystem1.setSetupAllowed(true);
    RvSystem1.setRenderer(&RvRenderPDF1);
    // The file name needs the expedient of the row just read, so this step must come after
    // Qenvio.open.
    RvSystem1.setOutputFileName(
        rutaImpresion(Qenvio[QStringLiteral("EXPEDIENTE")].asString(), envio));
    RVP.execute();
}
