/*
 * Turns the search dialog's date boxes and sent-state choice into two things: the where line of
 * the installation query and a sentence that describes it for the listing header. Both go through
 * leerFecha, so a half-filled box fails the same way in either. fechaSql then writes each accepted
 * date month first for the server, while descripcionFechas writes it day first for the reader.
 */
#include "search/Filtro.h"

#include "db/Errors.h"

#include <QStringList>

namespace busqueda {
namespace {

QString fechaInvalida(const QString &texto) {
    return QStringLiteral("'%1' no es una fecha válida").arg(texto);
}

// The box's mask is "!99/99/9999": day, month, year.
enum Parte { Dia, Mes, Anio };

// The last year the server stores: the day after its end has no literal.
constexpr int kUltimoAnio = 9999;

} // namespace

// Each of the three parts is trimmed before it is checked, so blanks that the mask leaves in a
// partly filled box are ignored: "5 /6 /25  " reads as day 5, month 6, year 25. An empty part or
// any character that is not a digit raises the refusal.
QDate leerFecha(const QString &texto) {
    const QStringList partes = texto.split(u'/');
    if (partes.size() != 3)
        throw db::Refusal(fechaInvalida(texto));
    int numeros[3];
    int cifras[3];
    for (int i = 0; i < 3; ++i) {
        const QString parte = partes[i].trimmed();
        bool ok = !parte.isEmpty();
        for (QChar c : parte)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            throw db::Refusal(fechaInvalida(texto));
        numeros[i] = parte.toInt();
        // cifras counts what was typed, leading zeros included, so a year typed "07" gets the
        // century added but "007" stays year 7.
        cifras[i] = int(parte.size());
    }
    int anio = numeros[Anio];
    if (cifras[Anio] <= 2) // a short year falls in the current century
        anio += QDate::currentDate().year() / 100 * 100;
    const QDate fecha(anio, numeros[Mes], numeros[Dia]);
    // QDate refuses impossible days, such as day 31 in month 2. The anio check refuses a year that
    // reads as zero.
    if (!fecha.isValid() || anio < 1)
        throw db::Refusal(fechaInvalida(texto));
    return fecha;
}

QString fechaSql(const QDate &fecha) {
    // Month first, every part zero padded: day 5, month 6, year 7 gives "06/05/0007".
    return QStringLiteral("%1/%2/%3")
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.day(), 2, 10, QLatin1Char('0'))
        .arg(fecha.year(), 4, 10, QLatin1Char('0'));
}

QString lineaFiltro(const QString &de, const QString &a, Enviado enviado) {
    QString condicion;
    // The first condition gets a blank in front of it and each later one gets " and ", which is
    // why the returned line has two blanks after "Where".
    QString separador = QStringLiteral(" ");
    auto anadir = [&](const QString &texto) {
        condicion += separador + texto;
        separador = QStringLiteral(" and ");
    };
    if (de != FechaVacia)
        anadir(QStringLiteral("fecha>='") + fechaSql(leerFecha(de)) + u'\'');
    if (a != FechaVacia) {
        const QDate hasta = leerFecha(a);
        // A to-date of 31/12/9999 has its next day in year 10000, which is past kUltimoAnio, so
        // the else branch bounds that day inclusively at its last moment instead.
        const QDate siguiente = hasta.addDays(1);
        if (siguiente.year() <= kUltimoAnio)
            anadir(QStringLiteral("fecha<'") + fechaSql(siguiente) + u'\'');
        else // the last day the server stores, up to its last moment
            anadir(QStringLiteral("fecha<='") + fechaSql(hasta) +
                   QStringLiteral(" 23:59:59.9999'"));
    }
    if (enviado == Enviado::Si)
        anadir(QStringLiteral("enviado='S'"));
    else if (enviado == Enviado::No)
        anadir(QStringLiteral("enviado='N'"));
    if (condicion.isEmpty())
        return condicion;
    return QStringLiteral("Where ") + condicion;
}

// The dates and the sent state in words.
QString descripcionFechas(const QString &de, const QString &a, Enviado enviado);

// simplified() turns every run of whitespace into one blank and trims the ends, so an empty or
// all-blank box gives an empty list.
QStringList palabras(const QString &texto) {
    return texto.simplified().split(u' ', Qt::SkipEmptyParts);
}

QString descripcionFiltro(const QString &de, const QString &a, Enviado enviado,
                          const QStringList &palabras) {
    QString seleccion = descripcionFechas(de, a, enviado);
    // The words are joined back with single blanks, so the header shows them as the query uses
    // them.
    if (!palabras.isEmpty())
        seleccion += QStringLiteral(" con «%1» en el titular, el NIF o la dirección")
                         .arg(palabras.join(u' '));
    return seleccion;
}

// Both dates are parsed again and rewritten, so "5/6/25" is shown fully padded. When from and to
// are the same day, only "el" and that day are written.
QString descripcionFechas(const QString &de, const QString &a, Enviado enviado) {
    const auto dia = [](const QString &texto) {
        return leerFecha(texto).toString(QStringLiteral("dd/MM/yyyy"));
    };
    QString fechas;
    if (de != FechaVacia && a != FechaVacia) {
        const QString desde = dia(de);
        const QString hasta = dia(a);
        fechas = desde == hasta ? QStringLiteral("el ") + desde
                                : QStringLiteral("entre el %1 y el %2").arg(desde, hasta);
    } else if (de != FechaVacia) {
        fechas = QStringLiteral("desde el ") + dia(de);
    } else if (a != FechaVacia) {
        fechas = QStringLiteral("hasta el ") + dia(a);
    }
    // Without the sent state the dates are those of the dossiers, sent or not.
    switch (enviado) {
    case Enviado::Si:
        return fechas.isEmpty() ? QStringLiteral("Enviadas") : QStringLiteral("Enviadas ") + fechas;
    case Enviado::No:
        return fechas.isEmpty() ? QStringLiteral("No enviadas")
                                : QStringLiteral("No enviadas, con fecha de envío ") + fechas;
    case Enviado::Todos:
        break;
    }
    return fechas.isEmpty() ? QStringLiteral("Todas")
                            : QStringLiteral("Con fecha de envío ") + fechas;
}

} // namespace busqueda
