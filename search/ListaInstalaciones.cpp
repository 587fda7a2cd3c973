/*
 * Builds the installation list's record set: the INSTALACION columns, the municipality and entity
 * names brought by two left joins, a lookup of the bis type, and three calculated fields.
 * QinstCalcFields fills the calculated fields for each row, reading its inputs through the field
 * pointers taken in the constructor. abrir rewrites the filter and word-search parts of the SQL
 * and reopens the set. paraListado builds a second, forward-only set with the same filter and
 * words, for the listing.
 */
#include "search/ListaInstalaciones.h"

#include "db/Win1252.h"

#include <QStringBuilder>

using db::FieldType;

namespace {

constexpr FieldType I = FieldType::Integer;
constexpr FieldType T = FieldType::String;

} // namespace

// The tiposBis reference is kept so that paraListado can build an identical set on the same type
// table.
ListaInstalaciones::ListaInstalaciones(db::Transaction &transaccion, db::RecordSet &tiposBis)
    : Qinst(transaccion, QStringLiteral("Qinst")), m_tiposBis(tiposBis) {
    db::RecordSet &q = Qinst;
    // The two empty parts start blank. abrir and ponerPalabras write the filter line and the
    // search line into selectSql by index.
    q.selectSql = {
        // The names of the row's municipality and entity, by its own province and codes, come
        // with the row: a municipality's code ends in "0000", an entity's does not.
        QStringLiteral(
            "select EXPEDIENTE, ENVIADO, FECHA, ID, LOCALIZA_CODIGO_PROVINCIA, "
            "LOCALIZA_ESCALERA, LOCALIZA_PISO, LOCALIZA_PORTAL, LOCALIZA_PUERTA, "
            "LOCALIZA_TIPOBIS, LOCALIZA_BIS, LOCALIZA_CODIGO_POSTAL, LOCALIZA_CODIGO_MUNICIPIO, "
            "LOCALIZA_COD_ENTIDAD_POBLAC, LOCALIZA_CALLE, SOLICITANTE_NOMBRE, "
            "NOMBRE_MUNICIPIO.NOMBRE_ENTIDAD_POBLACION as NOMBRE_MUNICIPIO, "
            "NOMBRE_ENTIDAD.NOMBRE_ENTIDAD_POBLACION as NOMBRE_ENTIDAD from INSTALACION "
            "left join VORTAN_ENTIDAD_POBLACION NOMBRE_MUNICIPIO on "
            "NOMBRE_MUNICIPIO.CODIGO_PROVINCIA = INSTALACION.LOCALIZA_CODIGO_PROVINCIA and "
            "NOMBRE_MUNICIPIO.CODIGO_ENTIDAD_POBLACION = INSTALACION.LOCALIZA_CODIGO_MUNICIPIO "
            "and INSTALACION.LOCALIZA_CODIGO_MUNICIPIO like '%0000' "
            "left join VORTAN_ENTIDAD_POBLACION NOMBRE_ENTIDAD on "
            "NOMBRE_ENTIDAD.CODIGO_PROVINCIA = INSTALACION.LOCALIZA_CODIGO_PROVINCIA and "
            "NOMBRE_ENTIDAD.CODIGO_ENTIDAD_POBLACION = INSTALACION.LOCALIZA_COD_ENTIDAD_POBLAC "
            "and INSTALACION.LOCALIZA_COD_ENTIDAD_POBLAC not like '%0000'"),
        QString(), QString(), QStringLiteral("order by ID")};
    q.addField(QStringLiteral("EXPEDIENTE"), T, 25);
    q.addField(QStringLiteral("ENVIADO"), FieldType::FixedChar, 1);
    q.addField(QStringLiteral("FECHA"), FieldType::DateTime).displayFormat =
        QStringLiteral("dd/mm/yyyy");
    q.addField(QStringLiteral("ID"), I);
    for (const char *campo : {"LOCALIZA_CODIGO_PROVINCIA", "LOCALIZA_ESCALERA", "LOCALIZA_PISO",
                              "LOCALIZA_PORTAL", "LOCALIZA_PUERTA"})
        q.addField(QLatin1String(campo), T, 25);
    q.addField(QStringLiteral("LOCALIZA_TIPOBIS"), I);
    for (const char *campo : {"LOCALIZA_BIS", "LOCALIZA_CODIGO_POSTAL", "LOCALIZA_CODIGO_MUNICIPIO",
                              "LOCALIZA_COD_ENTIDAD_POBLAC"})
        q.addField(QLatin1String(campo), T, 25);
    q.addField(QStringLiteral("LOCALIZA_CALLE"), T, 250);
    q.addField(QStringLiteral("SOLICITANTE_NOMBRE"), T, 250);
    // The joined names are kept as pointers, so QinstCalcFields reads them on every row without a
    // lookup by name.
    m_nombreMunicipio = &q.addField(QStringLiteral("NOMBRE_MUNICIPIO"), T, 250);
    m_nombreEntidad = &q.addField(QStringLiteral("NOMBRE_ENTIDAD"), T, 250);

    m_municipio = &q.addCalculatedField(QStringLiteral("Nmunicipio"), T, 250);
    // Ntipobis shows DESCRIPCION from the tiposBis row whose ID equals LOCALIZA_TIPOBIS. It has to
    // be added before the loop below, which finds it by name.
    q.addLookupField(QStringLiteral("Ntipobis"), T, 250, QStringLiteral("LOCALIZA_TIPOBIS"),
                     tiposBis, QStringLiteral("ID"), QStringLiteral("DESCRIPCION"));
    m_entidad = &q.addCalculatedField(QStringLiteral("Nentidadpoblacion"), T, 250);
    m_localizacion = &q.addCalculatedField(QStringLiteral("Localizacion"), T, 250);

    // This order is the order in which QinstCalcFields reads t[0] to t[10] and passes them to
    // localizacion. Changing one without the other puts a value in the wrong place in the address.
    const char *partes[] = {"LOCALIZA_CODIGO_PROVINCIA",
                            "LOCALIZA_CODIGO_MUNICIPIO",
                            "LOCALIZA_COD_ENTIDAD_POBLAC",
                            "LOCALIZA_CALLE",
                            "LOCALIZA_PORTAL",
                            "Ntipobis",
                            "LOCALIZA_BIS",
                            "LOCALIZA_ESCALERA",
                            "LOCALIZA_PISO",
                            "LOCALIZA_PUERTA",
                            "LOCALIZA_CODIGO_POSTAL"};
    for (size_t i = 0; i < m_partes.size(); ++i)
        m_partes[i] = &q.field(QLatin1String(partes[i]));
    q.onCalcFields = [this](db::RecordSet &r) { QinstCalcFields(r); };
    // Ordered by ID: the dialog put on the newest installation reads the last rows, not every
    // row before them. The rows are counted and their keys sought without the names: the
    // joins on the names do not add or drop rows (a code has one name at most).
    q.setKeyOrder(QStringLiteral("ID"), 64,
                  QStringLiteral("select INSTALACION.ID from INSTALACION"));
}

// The copy is a new set on the same transaction and type table, with this set's filter line and
// words, so the listing moves its own cursor and not the dialog's. The copy is set to read forward
// only.
std::unique_ptr<ListaInstalaciones> ListaInstalaciones::paraListado() const {
    std::unique_ptr<ListaInstalaciones> copia(
        new ListaInstalaciones(Qinst.transaction(), m_tiposBis));
    copia->Qinst.selectSql[LineaFiltro] = filtro();
    copia->ponerPalabras(m_palabras);
    copia->Qinst.setUnidirectional(true);
    return copia;
}

void ListaInstalaciones::abrir(const QString &filtro, const QStringList &palabras) {
    // The SQL parts are changed while the set is closed, and it is then reopened so that its rows
    // follow the new filter and words.
    Qinst.close();
    Qinst.selectSql[LineaFiltro] = filtro;
    ponerPalabras(palabras);
    Qinst.open();
}

void ListaInstalaciones::ponerPalabras(const QStringList &palabras) {
    // The words are kept so that paraListado can give a copy the same search.
    m_palabras = palabras;
    if (palabras.isEmpty()) {
        Qinst.selectSql[LineaBusqueda].clear();
        return;
    }
    // INSTALACION_BUSQUEDA's collation compares without regard to case or accents; the table
    // is narrow, so reading it whole stays cheap however many installations there are.
    QString linea = QStringLiteral("join INSTALACION_BUSQUEDA on INSTALACION_BUSQUEDA.INSTALACION "
                                   "= INSTALACION.ID");
    // Each word adds its own condition and parameter, joined by "and", so a row must contain every
    // word. Two words give "... containing :PALABRA1 and INSTALACION_BUSQUEDA.TEXTO containing
    // :PALABRA2".
    for (qsizetype i = 0; i < palabras.size(); ++i) {
        const QString nombre = QStringLiteral("PALABRA%1").arg(i + 1);
        // Because the conditions are joined by "and", one such word leaves the list empty. No
        // parameter is set for it, but its number is still used up, so the later words keep their
        // positions.
        if (!db::win1252::canEncode(palabras[i])) {
            linea += QStringLiteral(" and 1 = 0"); // no stored text holds it
            continue;
        }
        linea += QStringLiteral(" and INSTALACION_BUSQUEDA.TEXTO containing :") + nombre;
        Qinst.setParam(nombre, palabras[i]);
    }
    Qinst.selectSql[LineaBusqueda] = linea;
}

QString ListaInstalaciones::localizacion(const QString &provincia, const QString &municipio,
                                         const QString &entidad, const QString &calle,
                                         const QString &portal, const QString &tipoBis,
                                         const QString &bis, const QString &escalera,
                                         const QString &piso, const QString &puerta,
                                         const QString &codigoPostal) {
    // Built in one allocation: it is made for every row of the list.
    const QLatin1String guion(" - "), coma(", ");
    // Empty parts keep their separators: with only the province "P" and the street "C" filled in,
    // the text starts "P  -  - C, ".
    return provincia % u' ' % municipio % guion % entidad % guion % calle % coma % portal % u' ' %
           tipoBis % u' ' % bis % coma % escalera % u' ' % piso % u' ' % puerta %
           QLatin1String(" (") % codigoPostal % u')';
}

void ListaInstalaciones::QinstCalcFields(db::RecordSet &) {
    // t holds the eleven parts as text, in the order of the partes array in the constructor.
    std::array<QString, 11> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = m_partes[i]->asString();
    const QString &provincia = t[0];
    // The names are copied into the calculated fields as the values the joins gave, not as text.
    // For the address, toString turns a missing name into an empty string.
    const QVariant municipio = m_nombreMunicipio->value();
    const QVariant entidad = m_nombreEntidad->value();
    m_municipio->setValue(municipio);
    m_entidad->setValue(entidad);
    QString texto = localizacion(provincia, municipio.toString(), entidad.toString(), t[3], t[4],
                                 t[5], t[6], t[7], t[8], t[9], t[10]);
    // A text field keeps as many characters as its size.
    if (texto.size() > m_localizacion->size())
        texto.truncate(m_localizacion->size());
    m_localizacion->setValue(texto);
}
