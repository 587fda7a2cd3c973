// The search list at country scale. Qinst opened without a filter and moved to its last row,
// Localizacion computed for every installation (municipality and entity names found by
// province and code), against the same rows with the names joined in one statement and
// fetched bare with the client wrapper. Then one month of sending dates through the filter
// line, beside the unfiltered open. Last, the search box: each keystroke's new list (the
// select with the typed words, opened and read as far as the grid's first screen, and read
// whole) against the same select run bare with the client wrapper.

#include "bench/BenchSupport.h"
#include "bench/SchemaCurrent.h"
#include "data/UDatos.h"
#include "db/LocalTime.h"
#include "db/Statement.h"
#include "search/Filtro.h"
#include "search/ListaInstalaciones.h"
#include "tests/common/VistaSinVentana.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

const QString kUnidas = QStringLiteral(
    "select i.EXPEDIENTE, i.ENVIADO, i.FECHA, i.ID, i.LOCALIZA_CODIGO_PROVINCIA, "
    "i.LOCALIZA_ESCALERA, i.LOCALIZA_PISO, i.LOCALIZA_PORTAL, i.LOCALIZA_PUERTA, "
    "i.LOCALIZA_TIPOBIS, i.LOCALIZA_BIS, i.LOCALIZA_CODIGO_POSTAL, i.LOCALIZA_CODIGO_MUNICIPIO, "
    "i.LOCALIZA_COD_ENTIDAD_POBLAC, i.LOCALIZA_CALLE, m.NOMBRE_ENTIDAD_POBLACION, "
    "e.NOMBRE_ENTIDAD_POBLACION, t.DESCRIPCION from INSTALACION i "
    "left join VORTAN_ENTIDAD_POBLACION m on m.CODIGO_PROVINCIA = i.LOCALIZA_CODIGO_PROVINCIA "
    "and m.CODIGO_ENTIDAD_POBLACION = i.LOCALIZA_CODIGO_MUNICIPIO "
    "left join VORTAN_ENTIDAD_POBLACION e on e.CODIGO_PROVINCIA = i.LOCALIZA_CODIGO_PROVINCIA "
    "and e.CODIGO_ENTIDAD_POBLACION = i.LOCALIZA_COD_ENTIDAD_POBLAC "
    "left join TIPO_BIS t on t.ID = i.LOCALIZA_TIPOBIS");

int fetchAllRows(db::Statement &s) {
    const int n = bench::fetchAllRows(s);
    s.closeCursor();
    return n;
}

// The grid's first screen.
constexpr int kPantalla = 30;

// A statement's first `n` rows (all when fewer) through the client wrapper; the cursor closed.
int primerasFilas(db::Statement &s, int n) {
    s.openCursor();
    int filas = 0;
    while (filas < n && s.fetch())
        ++filas;
    s.closeCursor();
    return filas;
}

} // namespace

int main(int argc, char **argv) {
    const db::LocalTimeZoneOnce zone; // as the program starts
    QCoreApplication app(argc, argv);
    const bench::Target target = bench::target(argc, argv);
    VistaSinVentana vista; // the data module's boxes go to stderr
    vista.eco = true;
    bench::bringToCurrentSchema(target.database, target.password);
    TDatos datos(&vista);
    datos.Conectar(target.database, QStringLiteral("SYSDBA"), bench::login(target.password));

    // One month of sending dates, read from the boxes' texts as the dialog does.
    const QString mes = busqueda::lineaFiltro(
        QStringLiteral("01/03/2022"), QStringLiteral("31/03/2022"), busqueda::Enviado::Todos);
    // The same rows with the names joined by the server, fetched bare.
    db::Statement unidas(datos.IBTrans()), unidasMes(datos.IBTrans());
    unidas.prepare(kUnidas + QStringLiteral(" order by i.ID"));
    unidasMes.prepare(kUnidas + u' ' +
                      QString(mes).replace(QLatin1String("fecha"), QLatin1String("i.fecha")) +
                      QStringLiteral(" order by i.ID"));
    int filasUnidas = fetchAllRows(unidas); // the page cache warm for everyone

    // A list's first open reads the names of the provinces it meets; later opens reuse them.
    auto abrirYUltima = [](ListaInstalaciones &l, const QString &filtro) {
        l.abrir(filtro);
        l.Qinst.last();
        return l.Qinst.recordCount();
    };
    int filasMes = 0, filas = 0;
    ListaInstalaciones primeraMes(datos.IBTrans(), datos.QtipoBis());
    const double mesFrio = bench::medianMs(1, [&] { filasMes = abrirYUltima(primeraMes, mes); });
    ListaInstalaciones lista(datos.IBTrans(), datos.QtipoBis());
    const double todasFrio = bench::medianMs(1, [&] { filas = abrirYUltima(lista, QString()); });
    const double todas = bench::medianMs(5, [&] { filas = abrirYUltima(lista, QString()); });
    const QString ultima = lista.Qinst[QStringLiteral("Localizacion")].asString();
    const double base = bench::medianMs(5, [&] { filasUnidas = fetchAllRows(unidas); });
    std::printf("filas: %d (sentencia con los nombres unidos: %d)\n", filas, filasUnidas);
    std::printf("Localizacion de la última: %s\n", qPrintable(ultima));
    bench::report("Qinst sin filtro: abrir + última fila", todas,
                  "nombres unidos en una sentencia, a pelo", base);
    bench::report("  la primera vez (lee los nombres)", todasFrio,
                  "nombres unidos en una sentencia, a pelo", base);

    int filasUnidasMes = 0;
    const double mesCaliente = bench::medianMs(5, [&] { filasMes = abrirYUltima(lista, mes); });
    const double baseMes = bench::medianMs(5, [&] { filasUnidasMes = fetchAllRows(unidasMes); });
    std::printf("\nfiltro: %s (%d filas; unidas: %d)\n", qPrintable(mes), filasMes, filasUnidasMes);
    bench::report("Qinst filtrada por un mes: abrir + última fila", mesCaliente,
                  "Qinst sin filtro: abrir + última fila", todas);
    bench::report("Qinst filtrada por un mes: abrir + última fila", mesCaliente,
                  "el mes con los nombres unidos, a pelo", baseMes);
    bench::report("  la primera vez (lee los nombres)", mesFrio,
                  "el mes con los nombres unidos, a pelo", baseMes);
    // "&Aceptar" puts the main window on the chosen installation with a locate in
    // DSinstalacion from its first row: here the chosen row lies 2000 places down the list.
    lista.abrir(QString());
    lista.Qinst.moveTo(1999);
    const int elegida = lista.Qinst[QStringLiteral("ID")].asInteger();
    const double aceptar = bench::medianMs(1, [&] {
        datos.DSinstalacion().first();
        datos.DSinstalacion().locate(QStringLiteral("ID"), elegida);
    });
    std::printf("\n%-46s %10.3f ms\n", "Aceptar sobre la fila 2000: locate en DSinstalacion",
                aceptar);

    // The search box: what a keystroke costs, from a common word to one no row holds (the
    // whole table of words read for nothing). The floor runs the list's own select, words as
    // parameters, with the client wrapper alone: no record set, no names, no location text.
    std::printf("\nbúsqueda por titular, NIF o dirección (cada tecla abre la lista de nuevo)\n");
    bool cuadra = true;
    double peor = 0;
    for (const char *tecleado :
         {"g", "garcia", "garcia andalucia", "andalucía 4", "12345", "900012345", "zzzz"}) {
        const QStringList palabras = busqueda::palabras(QString::fromUtf8(tecleado));
        ListaInstalaciones buscada(datos.IBTrans(), datos.QtipoBis());
        buscada.abrir(QString(), palabras); // the names of the provinces met, read once
        db::Statement desnuda(datos.IBTrans());
        desnuda.prepare(buscada.Qinst.selectSql.join(u'\n'));
        for (qsizetype i = 0; i < palabras.size(); ++i)
            desnuda.setParam(QStringLiteral("PALABRA%1").arg(i + 1), palabras[i]);
        int pantalla = 0, todas = 0, pantallaDesnuda = 0, todasDesnuda = 0;
        const double tecla = bench::medianMs(7, [&] {
            buscada.abrir(QString(), palabras);
            buscada.Qinst.fetchMore(kPantalla);
            pantalla = std::min(buscada.Qinst.recordCount(), kPantalla);
        });
        const double teclaDesnuda =
            bench::medianMs(7, [&] { pantallaDesnuda = primerasFilas(desnuda, kPantalla); });
        const double entera = bench::medianMs(3, [&] {
            buscada.abrir(QString(), palabras);
            buscada.Qinst.last();
            todas = buscada.Qinst.recordCount();
        });
        const double enteraDesnuda =
            bench::medianMs(3, [&] { todasDesnuda = primerasFilas(desnuda, INT_MAX); });
        std::printf("\n«%s»: %d filas\n", tecleado, todas);
        bench::report("  tecla: abrir + primera pantalla (30 filas)", tecla,
                      "  la misma sentencia a pelo, 30 filas", teclaDesnuda);
        bench::report("  abrir + última fila", entera, "  la misma sentencia a pelo, todas",
                      enteraDesnuda);
        peor = std::max(peor, tecla);
        cuadra = cuadra && pantalla == pantallaDesnuda && todas == todasDesnuda;
    }
    std::printf("\n%-46s %10.3f ms (objetivo: menos de 100 ms)\n",
                "la tecla más lenta: abrir + primera pantalla", peor);

    if (filas != filasUnidas || filasMes != filasUnidasMes || !cuadra)
        return 1;
    return 0;
}
