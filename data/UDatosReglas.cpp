// The rules on the data module's data: the check digit, the sent lock, the defaults of a new
// record, the lists that follow the location, the cabinets' numbering and the installer.

#include "data/UDatos.h"

using db::Field;
using db::FieldType;
using db::RecordSet;

namespace {

// The one message shared by the installation's edit lock, the cabinet insert check and the
// attachment edit check.
const QString kEnviadaBloqueada =
    QStringLiteral("No es posible modificar los registros de una instalacion enviada");

// The unique constraint on INSTALACION.EXPEDIENTE, as the schema names it.
constexpr const char *kExpedienteUnico = "INTEG_39";

// Upper case for the letters a to z only; accented letters and ñ stay as typed.
QString letrasAZEnMayusculas(const QString &texto) {
    QString out = texto;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

// Exactly ten ASCII digits. The first nine, weighted 2,9,8,7,6,5,4,3,2, are summed, and the sum
// modulo 11 must equal the tenth digit. For "1000000002": 1×2 = 2, remainder 2, tenth digit 2, so
// it is valid.
bool TDatos::ExpedienteValido(const QString &e) {
    if (e.size() != 10)
        return false;
    for (QChar c : e)
        if (c < u'0' || c > u'9')
            return false;
    static constexpr int kPesos[9] = {2, 9, 8, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (int i = 0; i < 9; ++i)
        suma += kPesos[i] * (e[i].unicode() - u'0');
    const int r = suma % 11;
    const int d10 = e[9].unicode() - u'0';
    // A remainder of 10 cannot be one digit and is written as 0. For "5000000000": 5×2 = 10,
    // remainder 10, tenth digit 0, so it is valid. A remainder of 0 also takes 0.
    return r == d10 || (r == 10 && d10 == 0);
}

// Opening the installation list opens the cabinets, branches and attachments with it.
void TDatos::DSinstalacionAfterOpen(RecordSet &) {
    m_DSarmarios.open();
    m_DSderivaciones.open();
    m_DSadjuntos.open();
}

// Read before the insert leaves the current record; an empty set gives 0. DSinstalacionNewRecord
// uses it as a default.
void TDatos::InstaladorAnteriorBeforeInsert(RecordSet &r) {
    m_InstaladorAnterior = r.isEmpty() ? 0 : r["INSTALADOR"].asInteger();
}

// The installer comes first from a sole installer, else from the previous record's if above 0,
// else it stays unset. With two installers and a previous installer of 7, the new record gets 7.
// FECHA is today at midnight. GESTOR is set only when there is exactly one manager.
void TDatos::DSinstalacionNewRecord(RecordSet &r) {
    if (m_DSinstalador.recordCount() == 1)
        r["INSTALADOR"].setValue(m_DSinstalador["ID"].value());
    else if (m_InstaladorAnterior > 0)
        r["INSTALADOR"].setValue(m_InstaladorAnterior);
    r["FECHA"].setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    r["ENVIADO"].setValue(QStringLiteral("N"));
    r["LINEAGENERAL_NORDEN"].setValue(QStringLiteral("1"));
    r["LINEAGENERAL_MATERIAL"].setValue(QStringLiteral("Cobre"));
    if (m_DSgestores.recordCount() == 1)
        r["GESTOR"].setValue(m_DSgestores["ID"].value());
}

void TDatos::DSinstalacionAfterInsert(RecordSet &) {
    if (m_vista)
        m_vista->enfocarExpediente();
}

// The lock reads ENVIADO "S" of the current row and raises before the edit begins. Only
// MarcarEnviado, through PermitirEdicionEnviada, gets past it.
void TDatos::DSinstalacionBeforeEdit(RecordSet &) {
    if (PermitirEdicionEnviada)
        return;
    if (m_DSinstalacion["ENVIADO"].asString() == QLatin1String("S"))
        throw db::DatabaseError(kEnviadaBloqueada);
}

// The only place an empty number is stopped, since the EXPEDIENTE validation lets NULL through.
void TDatos::DSinstalacionBeforePost(RecordSet &r) {
    if (r["EXPEDIENTE"].isNull())
        throw db::DatabaseError(QStringLiteral("El Expediente debe tener un valor"));
}

// Picks the message to show. A duplicate on the expedient's unique constraint gets its own
// sentence. An engine lock timeout or change by another desk (codes present) asks to save again.
// The record-set layer's own other-desk refusals (no codes) show as they are. Anything else is
// prefixed "ERROR: ", so an engine delete by another desk reads "ERROR: " plus its message.
void TDatos::DSinstalacionPostError(RecordSet &, const db::DatabaseError &e) {
    using Kind = db::Refusal::Kind;
    // The record-set layer's refusals over another desk's work are whole sentences of their
    // own; the engine's, its words below the program's.
    const bool propia = e.codes().isEmpty();
    const bool otroPuesto = e.kind() == Kind::ChangedByOtherDesk ||
                            e.kind() == Kind::DeletedByOtherDesk || e.kind() == Kind::LockTimeout;
    const bool bloqueada =
        !propia && (e.kind() == Kind::LockTimeout || e.kind() == Kind::ChangedByOtherDesk);
    const QString texto =
        e.kind() == Kind::DuplicateKey && e.constraint() == QLatin1String(kExpedienteUnico)
            ? QStringLiteral("ERROR: El número de expediente está duplicado")
        : bloqueada ? QStringLiteral("Otro puesto está modificando esta instalación: guarde de "
                                     "nuevo dentro de unos segundos o cancele los cambios.")
        : propia && otroPuesto ? e.message()
                               : QStringLiteral("ERROR: ") + e.message();
    if (m_vista)
        m_vista->mensaje(texto);
    // Raised after the message is shown, so callers such as the bulletin send stop without showing
    // it again, with the reason kept.
    throw db::Abort(e.message());
}

// Each successful installation post commits everything IBTrans holds, such as a send's row written
// just before.
void TDatos::DSinstalacionAfterPost(RecordSet &) {
    m_IBTrans.commitRetaining();
}

// The sets are closed before setting parameters, so the new values are used when they open again.
// The municipality's first three characters followed by '%' go in codpobla: "12345" gives "123%".
void TDatos::reabrirListasDeLocalizacion(const QString &provincia, const QString &municipio) {
    m_Qmunicipios.close();
    m_Qmunicipios.setParam(QStringLiteral("codigo_provincia"), provincia);
    m_Qmunicipios.open();
    m_Qentidadespoblacion.close();
    m_Qentidadespoblacion.setParam(QStringLiteral("codigo_provincia"), provincia);
    m_Qentidadespoblacion.setParam(QStringLiteral("codpobla"), municipio.left(3) + u'%');
    m_Qentidadespoblacion.open();
}

// On each move the sent indicator follows the new row, and the location lists are read again for
// its province and municipality.
void TDatos::DSinstalacionAfterScroll(RecordSet &r) {
    if (m_vista)
        m_vista->mostrarEnviado(r["ENVIADO"].asString() == QLatin1String("S"));
    reabrirListasDeLocalizacion(r["LOCALIZA_CODIGO_PROVINCIA"].asString(),
                                r["LOCALIZA_CODIGO_MUNICIPIO"].asString());
}

void TDatos::DSinstalacionEXPEDIENTEValidate(Field &, const QVariant &valor) {
    if (valor.isNull())
        return; // an empty number is refused when posting
    if (!ExpedienteValido(valor.toString()))
        throw db::DatabaseError(QStringLiteral("El número de expediente no es válido"));
}

// The municipality is cleared because it belonged to the old province. Municipalities are then
// read again for the new one.
void TDatos::DSinstalacionLOCALIZA_CODIGO_PROVINCIAChange(Field &f) {
    m_DSinstalacion["LOCALIZA_CODIGO_MUNICIPIO"].clear();
    m_Qmunicipios.close();
    m_Qmunicipios.setParam(QStringLiteral("codigo_provincia"), f.asString());
    m_Qmunicipios.open();
}

// In the same way, the population entity is cleared and its list read for the current province and
// the new municipality's prefix.
void TDatos::DSinstalacionLOCALIZA_CODIGO_MUNICIPIOChange(Field &f) {
    m_DSinstalacion["LOCALIZA_COD_ENTIDAD_POBLAC"].clear();
    m_Qentidadespoblacion.close();
    m_Qentidadespoblacion.setParam(QStringLiteral("codigo_provincia"),
                                 m_DSinstalacion["LOCALIZA_CODIGO_PROVINCIA"].asString());
    m_Qentidadespoblacion.setParam(QStringLiteral("codpobla"), f.asString().left(3) + u'%');
    m_Qentidadespoblacion.open();
}

void TDatos::QprovinciasAfterOpen(RecordSet &q) {
    q.last();
}

// ---------------------------------------------------------------- cabinets, branches, attachments

void TDatos::DSarmariosBeforeInsert(RecordSet &) {
    // Children need a saved, unlocked installation. The check uses the window's sent mark, not the
    // field, and an installation edit still open is posted first.
    if (m_DSinstalacion.isEmpty())
        throw db::DatabaseError(QStringLiteral("Es necesario generar primero una instalación"));
    if (enviadoMarcado())
        throw db::DatabaseError(kEnviadaBloqueada);
    if (m_DSinstalacion.editing())
        m_DSinstalacion.post();
}

// Each new cabinet, branch or attachment gets the current installation's ID; the other two
// handlers reuse this one.
void TDatos::DSarmariosNewRecord(RecordSet &r) {
    r["INSTALACION"].setValue(m_DSinstalacion["ID"].asInteger());
}
void TDatos::DSderivacionesNewRecord(RecordSet &r) {
    DSarmariosNewRecord(r);
}
void TDatos::DSadjuntosNewRecord(RecordSet &r) {
    DSarmariosNewRecord(r);
}

void TDatos::DSarmariosAfterInsert(RecordSet &) {
    if (m_vista)
        m_vista->abrirEditorArmarios();
}

void TDatos::DSderivacionesAfterInsert(RecordSet &) {
    if (m_vista)
        m_vista->abrirEditorDerivaciones();
}

// Attachments follow the window's sent mark, as cabinet inserts do.
void TDatos::DSadjuntosBeforeEdit(RecordSet &) {
    if (enviadoMarcado())
        throw db::DatabaseError(kEnviadaBloqueada);
}

// Checked only when both counts are set. With 5 cells, 6 circuits are refused and 5 pass.
void TDatos::DSarmariosN_CIRCUITOChange(Field &f) {
    const Field &celdas = f.dataSet()["N_CELDAS"];
    if (celdas.isNull() || f.isNull())
        return;
    if (f.asInteger() > celdas.asInteger())
        throw db::DatabaseError(
            QStringLiteral("El número de circuitos no puede superar el de celdas"));
}

// Qarmcol is opened for this one count and closed at once, so each post reads it fresh. A NULL or
// 0 count lets the post go on.
void TDatos::DSarmariosBeforePost(RecordSet &) {
    m_Qarmcol.open();
    const QVariant cuenta = m_Qarmcol["COUNT"].value();
    m_Qarmcol.close();
    if (!cuenta.isNull() && cuenta.toInt() > 0)
        throw db::DatabaseError(
            QStringLiteral("Este número de columna ya existe en esta instalación"));
}

// "2b" becomes "2B". On a Float field, text left empty is refused with the layer's invalid-value
// message; other field types take the text as a string.
void TDatos::DSarmariosN_COLUMNASetText(Field &f, const QString &texto) {
    const QString t = letrasAZEnMayusculas(texto);
    if (f.type() == FieldType::Float) {
        if (t.isEmpty())
            throw db::DatabaseError(db::invalidValueMessage(f.name()));
        f.setValue(t);
    } else {
        f.setAsString(t);
    }
}

// ---------------------------------------------------------------- installers

void TDatos::DSinstaladorBeforePost(RecordSet &r) {
    // An installer is saved only with a mail address and an SMTP server. With authentication "S",
    // a user and a password are needed too.
    if (r["CORREO"].isNull())
        throw db::DatabaseError(
            QStringLiteral("Es necesario indicar una dirección de correo electrónico"));
    if (r["SMTP_SERVIDOR"].isNull())
        throw db::DatabaseError(QStringLiteral("Es necesario indicar el servidor de correo SMTP"));
    if (r["SMTP_AUTENTIFICACION"].asString() == QLatin1String("S") &&
        (r["SMTP_USUARIO"].isNull() || r["SMTP_CLAVE"].isNull()))
        throw db::DatabaseError(QStringLiteral("Sí el servidor SMTP requiere autentificación es "
                                               "necesario introducir el usuario y la contraseña"));
}
