// One desk of the load test: the data module as the main window drives it, without the
// window. Every operation is finished (saved or dropped) before the next one begins, as a
// person at a desk does.

#include "tests/carga/Carga.h"
#include "tests/carga/Registro.h"

#include "data/UDatos.h"
#include "tests/common/VistaSinVentana.h"

#include <QRandomGenerator>
#include <QThread>

namespace carga {
namespace {

using db::RecordSet;
using registro::ahora;
using registro::canonico;

// One column of a record and the value the desk wrote to it; guardar writes each saved one down as
// a "C" line with the value passed through canonico.
struct Cambio {
    QString columna;
    QVariant valor;
};

// Ten digits whose last is the check digit of the first nine.
QString expedienteValido(qint64 base) {
    // Keeps the last nine digits of base, left-padded with zeros. For base 1 that is "000000001";
    // only the last weight, 2, meets a non-zero digit, so suma is 2, r is 2 and the result is
    // "0000000012".
    const QString nueve = QString::number(base % 1000000000).rightJustified(9, u'0');
    static constexpr int kPesos[9] = {2, 9, 8, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (int i = 0; i < 9; ++i)
        suma += kPesos[i] * (nueve[i].unicode() - u'0');
    // A remainder of 10 becomes check digit 0, so the result always has exactly ten digits.
    const int r = suma % 11;
    return nueve + QString::number(r == 10 ? 0 : r);
}

// One desk's working session over one data module. The random generator is seeded from the Puesto,
// so the same seed gives the same sequence of choices, though not the same timing.
class Escritorio {
public:
    // The window's part remembers the boxes, so that a refusal shown in one reaches the record.
    Escritorio(const Puesto &p, TDatos &datos, VistaSinVentana &vista)
        : m_p(p), m_datos(datos), m_vista(vista), m_reg(p.registro), m_rng(p.semilla) {}

    void trabajar() {
        // The end time is segundos times a million in ahora()'s units, so the loop runs for the
        // desk's seconds and then stops between operations.
        const qint64 fin = ahora() + qint64(m_p.segundos) * 1000000;
        while (ahora() < fin) {
            // Shares out of 100: move 22, edit installation 30, edit derivación 8, insert
            // installation 6, add armario 6, add derivación 6, copy 3, delete own 7, refresh 12.
            const int op = int(m_rng.bounded(100));
            try {
                if (op < 22)
                    moverse();
                else if (op < 52)
                    editarInstalacion();
                else if (op < 60)
                    editarDerivacion();
                else if (op < 66)
                    insertarInstalacion();
                else if (op < 72)
                    anadirArmario();
                else if (op < 78)
                    anadirDerivacion();
                else if (op < 81)
                    copiar();
                else if (op < 88)
                    borrarPropia();
                else
                    refrescar();
            } catch (const db::DatabaseError &e) {
                // Only the first line of the message is written down. All four sets are then
                // cancelled, so no half-made edit is carried into the next operation.
                rechazo("operación", e.message());
                descartar();
                // A message saying the row was deleted means the list is out of date. It is
                // reopened, and an error while reopening is only written down, because this
                // already runs inside a handler.
                if (e.message().contains(QLatin1String("ha borrado")))
                    reabrirSinFallar();
            } catch (const db::Abort &) {
                // An Abort carries no text of its own, so the refusal is taken from the last box
                // the view showed.
                rechazo("operación", m_vista.ultimoAviso());
                descartar();
            }
            // A person reads the screen between two operations.
            QThread::usleep(m_rng.bounded(2000, 25000));
        }
        // Drops whatever is still being edited when the time is up.
        descartar();
    }

private:
    RecordSet &inst() { return m_datos.DSinstalacion(); }

    // Builds "P<desk> <que> Ñ<seq>"; m_seq is bumped on each call, so values never repeat within a
    // desk. For example, desk 3, "CALLE", seq 7 gives "P3 CALLE Ñ7". When largo is given, one call
    // in four pads the value to that length with '·'.
    QString texto(const char *que, int largo = 0) {
        QString t =
            QStringLiteral("P%1 %2 Ñ%3").arg(m_p.numero).arg(QLatin1String(que)).arg(++m_seq);
        // Now and then a value at the column's full length.
        if (largo > 0 && m_rng.bounded(4) == 0)
            t = t.leftJustified(largo, u'·');
        return t;
    }

    // An "R" line holds the time, the operation's name and the first line of the message.
    void rechazo(const char *op, const QString &mensaje) {
        m_reg.linea({QStringLiteral("R"), QString::number(ahora()), QString::fromUtf8(op),
                     mensaje.section(u'\n', 0, 0)});
    }

    // Children are cancelled before the installation. Each cancel has its own try, so one failure
    // does not leave the other sets in edit.
    void descartar() {
        for (RecordSet *s :
             {&m_datos.DSarmarios(), &m_datos.DSderivaciones(), &m_datos.DSadjuntos(), &inst()}) {
            try {
                s->cancel();
            } catch (const std::exception &) {
                // The edit goes all the same.
            }
        }
    }

    // Holds the confirmed operation's kind ("I" for insert, "B" for delete), its start and end
    // times, the table, the row's ID and the parent's ID (0 for installations).
    void confirmado(const char *tipo, qint64 t0, qint64 t1, const QString &tabla, int id,
                    int padre) {
        m_reg.linea({QLatin1String(tipo), QString::number(t0), QString::number(t1), tabla,
                     QString::number(id), QString::number(padre)});
    }

    // Posts; on success writes each change down with the post's times. A refusal is written
    // down too, then the desk either saves its edit again (keeps it over the other desk's)
    // or drops it.
    bool guardar(RecordSet &s, const QString &tabla, int padre, const QList<Cambio> &cambios,
                 bool insercion) {
        // The ID is read before posting, so an insertion is logged with the ID the record held
        // before the post.
        const int id = s["ID"].asInteger();
        // The loop runs at most twice: a retry is allowed only when intento is 0.
        for (int intento = 0;; ++intento) {
            QString mensaje;
            const qint64 t0 = ahora();
            bool ok = false;
            try {
                s.post();
                ok = true;
            } catch (const db::DatabaseError &e) {
                mensaje = e.message();
            } catch (const db::Abort &) {
                mensaje = m_vista.ultimoAviso();
            }
            const qint64 t1 = ahora();
            // Every attempt writes a "G" line with its times and 1 or 0, whether or not the post
            // succeeded.
            m_reg.linea({QStringLiteral("G"), QString::number(t0), QString::number(t1),
                         ok ? QStringLiteral("1") : QStringLiteral("0")});
            if (ok) {
                if (insercion)
                    confirmado("I", t0, t1, tabla, id, padre);
                // Every change gets the same t0 and t1, the interval in which the post took
                // effect.
                for (const Cambio &c : cambios)
                    m_reg.linea({QStringLiteral("C"), QString::number(t0), QString::number(t1),
                                 tabla, QString::number(id), QString::number(padre), c.columna,
                                 canonico(c.valor)});
                return true;
            }
            rechazo(insercion ? "alta" : "guardar", mensaje);
            const bool borrado = mensaje.contains(QLatin1String("ha borrado"));
            // A retry needs all of these: the set still in edit, an update rather than an insert,
            // the row not deleted, the first attempt, and a coin toss. So about half of refused
            // updates are posted once more, over the other desk's values.
            if (s.editing() && !insercion && !borrado && intento == 0 && m_rng.bounded(2) == 0)
                continue;
            descartar();
            if (borrado)
                reabrir();
            return false;
        }
    }

    // Does nothing on an empty list. Choice 3 goes to one of this desk's own rows, if it has any;
    // the default choice jumps to a random index from 0 to recordCount minus one.
    void moverse() {
        if (inst().isEmpty())
            return;
        switch (m_rng.bounded(5)) {
        case 0:
            inst().next();
            break;
        case 1:
            inst().prior();
            break;
        case 2:
            inst().first();
            break;
        case 3:
            if (!m_propias.isEmpty())
                inst().locate(QStringLiteral("ID"),
                              m_propias[int(m_rng.bounded(qsizetype(m_propias.size())))]);
            break;
        default:
            inst().moveTo(int(m_rng.bounded(inst().recordCount())));
        }
    }

    void editarInstalacion() {
        if (inst().isEmpty())
            return;
        inst().edit();
        QList<Cambio> cambios;
        // One or two changes are drawn. A column drawn twice is skipped, so two draws can still
        // leave a single change.
        const int n = 1 + int(m_rng.bounded(2));
        for (int i = 0; i < n; ++i) {
            Cambio c;
            switch (m_rng.bounded(6)) {
            case 0:
                c = {QStringLiteral("SOLICITANTE_NOMBRE"), texto("NOMBRE")};
                break;
            case 1:
                c = {QStringLiteral("LOCALIZA_CALLE"), texto("CALLE", 250)};
                break;
            case 2:
                c = {QStringLiteral("SOLICITANTE_TELEFONO"),
                     QStringLiteral("%1-%2").arg(m_p.numero).arg(++m_seq)};
                break;
            case 3:
                c = {QStringLiteral("SOLICITANTE_NOTA"), texto("NOTA", 250)};
                break;
            case 4:
                // Desk number plus seq/1000 plus 0.1; for example desk 2, seq 5 gives 2.105.
                c = {QStringLiteral("POTENCIA"), m_p.numero + (++m_seq) / 1000.0 + 0.1};
                break;
            default:
                ++m_seq;
                // Every part comes from m_seq, except the seconds, which come from the desk
                // number. With seq 30 this is day offset 30, time 06:30, milliseconds 30.
                c = {QStringLiteral("FECHA"), QDateTime(QDate(2025, 1, 1).addDays(m_seq % 700),
                                                        QTime(int(m_seq % 24), int(m_seq % 60),
                                                              m_p.numero % 60, int(m_seq % 1000)))};
            }
            bool repetida = false;
            for (const Cambio &otro : cambios)
                repetida = repetida || otro.columna == c.columna;
            if (repetida)
                continue;
            inst()[c.columna].setValue(c.valor);
            cambios << c;
        }
        guardar(inst(), QStringLiteral("INSTALACION"), 0, cambios, false);
    }

    void editarDerivacion() {
        RecordSet &d = m_datos.DSderivaciones();
        if (inst().isEmpty() || d.isEmpty())
            return;
        d.moveTo(int(m_rng.bounded(d.recordCount())));
        // The parent ID is read from the derivación's own INSTALACION column before the edit
        // starts.
        const int padre = d["INSTALACION"].asInteger();
        d.edit();
        const Cambio c = m_rng.bounded(2)
                             ? Cambio{QStringLiteral("OBSERVACIONES"), texto("OBS", 250)}
                             : Cambio{QStringLiteral("ESCALERA"), texto("E")};
        d[c.columna].setValue(c.valor);
        guardar(d, QStringLiteral("INSTALACION_DERIVACIONES"), padre, {c}, false);
    }

    void insertarInstalacion() {
        inst().insert();
        const QList<Cambio> cambios = {
            {QStringLiteral("EXPEDIENTE"),
             expedienteValido(qint64(m_p.numero) * 10000000 + ++m_seq)},
            {QStringLiteral("SOLICITANTE_NOMBRE"), texto("ALTA")},
            {QStringLiteral("LOCALIZA_CALLE"), texto("CALLE ALTA")},
        };
        for (const Cambio &c : cambios)
            inst()[c.columna].setValue(c.valor);
        // The ID is read after the values are set and before the post. It joins m_propias only if
        // the insert is saved.
        const int id = inst()["ID"].asInteger();
        if (guardar(inst(), QStringLiteral("INSTALACION"), 0, cambios, true))
            m_propias << id;
    }

    void anadirArmario() {
        if (inst().isEmpty())
            return;
        RecordSet &a = m_datos.DSarmarios();
        const int padre = inst()["ID"].asInteger();
        a.insert();
        const QList<Cambio> cambios = {
            {QStringLiteral("N_COLUMNAS"), m_p.numero * 100000 + ++m_seq},
            {QStringLiteral("N_CELDAS"), int(m_rng.bounded(1, 40))},
        };
        for (const Cambio &c : cambios)
            a[c.columna].setValue(c.valor);
        guardar(a, QStringLiteral("INSTALACION_ARMARIO"), padre, cambios, true);
    }

    void anadirDerivacion() {
        if (inst().isEmpty())
            return;
        RecordSet &d = m_datos.DSderivaciones();
        const int padre = inst()["ID"].asInteger();
        d.insert();
        const QList<Cambio> cambios = {
            {QStringLiteral("ESCALERA"), texto("ESC")},
            {QStringLiteral("OBSERVACIONES"), texto("NUEVA", 250)},
            {QStringLiteral("SECCION_FUERZA"), 1.5 + double(m_rng.bounded(100)) / 10.0},
        };
        for (const Cambio &c : cambios)
            d[c.columna].setValue(c.valor);
        guardar(d, QStringLiteral("INSTALACION_DERIVACIONES"), padre, cambios, true);
    }

    void copiar() {
        if (inst().isEmpty())
            return;
        const qint64 t0 = ahora();
        // A copy is logged as an insertion into INSTALACION with parent 0 and becomes one of this
        // desk's own rows.
        const int nueva = m_datos.CopiarInstalacion();
        confirmado("I", t0, ahora(), QStringLiteral("INSTALACION"), nueva, 0);
        m_propias << nueva;
    }

    void borrarPropia() {
        if (m_propias.isEmpty())
            return;
        const int i = int(m_rng.bounded(qsizetype(m_propias.size())));
        const int id = m_propias[i];
        // When the row can no longer be found, its ID is forgotten and nothing is logged.
        if (!inst().locate(QStringLiteral("ID"), id)) {
            m_propias.removeAt(i);
            return;
        }
        const qint64 t0 = ahora();
        inst().remove();
        confirmado("B", t0, ahora(), QStringLiteral("INSTALACION"), id, 0);
        m_propias.removeAt(i);
    }

    // The list as it is now: the current row read again, or the whole list reopened on
    // the same installation.
    void refrescar() {
        // Half the time, and only when the list has rows, the current row is read again; otherwise
        // the whole list is reopened.
        if (m_rng.bounded(2) == 0 && !inst().isEmpty())
            inst().refresh();
        else
            reabrir();
    }

    void reabrirSinFallar() {
        try {
            reabrir();
        } catch (const db::DatabaseError &e) {
            rechazo("reabrir", e.message());
        }
    }

    void reabrir() {
        // The current ID is kept before closing, so after reopening the cursor goes back to the
        // same installation; on an empty list it stays null and no locate is done.
        const QVariant id = inst().isEmpty() ? QVariant() : inst()["ID"].value();
        inst().close();
        inst().open();
        if (!id.isNull())
            inst().locate(QStringLiteral("ID"), id);
    }

    const Puesto &m_p;
    TDatos &m_datos;
    VistaSinVentana &m_vista;
    registro::Archivo m_reg;
    QRandomGenerator m_rng;
    // A counter shared by every generated value, which keeps values unique within this desk.
    int m_seq = 0;
    // IDs this desk inserted or copied; these are the only rows it deletes, and the only ones
    // choice 3 of moverse goes to.
    QList<int> m_propias;
};

} // namespace

// Connects as SYSDBA; the callback fills its second argument with the desk's key and accepts. It
// then runs the desk until its time is up, closes the module and always returns 0.
int trabajar(const Puesto &puesto) {
    VistaSinVentana vista;
    TDatos datos(&vista);
    const QString clave = puesto.clave;
    datos.Conectar(puesto.conexion, QStringLiteral("SYSDBA"), [clave](QString &, QString &c) {
        c = clave;
        return true;
    });
    Escritorio(puesto, datos, vista).trabajar();
    try {
        // An error on closing is printed to stderr as user text and does not end the run.
        datos.Cerrar();
    } catch (const std::exception &) {
        // What the desk left pending could not be saved: said, as the program's box would
        // say it; the check that follows finds what was lost.
        std::fprintf(stderr, "%s\n", qPrintable(db::userText(std::current_exception())));
    }
    return 0;
}

} // namespace carga
