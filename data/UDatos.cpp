// The data module's record sets and lists as the program defines them (fields, statements,
// lookups, links and handlers), and its operations: connect, save, copy, attach, close.
// The rules on the data are in UDatosReglas.cpp, the bulletin run in UDatosBoletin.cpp.

#include "data/UDatos.h"

#include "data/SchemaUpgrade.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <utility>

using db::Field;
using db::FieldType;
using db::RecordSet;

namespace {

// DSinstalacion's select statement, narrowed by `filtro` (a where clause; none for every
// installation).
QStringList selectInstalaciones(const QString &filtro = {}) {
    // The filter sits between the select and the order by, so it must be a where clause on its
    // own. For id 42, AbrirSoloInstalacion builds {"select * from INSTALACION", "where id=42",
    // "order by id"}.
    return {QStringLiteral("select * from INSTALACION"), filtro, QStringLiteral("order by id")};
}

// Seconds a save waits for a row that another desk holds.
constexpr int kEsperaBloqueo = 5;

// One column of a table as definirTabla gives it to addField: its name, its type, its size (0 for
// the numeric and date columns in these tables) and whether it is marked required.
struct Columna {
    const char *nombre;
    FieldType tipo;
    int tamano;
    bool requerido;
};

// Short aliases of the field types, so that each row of the column tables below fits on one line.
constexpr FieldType I = FieldType::Integer;
constexpr FieldType N = FieldType::Float;
constexpr FieldType T = FieldType::String;
constexpr FieldType C = FieldType::FixedChar;
constexpr FieldType D = FieldType::DateTime;

// The columns of INSTALACION in the order of its insert statement.
const Columna kInstalacion[] = {
    {"ID", I, 0, true},
    {"EXPEDIENTE", T, 25, true},
    {"TIPO_SUMINISTRO", I, 0, false},
    {"POTENCIA", N, 0, false},
    {"LOCALIZA_CALLE", T, 250, false},
    {"LOCALIZA_PORTAL", T, 25, false},
    {"LOCALIZA_BIS", T, 25, false},
    {"LOCALIZA_ESCALERA", T, 25, false},
    {"LOCALIZA_PISO", T, 25, false},
    {"LOCALIZA_PUERTA", T, 25, false},
    {"LOCALIZA_MUNICIPIO", T, 250, false},
    {"LOCALIZA_CODIGO_POSTAL", T, 25, false},
    {"SOLICITANTE_NOMBRE", T, 250, false},
    {"SOLICITANATE_NIF", T, 25, false},
    {"SOLICITANTE_TELEFONO", T, 25, false},
    {"SOLICITANTE_NOTA", T, 250, false},
    {"INSTALADOR", I, 0, false},
    {"ACOMETIDA_TIPO", I, 0, false},
    {"ACOMETIDA_CABLE", I, 0, false},
    {"ACOMETIDA_LONGITUD", N, 0, false},
    {"CGP_MODELO_CAJA", I, 0, false},
    {"CGP_INTENSIDAD_BASE", I, 0, false},
    {"CGP_INTENSIDAD_FUSIBLE", I, 0, false},
    {"CGP_TENSION", I, 0, false},
    {"CGP_UBICACION", I, 0, false},
    {"CGP_UBICACION_OTRO", T, 250, false},
    {"CGP_NATURAL", I, 0, false},
    {"CGP_NATURAL_OTRO", T, 250, false},
    {"CGP_LOCALIZACION", T, 250, false},
    {"MAPRED_CT", T, 25, false},
    {"MAPRED_LINEA", T, 25, false},
    {"MAPRED_UTM_X", T, 25, false},
    {"MAPRED_UTM_Y", T, 25, false},
    {"LINEAGENERAL_NORDEN", T, 25, false},
    {"LINEAGENERAL_MATERIAL", T, 25, false},
    {"LINEAGENERAL_LONGITUD", N, 0, false},
    {"LINEAGENERAL_SECCION", N, 0, false},
    {"LINEAGENERAL_SECCIONNEUTRO", N, 0, false},
    {"MEDIDA_SITUACION_PORTAL", I, 0, false},
    {"MEDIDA_CENTRALIZACION", I, 0, false},
    {"MEDIDA_LOCALIZACION", I, 0, false},
    {"MEDIDA_DIRECCION", T, 250, false},
    {"GESTOR", I, 0, false},
    {"FECHA", D, 0, false},
    {"MEDIDA_LOCALIZACION_OTRO", T, 250, false},
    {"MEDIDA_CENTRALIZACION_OTRO", T, 250, false},
    {"LOCALIZA_CODIGO_PROVINCIA", T, 25, false},
    {"LOCALIZA_CODIGO_MUNICIPIO", T, 25, false},
    {"LOCALIZA_COD_ENTIDAD_POBLAC", T, 25, false},
    {"ENVIADO", C, 1, true},
    {"LOCALIZA_TIPOBIS", I, 0, false},
    {"CGP_NUMERO", I, 0, false},
};

// The columns of INSTALACION_ARMARIO, in the order of its statements. INSTALACION is required
// because every cabinet belongs to one installation.
const Columna kArmario[] = {
    {"ID", I, 0, true},           {"INSTALACION", I, 0, true},     {"TIPO", I, 0, false},
    {"DISPOSICION", I, 0, false}, {"DISPOSICION_DI", I, 0, false}, {"N_COLUMNAS", I, 0, false},
    {"N_CELDAS", I, 0, false},    {"N_CIRCUITO", I, 0, false},
};

// The columns of INSTALACION_DERIVACIONES, in statement order. Each row hangs from one
// installation through INSTALACION.
const Columna kDerivacion[] = {
    {"ID", I, 0, true},
    {"INSTALACION", I, 0, true},
    {"TIPO_SUMINISTRO", I, 0, false},
    {"ESCALERA", T, 25, false},
    {"PLANTA", T, 25, false},
    {"PUERTA", T, 25, false},
    {"N_COLUMNA", T, 25, false},
    {"N_CELDA", T, 25, false},
    {"SECCION_FUERZA", N, 0, false},
    {"SECCION_NEUTRO", N, 0, false},
    {"SECCION_TIERRA", N, 0, false},
    {"OBSERVACIONES", T, 250, false},
};

// The columns of INSTALACION_ADJUNTOS. Adjuntar's path limit comes from DIRECCION's size of 250.
const Columna kAdjunto[] = {
    {"ID", I, 0, true},
    {"INSTALACION", I, 0, false},
    {"DIRECCION", T, 250, false},
    {"NOTA", T, 250, false},
};

// The columns of INSTALADOR. CORREO and SMTP_SERVIDOR are the only ones marked required besides
// the key.
const Columna kInstalador[] = {
    {"ID", I, 0, true},
    {"NOMBRE", T, 250, false},
    {"CIF", T, 25, false},
    {"TELEFONO", T, 25, false},
    {"MUNICIPIO", T, 250, false},
    {"CODIGO_POSTAL", T, 25, false},
    {"CALLE", T, 250, false},
    {"CALLE_NUMERO", T, 25, false},
    {"CARNET", T, 25, false},
    {"CORREO", T, 250, true},
    {"SMTP_SERVIDOR", T, 250, true},
    {"SMTP_AUTENTIFICACION", C, 1, false},
    {"SMTP_USUARIO", T, 250, false},
    {"SMTP_CLAVE", T, 250, false},
};

// The columns of GESTORES. EMAIL is what the installation's correogestor lookup reads.
const Columna kGestor[] = {
    {"ID", I, 0, true},
    {"NOMBRE", T, 250, false},
    {"EMAIL", T, 250, false},
    {"TELEFONO", T, 25, false},
};

// Takes the column names in array order, which is the order setTableStatements gets them in.
// Moving a row of a column table therefore moves that column in every statement built from it.
template <size_t n> QStringList nombres(const Columna (&cols)[n]) {
    QStringList out;
    for (const Columna &c : cols)
        out << QLatin1String(c.nombre);
    return out;
}

// The updatable set of one table: fields, the five statements over its columns in order,
// and the generator of its key.
template <size_t n>
void definirTabla(RecordSet &r, const QString &tabla, const Columna (&cols)[n],
                  const QString &generador) {
    // Fields are added in the same array order, so each field and its statement column stay in
    // step.
    for (const Columna &c : cols)
        r.addField(QLatin1String(c.nombre), c.tipo, c.tamano, c.requerido);
    // Builds the table's statements from the column names alone; the types and sizes play no part
    // in them.
    r.setTableStatements(tabla, nombres(cols));
    // The generator that gives the key of each new row. Its name need not match the table's, as
    // with NGESTOR for GESTORES.
    r.generatorName = generador;
}

// The edit mask of a text of up to n characters, any character, letters in capitals.
QString mascaraMayusculas(int n) {
    // For n = 6 this gives ">cccccc": six positions, any character, forced to capitals. Unlike the
    // derivations' masks, it has no ";0; " part.
    return u'>' + QString(n, u'c');
}

} // namespace

// The lists are defined before the installers and managers, and these before the installation and
// its details, so every lookup is added after the set it reads from.
TDatos::TDatos(VistaDatos *vista) : m_vista(vista) {
    // Desks sharing a server see each other's saved work on every re-read, and a row another
    // desk holds is waited for a few seconds, then refused with a message.
    m_IBTrans.isolation = db::Transaction::Isolation::ReadCommitted;
    // Five seconds, kEsperaBloqueo, is the most a save waits on another desk's row before it is
    // refused.
    m_IBTrans.lockTimeoutSeconds = kEsperaBloqueo;
    definirListas();
    definirInstaladoresYGestores();
    definirInstalacion();
    definirHijos();
}

// Cerrar returns at once when the database is not connected, so destroying a module that has
// already been closed does nothing.
TDatos::~TDatos() {
    try {
        Cerrar();
    } catch (...) {
        // Shut down by its owner first (Cerrar), who shows what fails; nothing may leave a
        // destructor.
    }
}

void TDatos::definirInstalacion() {
    RecordSet &r = m_DSinstalacion;
    // No filter here, so every installation can be read. AbrirSoloInstalacion narrows it later,
    // and AbrirTodasLasInstalaciones restores it.
    r.selectSql = selectInstalaciones();
    // Keys of new installations come from the INSTALACION generator.
    definirTabla(r, QStringLiteral("INSTALACION"), kInstalacion, QStringLiteral("INSTALACION"));
    // Start-up moves to the newest installation: the last rows are read, not every one.
    r.setKeyOrder(QStringLiteral("ID"));

    // One edit mask for one field, named as it stands in kInstalacion.
    struct Mascara {
        const char *campo;
        QString mascara;
    };
    // Masks with a ";1;" part belong to the MAPRED fields. The free texts get mascaraMayusculas
    // with a length below their column's size, for example 40 for LOCALIZA_CALLE, whose column
    // holds 250.
    const Mascara mascaras[] = {
        {"EXPEDIENTE", QStringLiteral("0000000000;0;_")},
        {"LOCALIZA_CODIGO_POSTAL", QStringLiteral("00000")},
        {"LOCALIZA_CODIGO_PROVINCIA", QStringLiteral("00;0; ")},
        {"LOCALIZA_CODIGO_MUNICIPIO", QStringLiteral("9999999999;0; ")},
        {"LOCALIZA_COD_ENTIDAD_POBLAC", QStringLiteral("9999999999;0; ")},
        {"MAPRED_CT", QStringLiteral("!999999999;1; ")},
        {"MAPRED_LINEA", QStringLiteral("!00;1; ")},
        {"MAPRED_UTM_X", QStringLiteral("!000000;1; ")},
        {"MAPRED_UTM_Y", QStringLiteral("!0000000;1; ")},
        {"LOCALIZA_CALLE", mascaraMayusculas(40)},
        {"LOCALIZA_PORTAL", mascaraMayusculas(6)},
        {"LOCALIZA_BIS", mascaraMayusculas(6)},
        {"LOCALIZA_ESCALERA", mascaraMayusculas(6)},
        {"LOCALIZA_PISO", mascaraMayusculas(6)},
        {"LOCALIZA_PUERTA", mascaraMayusculas(6)},
        {"SOLICITANTE_NOMBRE", mascaraMayusculas(50)},
        {"SOLICITANATE_NIF", mascaraMayusculas(13)},
        {"SOLICITANTE_TELEFONO", mascaraMayusculas(13)},
        {"SOLICITANTE_NOTA", mascaraMayusculas(115)},
        {"CGP_UBICACION_OTRO", mascaraMayusculas(30)},
        {"CGP_NATURAL_OTRO", mascaraMayusculas(30)},
        {"CGP_LOCALIZACION", mascaraMayusculas(60)},
        {"MEDIDA_LOCALIZACION_OTRO", mascaraMayusculas(32)},
        {"MEDIDA_CENTRALIZACION_OTRO", mascaraMayusculas(32)},
        {"MEDIDA_DIRECCION", mascaraMayusculas(81)},
    };
    // r[name] finds the field by name, so every name in the table above must be one of
    // kInstalacion's.
    for (const Mascara &m : mascaras)
        r[QLatin1String(m.campo)].editMask = m.mascara;
    // These are exactly the Float columns of kInstalacion, and all of them get the same
    // two-decimal format.
    for (const char *f : {"POTENCIA", "ACOMETIDA_LONGITUD", "LINEAGENERAL_LONGITUD",
                          "LINEAGENERAL_SECCION", "LINEAGENERAL_SECCIONNEUTRO"})
        r[QLatin1String(f)].displayFormat = QStringLiteral("#,##0.00");
    r["FECHA"].displayFormat = QStringLiteral("dd/mm/yyyy");
    // LINEAGENERAL_NORDEN is a text column, so it is right-aligned explicitly.
    r["LINEAGENERAL_NORDEN"].alignment = Qt::AlignRight;

    // One lookup field: its name, type and size, the installation's key column, the list it reads,
    // the list's key column and the column whose value it shows.
    struct Busqueda {
        const char *nombre;
        FieldType tipo;
        int tamano;
        const char *clave;
        RecordSet *lista;
        const char *claveLista;
        const char *resultado;
    };
    // Ninstalador, for example, shows the NOMBRE of the m_DSinstalador row whose ID equals the
    // installation's INSTALADOR. Two lookups may share a key, as Ninstalador and Correoinstalador
    // do, or CodCGP and Ncgp.
    const Busqueda busquedas[] = {
        {"Ntipoacometida", T, 250, "ACOMETIDA_TIPO", &m_Qacometida, "ID", "DESCRIPCION"},
        {"Ntiposuministro", T, 250, "TIPO_SUMINISTRO", &m_Qtiposum, "ID", "DESCRIPCION"},
        {"Ninstalador", T, 250, "INSTALADOR", &m_DSinstalador, "ID", "NOMBRE"},
        {"Correoinstalador", T, 250, "INSTALADOR", &m_DSinstalador, "ID", "CORREO"},
        {"Ncable", T, 250, "ACOMETIDA_CABLE", &m_Qcable, "ID", "DESCRIPCION"},
        {"Ntipocaja", T, 250, "CGP_MODELO_CAJA", &m_Qtipocaja, "ID", "DESCRIPCION"},
        {"Intensidadbase", N, 0, "CGP_INTENSIDAD_BASE", &m_QintensidadBase, "ID", "INTENSIDAD"},
        {"IntensidadFusible", N, 0, "CGP_INTENSIDAD_FUSIBLE", &m_Qintensidadfusible, "ID",
         "INTENSIDAD"},
        {"Ntipotension", T, 250, "CGP_TENSION", &m_Qtipotension, "ID", "DESCRIPCION"},
        {"Nubicacion", T, 250, "CGP_UBICACION", &m_Qubicacion, "ID", "DESCRIPCION"},
        {"Nnaturaleza", T, 250, "CGP_NATURAL", &m_Qnaturaleza, "ID", "DESCRIPCION"},
        {"Nsituacionportal", T, 250, "MEDIDA_SITUACION_PORTAL", &m_Qsituacionportal, "ID",
         "DESCRIPCION"},
        {"Ncentralizacion", T, 250, "MEDIDA_CENTRALIZACION", &m_Qcentralizacion, "ID", "DESCRIPCION"},
        {"NLocalizacion", T, 250, "MEDIDA_LOCALIZACION", &m_Qlocalizacion, "ID", "DESCRIPCION"},
        {"Ngestor", T, 250, "GESTOR", &m_DSgestores, "ID", "NOMBRE"},
        {"correogestor", T, 250, "GESTOR", &m_DSgestores, "ID", "EMAIL"},
        {"Nprovincia", T, 250, "LOCALIZA_CODIGO_PROVINCIA", &m_Qprovincias, "CODIGO_PROVINCIA",
         "NOMBRE_PROVINCIA"},
        {"Nmunicipio", T, 250, "LOCALIZA_CODIGO_MUNICIPIO", &m_Qmunicipios,
         "CODIGO_ENTIDAD_POBLACION", "NOMBRE_ENTIDAD_POBLACION"},
        {"Nentidadpoblacion", T, 250, "LOCALIZA_COD_ENTIDAD_POBLAC", &m_Qentidadespoblacion,
         "CODIGO_ENTIDAD_POBLACION", "NOMBRE_ENTIDAD_POBLACION"},
        {"Ntipobis", T, 250, "LOCALIZA_TIPOBIS", &m_QtipoBis, "ID", "DESCRIPCION"},
        {"CodCGP", T, 25, "CGP_NUMERO", &m_Qcgp, "ID", "CODIGO"},
        {"Ncgp", T, 250, "CGP_NUMERO", &m_Qcgp, "ID", "DESCRIPCION"},
    };
    // Each lookup takes its list by reference; the lists are the module's own members and live as
    // long as it does.
    for (const Busqueda &b : busquedas)
        r.addLookupField(QLatin1String(b.nombre), b.tipo, b.tamano, QLatin1String(b.clave),
                         *b.lista, QLatin1String(b.claveLista), QLatin1String(b.resultado));

    using namespace std::placeholders;
    // The handlers capture this and are stored in member sets, so they cannot outlive the module
    // they call.
    r.afterOpen = [this](RecordSet &s) { DSinstalacionAfterOpen(s); };
    r.beforeInsert = [this](RecordSet &s) { InstaladorAnteriorBeforeInsert(s); };
    r.onNewRecord = [this](RecordSet &s) { DSinstalacionNewRecord(s); };
    r.afterInsert = [this](RecordSet &s) { DSinstalacionAfterInsert(s); };
    r.beforeEdit = [this](RecordSet &s) { DSinstalacionBeforeEdit(s); };
    r.beforePost = [this](RecordSet &s) { DSinstalacionBeforePost(s); };
    // The post-error handler gets the database error as well as the set.
    r.onPostError = [this](RecordSet &s, const db::DatabaseError &e) {
        DSinstalacionPostError(s, e);
    };
    // Following GuardarPendientes' comment, this is the hook that commits each save as it ends.
    r.afterPost = [this](RecordSet &s) { DSinstalacionAfterPost(s); };
    // A confirmed deletion is kept at once: it holds no row against the other desks, and a
    // crash right after it does not bring the row back.
    r.afterDelete = [this](RecordSet &s) { DSinstalacionAfterPost(s); };
    // The after-scroll handler is what opens the municipalities and entities on the current row's
    // province.
    r.afterScroll = [this](RecordSet &s) { DSinstalacionAfterScroll(s); };
    // EXPEDIENTE's validation runs on the value before it is stored in the field.
    r["EXPEDIENTE"].onValidate = [this](Field &f, const QVariant &v) {
        DSinstalacionEXPEDIENTEValidate(f, v);
    };
    // A change of province and a change of municipality each get their own handler.
    r["LOCALIZA_CODIGO_PROVINCIA"].onChange = [this](Field &f) {
        DSinstalacionLOCALIZA_CODIGO_PROVINCIAChange(f);
    };
    r["LOCALIZA_CODIGO_MUNICIPIO"].onChange = [this](Field &f) {
        DSinstalacionLOCALIZA_CODIGO_MUNICIPIOChange(f);
    };
}

void TDatos::definirHijos() {
    RecordSet &a = m_DSarmarios;
    // Each detail reads only the rows whose INSTALACION equals the :ID parameter. The set is then
    // tied to m_Sinstalacion so that it follows the current installation. Cabinets are listed by
    // N_COLUMNAS, then by ID.
    a.selectSql = {QStringLiteral("select * from INSTALACION_ARMARIO"),
                   QStringLiteral("where INSTALACION=:ID"),
                   QStringLiteral("order by N_COLUMNAS,ID")};
    definirTabla(a, QStringLiteral("INSTALACION_ARMARIO"), kArmario,
                 QStringLiteral("INSTALACION_ARMARIO"));
    // Three lookups give the cabinet's type, disposition and DI disposition their descriptions.
    a.addLookupField(QStringLiteral("Ntipo"), T, 250, QStringLiteral("TIPO"), m_Qtipoarmario,
                     QStringLiteral("ID"), QStringLiteral("DESCRIPCION"));
    a.addLookupField(QStringLiteral("Ndiposicion"), T, 250, QStringLiteral("DISPOSICION"),
                     m_Qdisposicion, QStringLiteral("ID"), QStringLiteral("DESCRIPCION"));
    a.addLookupField(QStringLiteral("NdisposicionDI"), T, 250, QStringLiteral("DISPOSICION_DI"),
                     m_QdispocionDI, QStringLiteral("ID"), QStringLiteral("DESCRIPCION"));
    a.setMasterSource(&m_Sinstalacion);

    RecordSet &d = m_DSderivaciones;
    // Derivations are listed by stair, floor and door, with ID breaking ties.
    d.selectSql = {QStringLiteral("select * from INSTALACION_DERIVACIONES"),
                   QStringLiteral("where INSTALACION=:ID"),
                   QStringLiteral("order by ESCALERA, PLANTA, PUERTA, ID")};
    definirTabla(d, QStringLiteral("INSTALACION_DERIVACIONES"), kDerivacion,
                 QStringLiteral("INSTALACION_DERIVACION"));
    // The derivation's supply type is looked up in its own list, m_Qtipoderivacion, not in
    // m_Qtiposum.
    d.addLookupField(QStringLiteral("Ntiposuministro"), T, 250, QStringLiteral("TIPO_SUMINISTRO"),
                     m_Qtipoderivacion, QStringLiteral("ID"), QStringLiteral("DESCRIPCION"));
    // Six capital characters for each location field; their columns hold 25.
    for (const char *f : {"ESCALERA", "PLANTA", "PUERTA", "N_COLUMNA", "N_CELDA"})
        d[QLatin1String(f)].editMask = QStringLiteral(">cccccc;0; ");
    // 150 characters, below OBSERVACIONES' column size of 250.
    d["OBSERVACIONES"].editMask = u'>' + QString(150, u'c') + QStringLiteral(";0; ");
    // The three cross-sections are shown with one decimal.
    for (const char *f : {"SECCION_FUERZA", "SECCION_NEUTRO", "SECCION_TIERRA"})
        d[QLatin1String(f)].displayFormat = QStringLiteral("0.0");
    d.setMasterSource(&m_Sinstalacion);

    RecordSet &j = m_DSadjuntos;
    j.selectSql = {QStringLiteral("select * from INSTALACION_ADJUNTOS"),
                   QStringLiteral("where INSTALACION=:ID"), QStringLiteral("order by ID")};
    definirTabla(j, QStringLiteral("INSTALACION_ADJUNTOS"), kAdjunto,
                 QStringLiteral("NINSTALCION_ADJUNTOS"));
    // The note is masked to 78 characters; the column holds 250.
    j["NOTA"].editMask = u'>' + QString(78, u'c') + QStringLiteral(";0; ");
    j.setMasterSource(&m_Sinstalacion);

    // All three details share one before-insert handler, and commit after each save and each
    // deletion as the installation does.
    for (RecordSet *s : {&m_DSarmarios, &m_DSderivaciones, &m_DSadjuntos}) {
        s->beforeInsert = [this](RecordSet &x) { DSarmariosBeforeInsert(x); };
        s->afterPost = [this](RecordSet &x) { DSinstalacionAfterPost(x); };
        s->afterDelete = [this](RecordSet &x) { DSinstalacionAfterPost(x); };
    }
    // Each detail has its own new-record handler. The attachments have no after-insert handler.
    a.onNewRecord = [this](RecordSet &x) { DSarmariosNewRecord(x); };
    d.onNewRecord = [this](RecordSet &x) { DSderivacionesNewRecord(x); };
    j.onNewRecord = [this](RecordSet &x) { DSadjuntosNewRecord(x); };
    a.afterInsert = [this](RecordSet &x) { DSarmariosAfterInsert(x); };
    d.afterInsert = [this](RecordSet &x) { DSderivacionesAfterInsert(x); };
    // The cabinets and derivations reuse the installation's before-edit rule; the attachments have
    // their own.
    a.beforeEdit = [this](RecordSet &x) { DSinstalacionBeforeEdit(x); };
    d.beforeEdit = [this](RecordSet &x) { DSinstalacionBeforeEdit(x); };
    j.beforeEdit = [this](RecordSet &x) { DSadjuntosBeforeEdit(x); };
    // Only cabinets have a before-post rule and a change handler, on N_CIRCUITO.
    a.beforePost = [this](RecordSet &x) { DSarmariosBeforePost(x); };
    a["N_CIRCUITO"].onChange = [this](Field &f) { DSarmariosN_CIRCUITOChange(f); };
    // Every one of these derivation fields has its text set through the same handler,
    // DSarmariosN_COLUMNASetText.
    for (const char *f : {"ESCALERA", "PLANTA", "PUERTA", "N_COLUMNA", "N_CELDA", "SECCION_FUERZA",
                          "SECCION_NEUTRO", "SECCION_TIERRA", "OBSERVACIONES"})
        d[QLatin1String(f)].onSetText = [this](Field &fld, const QString &t) {
            DSarmariosN_COLUMNASetText(fld, t);
        };

    // This counts the other cabinets of the same installation with the same N_COLUMNAS, leaving
    // out the current one. For cabinet 7 with 3 columns in installation 12, it counts the rows of
    // installation 12 with N_COLUMNAS 3 and an ID other than 7.
    m_Qarmcol.selectSql = {QStringLiteral("select count(*) from INSTALACION_ARMARIO"),
                         QStringLiteral("where INSTALACION=:INSTALACION"),
                         QStringLiteral("and N_COLUMNAS=:N_COLUMNAS"),
                         QStringLiteral("and ID<>:ID")};
    // The count is the query's only field.
    m_Qarmcol.addField(QStringLiteral("COUNT"), I, 0, true);
    // The parameters INSTALACION, N_COLUMNAS and ID are named as the cabinet's columns, and the
    // query is tied to m_Sarmarios.
    m_Qarmcol.setMasterSource(&m_Sarmarios);
}

void TDatos::definirInstaladoresYGestores() {
    RecordSet &i = m_DSinstalador;
    // Installers are listed by name, which is the order the installation's installer lookups see.
    i.selectSql = {QStringLiteral("select * from INSTALADOR"), QStringLiteral("order by nombre")};
    definirTabla(i, QStringLiteral("INSTALADOR"), kInstalador, QStringLiteral("INSTALADOR"));
    // Each pair is a field and the mask length given to mascaraMayusculas. NOMBRE, for example,
    // gets 40 capitals.
    const std::pair<const char *, int> enMayusculas[] = {
        {"NOMBRE", 40}, {"CIF", 9},          {"TELEFONO", 15}, {"MUNICIPIO", 25},
        {"CALLE", 40},  {"CALLE_NUMERO", 5}, {"CARNET", 12}};
    for (const auto &[campo, n] : enMayusculas)
        i[QLatin1String(campo)].editMask = mascaraMayusculas(n);
    // The postal code is masked to five digits, the same as the installation's.
    i["CODIGO_POSTAL"].editMask = QStringLiteral("00000");
    i.beforePost = [this](RecordSet &x) { DSinstaladorBeforePost(x); };

    RecordSet &g = m_DSgestores;
    g.selectSql = {QStringLiteral("select * from GESTORES"), QStringLiteral("order by Nombre")};
    // Managers take their keys from the NGESTOR generator.
    definirTabla(g, QStringLiteral("GESTORES"), kGestor, QStringLiteral("NGESTOR"));
    g["NOMBRE"].editMask = mascaraMayusculas(48);
    g["TELEFONO"].editMask = mascaraMayusculas(15);

    // Both lists are small and the new-installation defaults count their rows: fetch them
    // whole when they open, so the count is the true number of rows.
    for (RecordSet *s : {&m_DSinstalador, &m_DSgestores}) {
        // This captures nothing but the set it is given, and reads every remaining row as soon as
        // the set opens.
        s->afterOpen = [](RecordSet &x) { x.fetchAll(); };
        // Installers and managers commit on save and on deletion, like the installation.
        s->afterPost = [this](RecordSet &x) { DSinstalacionAfterPost(x); };
        s->afterDelete = [this](RecordSet &x) { DSinstalacionAfterPost(x); };
    }

    // The installer of the current installation, matched on its INSTALADOR column through
    // m_Sinstalacion.
    m_Qinstalador.selectSql = {QStringLiteral("select * from INSTALADOR"),
                             QStringLiteral("where ID=:INSTALADOR")};
    m_Qinstalador.setMasterSource(&m_Sinstalacion);

    // Reads PARAMETROS' row with id 1: the version and revision of the data.
    m_Qver.selectSql = {QStringLiteral("select version,revision from PARAMETROS"),
                      QStringLiteral("where id=1;")};
    m_Qver.addField(QStringLiteral("VERSION"), I, 0, true);
    m_Qver.addField(QStringLiteral("REVISION"), I, 0, true);
}

void TDatos::definirListas() {
    // This only stores the statements. Each list's fields are added apart, before or after it.
    auto lista = [](RecordSet &q, QStringList sql) { q.selectSql = std::move(sql); };
    // The shape of the lists that have only a key and a description.
    auto idDescripcion = [](RecordSet &q) {
        q.addField(QStringLiteral("ID"), I, 0, true);
        q.addField(QStringLiteral("DESCRIPCION"), T, 250);
    };
    // The shape of the lists that also carry a required CODIGO of up to 25 characters.
    auto idCodigoDescripcion = [](RecordSet &q) {
        q.addField(QStringLiteral("ID"), I, 0, true);
        q.addField(QStringLiteral("CODIGO"), T, 25, true);
        q.addField(QStringLiteral("DESCRIPCION"), T, 250);
    };
    // Acometida has a required TIPO where the other lists have CODIGO.
    lista(m_Qacometida, {QStringLiteral("select * from ACOMETIDA order by DESCRIPCION")});
    m_Qacometida.addField(QStringLiteral("ID"), I, 0, true);
    m_Qacometida.addField(QStringLiteral("TIPO"), T, 25, true);
    m_Qacometida.addField(QStringLiteral("DESCRIPCION"), T, 250);

    lista(m_Qtiposum, {QStringLiteral("select * from TIPO_SUMINISTRO"),
                     QStringLiteral("order by DESCRIPCION")});
    idCodigoDescripcion(m_Qtiposum);

    lista(m_Qcable, {QStringLiteral("select ID, DESCRIPCION from CABLE"),
                   QStringLiteral("order by DESCRIPCION")});
    idDescripcion(m_Qcable);

    lista(m_Qtipocaja,
          {QStringLiteral("select * from MODELO_CAJA"), QStringLiteral("order by descripcion")});
    idCodigoDescripcion(m_Qtipocaja);
    m_Qtipocaja.addField(QStringLiteral("TIPO_ESQUEMA"), T, 25);
    m_Qtipocaja.addField(QStringLiteral("INDICATIVO_EXTERIOR"), T, 1);
    m_Qtipocaja.addField(QStringLiteral("INDICATIVO_CAJA"), T, 1);

    // Both intensity lists have the same fields. INTENSIDAD is a Float, the type the
    // Intensidadbase and IntensidadFusible lookups declare.
    for (RecordSet *q : {&m_QintensidadBase, &m_Qintensidadfusible}) {
        q->addField(QStringLiteral("ID"), I, 0, true);
        q->addField(QStringLiteral("CODIGO"), T, 25, true);
        q->addField(QStringLiteral("INTENSIDAD"), N);
    }
    lista(m_QintensidadBase,
          {QStringLiteral("select * from INTESIDAD_BASE"), QStringLiteral("order by intensidad")});
    lista(m_Qintensidadfusible, {QStringLiteral("select * from INTESIDAD_FUSIBLE"),
                               QStringLiteral("order by intensidad")});

    lista(m_Qtipotension, {QStringLiteral("select * from TENSION_SUMINISTRO"),
                         QStringLiteral("order by descripcion")});
    idDescripcion(m_Qtipotension);

    lista(m_Qubicacion,
          {QStringLiteral("select * from UBICACION"), QStringLiteral("order by descripcion")});
    idCodigoDescripcion(m_Qubicacion);
    m_Qubicacion.addField(QStringLiteral("INDICATIVO_CAJA"), T, 1);

    lista(m_Qnaturaleza,
          {QStringLiteral("select * from NATURAL_CAJA"), QStringLiteral("order by descripcion")});
    idCodigoDescripcion(m_Qnaturaleza);
    lista(m_Qsituacionportal, {QStringLiteral("select * from SITUACION_PORTAL"),
                             QStringLiteral("order by descripcion")});
    idCodigoDescripcion(m_Qsituacionportal);
    lista(m_Qcentralizacion,
          {QStringLiteral("select * from CENTRALIZACION"), QStringLiteral("order by descripcion")});
    idDescripcion(m_Qcentralizacion);
    lista(m_Qlocalizacion,
          {QStringLiteral("select * from LOCALIZACION"), QStringLiteral("order by descripcion")});
    idDescripcion(m_Qlocalizacion);

    lista(m_QtipoBis, {QStringLiteral("select ID, DESCRIPCION from TIPO_BIS"),
                     QStringLiteral("order by descripcion")});
    idDescripcion(m_QtipoBis);

    // The CGP list is ordered by code; CodCGP and Ncgp both read it.
    lista(m_Qcgp,
          {QStringLiteral("select *  from TIPO_NUM_CGPO"), QStringLiteral("order by codigo")});
    idCodigoDescripcion(m_Qcgp);

    lista(m_Qprovincias,
          {QStringLiteral("select CODIGO_PROVINCIA, NOMBRE_PROVINCIA from VORTAN_PROVINCIA"),
           QStringLiteral("order by nombre_provincia")});
    m_Qprovincias.addField(QStringLiteral("CODIGO_PROVINCIA"), T, 25, true);
    m_Qprovincias.addField(QStringLiteral("NOMBRE_PROVINCIA"), T, 250);
    // The provinces have an after-open handler of their own.
    m_Qprovincias.afterOpen = [this](RecordSet &q) { QprovinciasAfterOpen(q); };

    // Municipalities are the province's rows whose code ends in "0000". Entities, below, are the
    // other rows of that province whose code matches :codpobla.
    lista(
        m_Qmunicipios,
        {QStringLiteral("select CODIGO_ENTIDAD_POBLACION, NOMBRE_ENTIDAD_POBLACION from "
                        "VORTAN_ENTIDAD_POBLACION"),
         QStringLiteral(
             "where codigo_provincia=:CODIGO_PROVINCIA and codigo_entidad_poblacion like '%0000'"),
         QStringLiteral("order by NOMBRE_ENTIDAD_POBLACION")});
    lista(m_Qentidadespoblacion,
          {QStringLiteral("select CODIGO_ENTIDAD_POBLACION, NOMBRE_ENTIDAD_POBLACION from "
                          "VORTAN_ENTIDAD_POBLACION"),
           QStringLiteral("where codigo_provincia=:CODIGO_PROVINCIA and codigo_entidad_poblacion "
                          "like :codpobla "),
           QStringLiteral("and  codigo_entidad_poblacion not like '%0000'"),
           QStringLiteral("order by NOMBRE_ENTIDAD_POBLACION")});
    // Both lists have the same two columns, and neither marks its code as required.
    for (RecordSet *q : {&m_Qmunicipios, &m_Qentidadespoblacion}) {
        q->addField(QStringLiteral("CODIGO_ENTIDAD_POBLACION"), T, 25);
        q->addField(QStringLiteral("NOMBRE_ENTIDAD_POBLACION"), T, 250);
        // DSinstalacion's after-scroll opens them on the row's province; opened before it,
        // when DSinstalacion binds its lookups, they would be read once with no province.
        q->setOwnerOpens(true);
    }

    lista(m_Qtipoarmario,
          {QStringLiteral("select * from TIPO_ARMARIO"), QStringLiteral("order by descripcion")});
    idCodigoDescripcion(m_Qtipoarmario);
    lista(m_Qdisposicion, {QStringLiteral("select * from DISPOSICION_ARMARIO"),
                         QStringLiteral("order by descripcion")});
    idDescripcion(m_Qdisposicion);
    lista(m_QdispocionDI,
          {QStringLiteral("select * from DISPOSICION_DI"), QStringLiteral("order by descripcion")});
    idDescripcion(m_QdispocionDI);
    // Derivation supply types are ordered by ID, not by description.
    lista(m_Qtipoderivacion,
          {QStringLiteral("select ID, DESCRIPCION from TIPO_SUMINISTRO_DERIVACION"),
           QStringLiteral("order by id")});
    idDescripcion(m_Qtipoderivacion);

    // The reference lists do not change while the program runs: the municipalities and
    // entities of a province already shown are not read again when an installation of that
    // province becomes current.
    for (RecordSet *q :
         {&m_Qacometida, &m_Qtiposum, &m_Qcable, &m_Qtipocaja, &m_QintensidadBase,
          &m_Qintensidadfusible, &m_Qtipotension, &m_Qubicacion, &m_Qnaturaleza,
          &m_Qsituacionportal, &m_Qcentralizacion, &m_Qlocalizacion, &m_QtipoBis, &m_Qcgp,
          &m_Qprovincias, &m_Qmunicipios, &m_Qentidadespoblacion, &m_Qtipoarmario,
          &m_Qdisposicion, &m_QdispocionDI, &m_Qtipoderivacion})
        q->setReferenceList(true);
}

// ---------------------------------------------------------------- start-up and shutdown

QString TDatos::MensajeFalloConexion(const QString &baseDeDatos) {
    // Lines are broken with "\n\r" and the database name is shown as given.
    return QStringLiteral("No se ha podido realizar la conexión con la\n\rbase de datos: ") +
           baseDeDatos +
           QStringLiteral(".\n\rCompruebe que la ruta, el usuario y la clave sean correctas");
}

// Any open work is committed before the old connection closes. The parameters are then rebuilt
// from scratch, so nothing is left from a previous database.
void TDatos::Conectar(const QString &baseDeDatos, const QString &usuario, const Login &login) {
    if (m_IBTrans.active())
        m_IBTrans.commit();
    m_IBDB.close();
    m_IBDB.databaseName.clear();
    m_IBDB.params.clear();
    // WIN1252 is the character set of every connection; the user name follows it.
    m_IBDB.params << QStringLiteral("lc_ctype=WIN1252");
    m_IBDB.databaseName = baseDeDatos;
    m_IBDB.params << QStringLiteral("user_name=") + usuario;
    m_IBDB.sqlDialect = 3;
    // The password comes from the caller's login handler when the prompt is shown.
    m_IBDB.loginPrompt = true;
    m_IBDB.onLogin = login;
    m_IBDB.open();
    // The revision is read in the module's own transaction, right after it starts.
    m_IBTrans.start();
    // A database of another revision is not opened any further: its tables may not be the
    // ones the record sets read.
    if (const QString problema =
            schema::revisionProblem(schema::readRevision(m_IBTrans), baseDeDatos);
        !problema.isEmpty()) {
        // It commits and disconnects before raising, so the module is left unconnected, and a
        // later Cerrar returns at once.
        m_IBTrans.commit();
        m_IBDB.close();
        throw db::Refusal(problema);
    }
    // The lists the installation's and its details' fields look up, read with one statement
    // rather than each with its own as those fields bind to them. The municipalities and
    // entities wait for the installation's province.
    RecordSet::openTogether({&m_Qacometida, &m_Qtiposum, &m_DSinstalador, &m_Qcable,
                             &m_Qtipocaja, &m_QintensidadBase, &m_Qintensidadfusible,
                             &m_Qtipotension, &m_Qubicacion, &m_Qnaturaleza,
                             &m_Qsituacionportal, &m_Qcentralizacion, &m_Qlocalizacion,
                             &m_DSgestores, &m_Qprovincias, &m_QtipoBis, &m_Qcgp,
                             &m_Qtipoarmario, &m_Qdisposicion, &m_QdispocionDI,
                             &m_Qtipoderivacion});
    // Opened on the newest installation, as opening and moving to the last row would end,
    // without the first installation's details and lists read on the way.
    m_DSinstalacion.openLast();
}

// Posting goes in this order: the details first, the installation last.
std::array<RecordSet *, 4> TDatos::conEdiciones() {
    // The details before the installation: they are all edited from the main window, and a
    // reopen of the installation would drop what they hold.
    return {&m_DSarmarios, &m_DSderivaciones, &m_DSadjuntos, &m_DSinstalacion};
}

// Each set that is editing is posted. The first failure stops the loop, and the sets after it keep
// their edits.
void TDatos::PostearPendientes() {
    for (RecordSet *s : conEdiciones())
        if (s->editing())
            s->post();
}

// This returns empty when the connection is not lost, when nothing is being edited or when
// attaching again succeeds. Otherwise it returns the first line of the lost-connection message.
QString TDatos::PendientesSinConexion() {
    if (!m_IBDB.lost())
        return {};
    const auto sets = conEdiciones();
    if (std::none_of(sets.begin(), sets.end(), [](RecordSet *s) { return s->editing(); }))
        return {};
    try {
        m_IBDB.reattach();
    } catch (const db::ConnectionLost &e) {
        // section(u'\n', 0, 0) keeps the text before the first line break.
        return e.message().section(u'\n', 0, 0);
    }
    return {};
}

// Every set is cancelled in conEdiciones' order. Only a lost connection is passed over; any other
// error stops the loop.
void TDatos::DescartarPendientes() {
    for (RecordSet *s : conEdiciones()) {
        try {
            s->cancel();
        } catch (const db::ConnectionLost &) {
            // The edit is dropped all the same; the sets it would read again are closing.
        }
    }
}

void TDatos::Cerrar() {
    if (!m_IBDB.connected())
        return;
    // Everything is closed whatever fails; the first failure is raised at the end, for the
    // caller to show. The silent abort has been told by the installation's post-error rule.
    std::exception_ptr fallo;
    // Called inside a catch, where current_exception is the one caught. Only the first failure
    // that is not silent is kept.
    const auto anotar = [&fallo] {
        if (!fallo && !db::isSilent(std::current_exception()))
            fallo = std::current_exception();
    };
    try {
        // A failed post does not stop the close: the sets below are closed all the same.
        PostearPendientes();
    } catch (const std::exception &) {
        anotar();
    }
    // The details close before the installation, then the two queries tied to masters.
    for (RecordSet *s :
         {&m_DSarmarios, &m_DSderivaciones, &m_DSadjuntos, &m_DSinstalacion, &m_Qarmcol, &m_Qinstalador})
        s->close();
    try {
        // An active transaction is committed before the database closes. If the commit fails, it
        // is noted and the close in the same try is not reached.
        if (m_IBTrans.active())
            m_IBTrans.commit();
        m_IBDB.close();
    } catch (const std::exception &) {
        anotar();
    }
    // The first failure noted, from posting or from committing, is raised only after everything
    // has been tried.
    if (fallo)
        std::rethrow_exception(fallo);
}

// The set stays narrowed to this one installation until AbrirTodasLasInstalaciones puts the plain
// statement back. For id 42 the filter is "where id=42".
void TDatos::AbrirSoloInstalacion(int id) {
    m_DSinstalacion.close();
    m_DSinstalacion.selectSql =
        selectInstalaciones(QStringLiteral("where id=") + QString::number(id));
    m_DSinstalacion.open();
}

// An id of 0 opens the set without moving to any row; any other id opens it on that installation,
// with linked passed through.
void TDatos::AbrirTodasLasInstalaciones(int id, RecordSet::Linked linked) {
    m_DSinstalacion.close();
    m_DSinstalacion.selectSql = selectInstalaciones();
    if (id != 0)
        m_DSinstalacion.openOn(id, linked);
    else
        m_DSinstalacion.open();
}

void TDatos::GuardarPendientes() {
    const auto sets = conEdiciones();
    // Pending edits are posted in detail-first order, then committed with the transaction kept
    // open.
    if (std::any_of(sets.begin(), sets.end(), [](RecordSet *s) { return s->editing(); })) {
        PostearPendientes();
        m_IBTrans.commitRetaining();
        return;
    }
    // Nothing is being edited, and every save of the program commits as it ends (the
    // after-post and after-delete hooks, the copy): there is nothing to commit, and no round
    // trip is made. A connection known to be lost is attached again all the same, so that
    // the action this precedes stops here while the server does not answer, as a commit
    // would have stopped it.
    m_IBDB.ensureAttached();
}

int TDatos::CopiarInstalacion() {
    // VIEJA is the current installation's ID, or 0 when there are no installations.
    m_SPcopiar.setParam(QStringLiteral("VIEJA"),
                      m_DSinstalacion.isEmpty() ? 0 : m_DSinstalacion["ID"].asInteger());
    m_SPcopiar.execProc();
    m_IBTrans.commitRetaining(); // the copy on screen is the copy in the database
    // NUEVA, the key of the copy, is read only after the commit. The set is then reopened on it,
    // so the copy becomes the current row.
    const QVariant nueva = m_SPcopiar.param(QStringLiteral("NUEVA"));
    m_DSinstalacion.close();
    m_DSinstalacion.openOn(nueva);
    return nueva.toInt();
}

void TDatos::MarcarEnviado(bool enviado) {
    // The flag is on only while this runs. The scope guard turns it off again even when edit or
    // post throws.
    PermitirEdicionEnviada = true;
    const auto restaurar = qScopeGuard([this] { PermitirEdicionEnviada = false; });
    if (!m_DSinstalacion.editing())
        m_DSinstalacion.edit();
    // "S" or "N", one character, fits ENVIADO's fixed single-character column.
    m_DSinstalacion["ENVIADO"].setValue(enviado ? QStringLiteral("S") : QStringLiteral("N"));
    m_DSinstalacion.post();
}

void TDatos::Adjuntar(const QString &ruta) {
    // The limit is DIRECCION's field size, 250 in kAdjunto. A path of 260 characters is refused
    // with 250 and 260 in the message, and nothing is inserted.
    const int limite = m_DSadjuntos["DIRECCION"].size();
    if (ruta.size() > limite)
        throw db::DatabaseError(QStringLiteral("No se puede adjuntar un archivo cuya ruta tenga "
                                               "más de %1 caracteres; la de este archivo tiene %2")
                                    .arg(limite)
                                    .arg(ruta.size()));
    // Insert, set the path and post. The after-post hook then commits the new attachment.
    m_DSadjuntos.insert();
    m_DSadjuntos["DIRECCION"].setValue(ruta);
    m_DSadjuntos.post();
}

void TDatos::BorrarAdjuntos() {
    // Deletes from the first row until the set is empty, each deletion committed by the
    // after-delete hook. Three attachments take three deletions and three commits.
    m_DSadjuntos.first();
    while (!m_DSadjuntos.isEmpty())
        m_DSadjuntos.remove();
}
