// The record of every send: one row of INSTALACION_ENVIOS per attempt, with its attachments.

#include "data/Envio.h"
#include "data/UDatos.h"

#include "db/Statement.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace {

// Prefixed to the database's own message, on a line of its own, each time the mail has left but
// its record or the sent mark could not be saved.
const QString kNoRegistrado = QStringLiteral(
    "El correo se ha enviado, pero no se ha podido guardar en la base de datos el registro "
    "del envío ni la marca de enviada.");

// Absent text is stored as NULL rather than as an empty string. A null QString is empty too, so it
// also becomes NULL.
QVariant textoONulo(const QString &s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The row and its attachments, in `transaction`, not committed.
void insertar(db::Transaction &transaction, const Envio &e) {
    // The ID is taken before the insert so that each attachment row below can carry it in ENVIO.
    const qint64 id = db::generatorValue(transaction, QStringLiteral("INSTALACION_ENVIOS"));
    db::Statement st(transaction);
    // MOMENTO and USUARIO come from the server (CURRENT_TIMESTAMP, CURRENT_USER), not from this
    // desk. PUESTO is this desk's host name.
    st.prepare(QStringLiteral(
        "insert into INSTALACION_ENVIOS (ID, INSTALACION, EXPEDIENTE, MOMENTO, USUARIO, PUESTO, "
        "REMITENTE_NOMBRE, REMITENTE_CORREO, DESTINATARIO_NOMBRE, DESTINATARIO_CORREO, ASUNTO, "
        "MESSAGE_ID, SERVIDOR, RESPUESTA, RESULTADO, MOTIVO, PDF, PDF_SHA256) values (:ID, "
        ":INSTALACION, :EXPEDIENTE, CURRENT_TIMESTAMP, CURRENT_USER, :PUESTO, :REMITENTE_NOMBRE, "
        ":REMITENTE_CORREO, :DESTINATARIO_NOMBRE, :DESTINATARIO_CORREO, :ASUNTO, :MESSAGE_ID, "
        ":SERVIDOR, :RESPUESTA, :RESULTADO, :MOTIVO, :PDF, :PDF_SHA256)"));
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("INSTALACION"), e.instalacion);
    st.setParam(QStringLiteral("EXPEDIENTE"), textoONulo(e.expediente));
    st.setParam(QStringLiteral("PUESTO"), textoONulo(QSysInfo::machineHostName()));
    st.setParam(QStringLiteral("REMITENTE_NOMBRE"), textoONulo(e.remitenteNombre));
    st.setParam(QStringLiteral("REMITENTE_CORREO"), textoONulo(e.remitenteCorreo));
    st.setParam(QStringLiteral("DESTINATARIO_NOMBRE"), textoONulo(e.destinatarioNombre));
    st.setParam(QStringLiteral("DESTINATARIO_CORREO"), textoONulo(e.destinatarioCorreo));
    st.setParam(QStringLiteral("ASUNTO"), textoONulo(e.asunto));
    st.setParam(QStringLiteral("MESSAGE_ID"), textoONulo(QString::fromLatin1(e.messageId)));
    st.setParam(QStringLiteral("SERVIDOR"), textoONulo(e.servidor));
    // Only the first 1000 characters of the server's reply are kept; a 1500-character reply stores
    // characters 0 to 999. MOTIVO is cut the same way at 4000.
    st.setParam(QStringLiteral("RESPUESTA"), textoONulo(e.respuesta.left(1000)));
    st.setParam(QStringLiteral("RESULTADO"), Envio::letra(e.resultado));
    st.setParam(QStringLiteral("MOTIVO"), textoONulo(e.motivo.left(4000)));
    // A null PDF stores NULL in both PDF and PDF_SHA256, and PdfEnviado reads no bytes back for
    // it. An empty but non-null array is stored, together with the hash of no bytes.
    st.setParam(QStringLiteral("PDF"), e.pdf.isNull() ? QVariant() : QVariant(e.pdf));
    st.setParam(QStringLiteral("PDF_SHA256"),
                e.pdf.isNull() ? QVariant()
                               : QVariant(QString::fromLatin1(
                                     QCryptographicHash::hash(e.pdf, QCryptographicHash::Sha256)
                                         .toHex())));
    st.execute();

    // One statement, prepared once and rebound for each attachment. ORDEN counts from 1 in the
    // list's order. With no attachments nothing is inserted.
    db::Statement adj(transaction);
    adj.prepare(QStringLiteral("insert into INSTALACION_ENVIOS_ADJUNTOS (ENVIO, ORDEN, NOMBRE, "
                               "BYTES, SHA256) values (:ENVIO, :ORDEN, :NOMBRE, :BYTES, :SHA256)"));
    for (int i = 0; i < e.adjuntos.size(); ++i) {
        const Envio::Adjunto &a = e.adjuntos[i];
        adj.setParam(QStringLiteral("ENVIO"), id);
        adj.setParam(QStringLiteral("ORDEN"), i + 1);
        adj.setParam(QStringLiteral("NOMBRE"), a.nombre.left(250));
        adj.setParam(QStringLiteral("BYTES"), a.bytes);
        adj.setParam(QStringLiteral("SHA256"),
                     a.sha256.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(a.sha256)));
        adj.execute();
    }
}

} // namespace

// The one-letter code stored in RESULTADO: Enviado "E", Rechazado "R". Fallido, or any value the
// switch does not name, gives "F".
QString Envio::letra(Resultado r) {
    switch (r) {
    case Resultado::Enviado:
        return QStringLiteral("E");
    case Resultado::Rechazado:
        return QStringLiteral("R");
    case Resultado::Fallido:
        break;
    }
    return QStringLiteral("F");
}

// The reverse of letra, for display. Any code but "E" or "R", an empty one included, reads as
// "Fallido".
QString Envio::texto(const QString &letra) {
    if (letra == QLatin1String("E"))
        return QStringLiteral("Enviado");
    if (letra == QLatin1String("R"))
        return QStringLiteral("Rechazado por el servidor");
    return QStringLiteral("Fallido");
}

// A second transaction on the same connection, so committing this row never commits the edits
// still pending in IBTrans.
void TDatos::RegistrarIntento(const Envio &envio) {
    // A transaction of its own: nothing else of the program's goes with it.
    db::Transaction t(m_IBDB);
    // Set before start, which is when it takes effect.
    t.isolation = db::Transaction::Isolation::ReadCommitted;
    t.start();
    try {
        insertar(t, envio);
        t.commit();
    } catch (...) {
        // The rollback is tried only while the transaction is still active. Its own failure is
        // swallowed so that the exception rethrown is the insert's or the commit's.
        if (t.active()) {
            try {
                t.rollback();
            } catch (const db::DatabaseError &) {
                // The original failure is the one to report.
            }
        }
        throw;
    }
}

// Order matters: the row is inserted into IBTrans uncommitted, and MarcarEnviado's post commits it
// with the mark. Each database failure turns into Refusal with kNoRegistrado; a refused mark
// commits the row alone.
void TDatos::RegistrarEnvioYMarcar(const Envio &envio) {
    try {
        insertar(m_IBTrans, envio);
    } catch (const db::DatabaseError &e) {
        throw db::Refusal(kNoRegistrado + u'\n' + e.message());
    }
    // The row goes with the sent mark: MarcarEnviado's post commits both at once.
    try {
        MarcarEnviado(true);
    } catch (const db::Abort &) {
        // The mark was refused (its message shown); the record of the send is kept all the
        // same, and the caller says that the installation is not marked.
        try {
            // The row is still uncommitted in IBTrans: it is committed here on its own before the
            // Abort goes on.
            m_IBTrans.commitRetaining();
        } catch (const db::DatabaseError &e) {
            throw db::Refusal(kNoRegistrado + u'\n' + e.message());
        }
        throw;
    } catch (const db::DatabaseError &e) {
        throw db::Refusal(kNoRegistrado + u'\n' + e.message());
    }
}

// Ties on MOMENTO put the higher ID first. The iif answers 1 or 0 for whether a PDF was kept,
// without reading the blob for the list.
QList<EnvioVisto> TDatos::Envios(int instalacion) {
    db::Statement st(m_IBTrans);
    st.prepare(QStringLiteral(
        "select ID, EXPEDIENTE, MOMENTO, DESTINATARIO_NOMBRE, DESTINATARIO_CORREO, RESULTADO, "
        "MOTIVO, iif(PDF is null, 0, 1) from INSTALACION_ENVIOS where INSTALACION = :INSTALACION "
        "order by MOMENTO desc, ID desc"));
    st.setParam(QStringLiteral("INSTALACION"), instalacion);
    st.openCursor();
    QList<EnvioVisto> out;
    while (st.fetch()) {
        EnvioVisto e;
        e.id = st.value(0).toInt();
        e.expediente = st.value(1).toString();
        e.momento = st.value(2).toDateTime();
        const QString nombre = st.value(3).toString();
        const QString correo = st.value(4).toString();
        // With a name, "N <C>"; without one, just the address C.
        e.destinatario = nombre.isEmpty() ? correo : nombre + QStringLiteral(" <") + correo + u'>';
        e.resultado = st.value(5).toString();
        e.motivo = st.value(6).toString();
        e.conPdf = st.value(7).toInt() != 0;
        out << e;
    }
    return out;
}

QByteArray TDatos::PdfEnviado(int envio) {
    db::Statement st(m_IBTrans);
    st.prepare(QStringLiteral("select PDF from INSTALACION_ENVIOS where ID = :ID"));
    st.setParam(QStringLiteral("ID"), envio);
    st.execute();
    return st.blob(0);
}

// "first 1" over the newest-first order yields the newest row with RESULTADO 'E'. No such row
// gives 0.
int TDatos::UltimoEnvioAceptado(int instalacion) {
    db::Statement st(m_IBTrans);
    st.prepare(QStringLiteral("select first 1 ID from INSTALACION_ENVIOS where INSTALACION = "
                              ":INSTALACION and RESULTADO = 'E' order by MOMENTO desc, ID desc"));
    st.setParam(QStringLiteral("INSTALACION"), instalacion);
    st.openCursor();
    return st.fetch() ? st.value(0).toInt() : 0;
}
