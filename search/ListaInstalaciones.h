#pragma once

#include "db/RecordSet.h"

#include <array>
#include <memory>

// The search list Qinst: every installation (or those of the filter line and the search
// words) by ID, read-only,
// with the names behind its location codes and the location text Localizacion computed as
// each row is read.
//
// Nmunicipio and Nentidadpoblacion are found by the row's own province and code over the
// whole reference table, joined by the select (so an installation of any province shows its
// municipality and entity, with no statement of their own); Ntipobis is a lookup into the
// data module's QtipoBis.
class ListaInstalaciones {
public:
    // The select's four lines: the columns, the join with the search words (empty without
    // words), the filter line, the order.
    static constexpr int LineaBusqueda = 1;
    static constexpr int LineaFiltro = 2;

    ListaInstalaciones(db::Transaction &transaccion, db::RecordSet &tiposBis);
    ListaInstalaciones(const ListaInstalaciones &) = delete;
    ListaInstalaciones &operator=(const ListaInstalaciones &) = delete;

    db::RecordSet Qinst;

    QString filtro() const { return Qinst.selectSql.at(LineaFiltro); }
    const QStringList &palabras() const { return m_palabras; }
    // Closes Qinst, puts the filter line in place (empty for every installation) and the
    // search words (busqueda::palabras: each must be found, without regard to case or accents,
    // in the applicant, NIF, street, municipality, postal code or expedient; none for every
    // installation), and opens it again, on its first row. The words go to the server as
    // parameters; a word with a character that code page 1252 lacks finds nothing.
    void abrir(const QString &filtro, const QStringList &palabras = {});
    // Closes and opens Qinst with its present filter line and words.
    void reabrir() { abrir(filtro(), m_palabras); }

    // The same list for the listing: the same filter line, closed, unidirectional (read once
    // from the first row to the last, a few rows held at a time, whatever their number), its
    // names found through this list's. This list and its current row are left as they are.
    std::unique_ptr<ListaInstalaciones> paraListado() const;

    // The location text of the current row, as Localizacion holds it.
    static QString localizacion(const QString &provincia, const QString &municipio,
                                const QString &entidad, const QString &calle, const QString &portal,
                                const QString &tipoBis, const QString &bis, const QString &escalera,
                                const QString &piso, const QString &puerta,
                                const QString &codigoPostal);

private:
    void QinstCalcFields(db::RecordSet &);

    // The join line and the parameters of the words.
    void ponerPalabras(const QStringList &palabras);

    db::RecordSet &m_tiposBis;
    QStringList m_palabras;
    // Fields read by the calculation, in the order of localizacion()'s parameters
    // (municipality and entity codes where the names go).
    std::array<db::Field *, 11> m_partes{};
    db::Field *m_nombreMunicipio = nullptr; // the names as the select reads them
    db::Field *m_nombreEntidad = nullptr;
    db::Field *m_municipio = nullptr;
    db::Field *m_entidad = nullptr;
    db::Field *m_localizacion = nullptr;
};
