// A desk far from its server. The data module alone, as start-up connects it, works on a copy
// of the benchmark database through the local Firebird server: straight to 127.0.0.1:3050,
// then through DelayProxy at several one-way delays. The steps: start-up, a navigator step, a
// save of one field, GuardarPendientes with nothing pending, the search dialog's open, an
// attachment, the bulletin printed to a PDF file, a copy of an installation and the bulletin
// mailed to an SMTP peer on the loopback (python3-aiosmtpd). For each, the round trips (the
// turnarounds the relay counts: they do not depend on the machine's load) and the time
// (median of several runs). Last, Firebird's wire compression off and on over a narrow link.
//
//   bench_remoto [--rapido] BASEDEDATOS.fdb [clave]
//
// The database is a local file (the country-scale one of tools/bancos.sh, or any other, such
// as a demo database for a quick run); it is copied into a temporary folder that the server
// can open, so the steps that write (a save, attachments, a copy) leave it as it was.
// --rapido runs fewer times and only at 0 and 10 ms; TRELMA_REMOTO_RETARDOS="0,10,25" chooses
// the delays (milliseconds each way).

#include "bench/BenchSupport.h"
#include "bench/DelayProxy.h"
#include "bench/SchemaCurrent.h"
#include "data/UDatos.h"
#include "db/LocalTime.h"
#include "db/Statement.h"
#include "documents/Documentos.h"
#include "search/Ubinstalacion.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/SmtpPeer.h"
#include "tests/common/VistaSinVentana.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

struct Link {
    QString name;
    bool proxied = false;
    int delayMs = 0;
    std::int64_t bandwidth = 0; // bytes per second; 0: no limit
    bool compressed = false;
};

// What one step cost over one link, run after run.
struct Figures {
    std::vector<double> ms;
    std::vector<std::int64_t> turnarounds;
    std::vector<std::int64_t> bytesToClient;
};

std::int64_t medianOf(std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

// Every list and detail the main window shows at start-up, read whole as its controls read
// them. Not Qarmcol: the data module opens it only to check a cabinet before its post, and
// closes it then; kept open here, it would follow every move as the program's never does.
void openLists(TDatos &d) {
    for (db::RecordSet *s : {&d.DSarmarios(),
                             &d.DSderivaciones(),
                             &d.DSadjuntos(),
                             &d.DSinstalador(),
                             &d.DSgestores(),
                             &d.Qinstalador(),
                             &d.Qacometida(),
                             &d.Qtiposum(),
                             &d.Qcable(),
                             &d.Qtipocaja(),
                             &d.QintensidadBase(),
                             &d.Qintensidadfusible(),
                             &d.Qtipotension(),
                             &d.Qubicacion(),
                             &d.Qnaturaleza(),
                             &d.Qsituacionportal(),
                             &d.Qcentralizacion(),
                             &d.Qlocalizacion(),
                             &d.QtipoBis(),
                             &d.Qcgp(),
                             &d.Qprovincias(),
                             &d.Qmunicipios(),
                             &d.Qentidadespoblacion(),
                             &d.Qtipoarmario(),
                             &d.Qdisposicion(),
                             &d.QdispocionDI(),
                             &d.Qtipoderivacion()}) {
        if (!s->active())
            s->open();
        s->fetchAll();
    }
}

// What a navigator step shows: the details and the two location lists, read whole.
void fetchShown(TDatos &d) {
    for (db::RecordSet *s : {&d.DSarmarios(), &d.DSderivaciones(), &d.DSadjuntos(),
                             &d.Qmunicipios(), &d.Qentidadespoblacion()})
        s->fetchAll();
}

class Bench {
public:
    Bench(QString password, bool quick) : m_password(std::move(password)), m_quick(quick) {
        m_modal.leaveAlone("TFemailenviar");
        // A window nobody expected says what it says: its title and texts.
        m_modal.describe = [](QWidget *w) {
            QStringList texts{QLatin1String(w->metaObject()->className()),
                              ModalAnswers::shownTitle(w)};
            for (const QLabel *l : w->findChildren<QLabel *>())
                texts << l->text();
            for (const QPlainTextEdit *e : w->findChildren<QPlainTextEdit *>())
                texts << e->toPlainText();
            return texts.join(u'|');
        };
    }
    bool ready() const { return m_peer.started(); }

    // The database file the next links work on, through the server.
    void setDatabase(const QString &path) { m_path = path; }
    const QString &database() const { return m_path; }

    // Runs every step over `link`, keeping the figures under the link's name.
    void run(const Link &link);
    // Start-up, a navigator step and the search's open, for the compression comparison.
    void runNarrow(const Link &link);
    void print(const std::vector<Link> &links) const;

private:
    QString connection(const Link &link) const {
        return link.proxied ? QStringLiteral("127.0.0.1/%1:%2").arg(m_proxy->port()).arg(m_path)
                            : QStringLiteral("127.0.0.1:%1").arg(m_path);
    }
    void setLink(const Link &link) {
        if (link.proxied && !m_proxy)
            m_proxy = std::make_unique<bench::DelayProxy>("127.0.0.1", 3050);
        if (m_proxy) {
            m_proxy->setDelay(std::chrono::milliseconds(link.delayMs));
            m_proxy->setBandwidth(link.bandwidth);
        }
    }
    std::unique_ptr<TDatos> connect(const Link &link) {
        auto d = std::make_unique<TDatos>(&m_vista);
        d->IBDB().wireCompression = link.compressed;
        d->Conectar(connection(link), QStringLiteral("SYSDBA"), bench::login(m_password));
        return d;
    }
    // One timed run of f, with the relay's counts of it when there is a relay.
    void measure(Figures &fig, const Link &link, const std::function<void()> &f) {
        if (link.proxied)
            m_proxy->resetCounters();
        QElapsedTimer t;
        t.start();
        f();
        fig.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (link.proxied) {
            const auto c = m_proxy->counters();
            fig.turnarounds.push_back(c.turnarounds);
            fig.bytesToClient.push_back(c.bytesToClient);
        }
    }
    int runs(int usual, const Link &link) const {
        if (m_quick || link.delayMs >= 25 || link.bandwidth > 0)
            return std::max(1, usual / 3);
        return usual;
    }
    Figures &figures(const QString &step, const Link &link) {
        if (std::find(m_steps.begin(), m_steps.end(), step) == m_steps.end())
            m_steps.push_back(step);
        return m_figures[{step, link.name}];
    }
    void startUp(const Link &link, int times);
    void navigatorSteps(TDatos &d, const Link &link, int times);
    void openSearch(TDatos &d, const Link &link, int times);
    void printBulletin(TDatos &d, const Link &link, int times);
    void mailBulletin(TDatos &d, const Link &link);

    QString m_path, m_password;
    bool m_quick;
    VistaSinVentana m_vista;
    std::unique_ptr<bench::DelayProxy> m_proxy;
    // The main window the bulletin's windows belong to, the answers a user gives them, the
    // folder the PDF files go to and the SMTP peer the mail goes to.
    QWidget m_principal;
    ModalAnswers m_modal;
    QTemporaryDir m_printed;
    int m_printedFiles = 0;
    SmtpPeer m_peer{QStringLiteral("normal")};
    std::vector<QString> m_steps;
    std::map<std::pair<QString, QString>, Figures> m_figures;
};

const QString kArranque = QStringLiteral("arranque (conectar, DSinstalacion, última, listas)");
const QString kPaso = QStringLiteral("paso del navegador (next y sus reglas)");
const QString kGuardar = QStringLiteral("guardar un campo (edit, valor, post, commit)");
const QString kPendientes = QStringLiteral("GuardarPendientes sin nada pendiente");
const QString kBusqueda = QStringLiteral("abrir la búsqueda");
const QString kAdjuntar = QStringLiteral("adjuntar un archivo");
const QString kCopiar = QStringLiteral("copiar una instalación");
const QString kImprimir = QStringLiteral("boletín impreso a PDF");
const QString kCorreo = QStringLiteral("boletín por correo (E-mail)");

void Bench::startUp(const Link &link, int times) {
    Figures &fig = figures(kArranque, link);
    for (int i = 0; i < times; ++i) {
        std::unique_ptr<TDatos> d;
        measure(fig, link, [&] {
            d = connect(link);
            openLists(*d);
        });
        d->Cerrar();
    }
}

void Bench::navigatorSteps(TDatos &d, const Link &link, int times) {
    // From the first installation, so that every link walks the same rows.
    d.DSinstalacion().first();
    fetchShown(d);
    Figures &fig = figures(kPaso, link);
    for (int i = 0; i < times; ++i)
        measure(fig, link, [&] {
            d.DSinstalacion().next();
            fetchShown(d);
        });
}

void Bench::openSearch(TDatos &d, const Link &link, int times) {
    // The first open of the dialog, as the main window's magnifier does it: pending edits
    // saved, the dialog made (its list opened), refreshed, put on the current installation
    // and shown.
    Figures &fig = figures(kBusqueda, link);
    for (int i = 0; i < times; ++i) {
        std::unique_ptr<TFbinstalacion> dialog;
        measure(fig, link, [&] {
            d.GuardarPendientes();
            dialog = std::make_unique<TFbinstalacion>(d, nullptr);
            dialog->Refrescar();
            dialog->Posicionar(d.DSinstalacion()["ID"].asInteger());
            dialog->show();
            settle();
        });
        dialog.reset();
        settle();
    }
}

void Bench::printBulletin(TDatos &d, const Link &link, int times) {
    // "Imprimir" with the setup dialog answered at once: to a file. The time includes the
    // answer's wait for the dialog to come up (a few milliseconds); the round trips do not.
    Figures &fig = figures(kImprimir, link);
    for (int i = 0; i < times; ++i) {
        // A new file each time: an existing one would make the dialog ask first.
        const QString file =
            m_printed.filePath(QStringLiteral("boletin%1.pdf").arg(m_printedFiles++));
        m_modal.push([file](QWidget *w) {
            w->findChild<QRadioButton *>(QStringLiteral("destinoArchivo"))->click();
            w->findChild<QLineEdit *>(QStringLiteral("archivo"))->setText(file);
            ModalAnswers::press(QStringLiteral("Aceptar"))(w);
        });
        measure(fig, link, [&] {
            imprimirBoletin(d, &m_principal, QStringLiteral(REPORTS_DIR), m_printed.path());
        });
        if (!QFileInfo(file).size())
            throw db::DatabaseError(
                QStringLiteral("El boletín no se ha escrito en %1; ventanas: %2")
                    .arg(file, m_modal.takeSeen().join(QStringLiteral(", "))));
    }
}

void Bench::mailBulletin(TDatos &d, const Link &link) {
    // The office's installer and manager with the SMTP peer's address, and the installation
    // with one attachment that exists (the benchmark database names files that do not).
    {
        db::Statement s(d.IBTrans());
        for (const QString &sql :
             {QStringLiteral("update or insert into INSTALADOR (ID, NOMBRE, CORREO, "
                             "SMTP_SERVIDOR) values (1, 'INSTALACIONES REMOTAS, S.L.', "
                             "'oficina@instalaciones.test', '%1') matching (ID)")
                  .arg(m_peer.host()),
              QStringLiteral("update or insert into GESTORES (ID, NOMBRE, EMAIL) values (1, "
                             "'DISTRIBUIDORA', 'gestor@distribuidora.test') matching (ID)")}) {
            s.prepare(sql);
            s.execute();
        }
        d.IBTrans().commitRetaining();
    }
    // Read again, as another desk's change is seen: the lists, then the installation's names.
    for (db::RecordSet *s : {&d.DSinstalador(), &d.DSgestores(), &d.Qinstalador()}) {
        s->close();
        s->open();
    }
    d.DSinstalacion().refresh();
    d.BorrarAdjuntos();
    const QString attachment = m_printed.filePath(QStringLiteral("plano.pdf"));
    QFile f(attachment);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(20'000, 'x'));
    f.close();
    d.Adjuntar(attachment);

    // "E-mail": the confirmation answered yes, the mail window on its own, the success box.
    m_modal.takeSeen();
    m_modal.push(ModalAnswers::press(QStringLiteral("Si")));
    m_modal.push(ModalAnswers::ok());
    Figures &fig = figures(kCorreo, link);
    measure(fig, link, [&] {
        enviarPorCorreo(d, &m_principal, QStringLiteral(REPORTS_DIR), m_printed.path());
    });
    if (m_modal.pending() != 0 || d.DSinstalacion()["ENVIADO"].asString() != u"S")
        throw db::DatabaseError(QStringLiteral("El envío no ha terminado como debe; ventanas: %1")
                                    .arg(m_modal.takeSeen().join(QStringLiteral(", "))));
}

void Bench::run(const Link &link) {
    setLink(link);
    std::printf("\n== %s\n", qPrintable(link.name));
    std::fflush(stdout);
    startUp(link, runs(3, link));
    std::unique_ptr<TDatos> d = connect(link);
    openLists(*d);
    navigatorSteps(*d, link, runs(20, link));

    db::RecordSet &inst = d->DSinstalacion();
    Figures &save = figures(kGuardar, link);
    for (int i = 0; i < runs(9, link); ++i)
        measure(save, link, [&] {
            inst.edit();
            inst["SOLICITANTE_NOTA"].setText(QStringLiteral("Llamar antes de ir (%1)").arg(i));
            inst.post();
            d->GuardarPendientes();
        });
    Figures &pending = figures(kPendientes, link);
    for (int i = 0; i < runs(9, link); ++i)
        measure(pending, link, [&] { d->GuardarPendientes(); });

    openSearch(*d, link, runs(3, link));

    QTemporaryDir files;
    const QString attachment = files.filePath(QStringLiteral("plano.pdf"));
    QFile(attachment).open(QIODevice::WriteOnly);
    Figures &attach = figures(kAdjuntar, link);
    for (int i = 0; i < runs(6, link); ++i)
        measure(attach, link, [&] { d->Adjuntar(attachment); });

    printBulletin(*d, link, runs(3, link));
    // After the edits: a sent installation is closed to them.
    mailBulletin(*d, link);
    Figures &copy = figures(kCopiar, link);
    measure(copy, link, [&] { d->CopiarInstalacion(); });
    d->Cerrar();
}

void Bench::runNarrow(const Link &link) {
    setLink(link);
    std::printf("\n== %s\n", qPrintable(link.name));
    std::fflush(stdout);
    startUp(link, 1);
    std::unique_ptr<TDatos> d = connect(link);
    openLists(*d);
    navigatorSteps(*d, link, 10);
    openSearch(*d, link, 1);
    d->Cerrar();
}

void Bench::print(const std::vector<Link> &links) const {
    std::printf("\n%-52s", "paso: idas y vueltas | mediana en ms");
    for (const Link &l : links)
        std::printf(" %20s", qPrintable(l.name));
    std::printf("\n");
    for (const QString &step : m_steps) {
        bool any = false;
        for (const Link &l : links)
            any = any || m_figures.count({step, l.name});
        if (!any)
            continue;
        std::printf("%-52s", qPrintable(step));
        for (const Link &l : links) {
            const auto it = m_figures.find({step, l.name});
            if (it == m_figures.end()) {
                std::printf(" %20s", "");
                continue;
            }
            const Figures &f = it->second;
            const QString rt = f.turnarounds.empty() ? QStringLiteral("–")
                                                     : QString::number(medianOf(f.turnarounds));
            std::printf(" %9s | %8.1f", qPrintable(rt), bench::median(f.ms));
        }
        std::printf("\n");
    }
    // On a narrow link what crosses it counts as much as the turnarounds.
    if (std::any_of(links.begin(), links.end(), [](const Link &l) { return l.bandwidth > 0; })) {
        std::printf("\n%-52s", "kB del servidor al puesto (mediana por vez)");
        for (const Link &l : links)
            std::printf(" %20s", qPrintable(l.name));
        std::printf("\n");
        for (const QString &step : m_steps) {
            std::printf("%-52s", qPrintable(step));
            for (const Link &l : links) {
                const auto it = m_figures.find({step, l.name});
                if (it == m_figures.end() || it->second.bytesToClient.empty())
                    std::printf(" %20s", "");
                else
                    std::printf(" %20.1f", double(medianOf(it->second.bytesToClient)) / 1000);
            }
            std::printf("\n");
        }
    }
    // Where the counts moved: from run to run, or from one link to another. The client asks
    // for the next rows before the application has read the last ones, and a reply may come
    // back between two requests it did not wait for (most often with no delay at all), so the
    // steps that read many rows count a little differently from run to run.
    for (const QString &step : m_steps) {
        QStringList ranges;
        std::optional<std::pair<std::int64_t, std::int64_t>> first;
        bool moved = false;
        for (const Link &l : links) {
            const auto it = m_figures.find({step, l.name});
            if (it == m_figures.end() || it->second.turnarounds.empty())
                continue;
            const auto [lo, hi] =
                std::minmax_element(it->second.turnarounds.begin(), it->second.turnarounds.end());
            const std::pair<std::int64_t, std::int64_t> range{*lo, *hi};
            moved = moved || *lo != *hi || (first && *first != range);
            if (!first)
                first = range;
            ranges << QStringLiteral("%1: %2–%3").arg(l.name).arg(*lo).arg(*hi);
        }
        if (moved)
            std::printf("  idas y vueltas de «%s» por vez (mín–máx): %s\n", qPrintable(step),
                        qPrintable(ranges.join(QStringLiteral("; "))));
    }
}

} // namespace

int main(int argc, char **argv) {
    const db::LocalTimeZoneOnce zone; // as the program starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool quick = args.removeAll(QStringLiteral("--rapido")) > 0;
    if (args.isEmpty() || !QFileInfo(args[0]).isFile()) {
        std::fprintf(stderr, "uso: bench_remoto [--rapido] BASEDEDATOS.fdb [clave]\n"
                             "(un archivo local: se copia y se abre a través del servidor "
                             "Firebird de 127.0.0.1:3050)\n");
        return 2;
    }
    const QString password = args.size() > 1 ? args[1] : QStringLiteral("masterkey");

    // Copies the server (its own user) may open and write: one brought to the current schema,
    // and from it a fresh one for each link, so that every link starts from the same rows
    // (the steps save, attach and copy).
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    int copies = 0;
    const auto copyOf = [&](const QString &from) {
        const QString to = dir.filePath(QStringLiteral("remoto%1.fdb").arg(copies++));
        if (!QFile::copy(from, to))
            return QString();
        QFile::setPermissions(to, QFileDevice::Permissions(0x6666));
        return to;
    };
    const QString master = copyOf(args[0]);
    if (master.isEmpty()) {
        std::fprintf(stderr, "no se puede copiar %s en %s\n", qPrintable(args[0]),
                     qPrintable(dir.path()));
        return 1;
    }
    try {
        bench::bringToCurrentSchema(QStringLiteral("127.0.0.1:") + master, password);
    } catch (const db::DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    const auto fresh = [&] {
        const QString path = copyOf(master);
        if (path.isEmpty())
            throw db::DatabaseError(QStringLiteral("No se puede copiar %1").arg(master));
        return path;
    };

    QList<int> delays = quick ? QList<int>{0, 10} : QList<int>{0, 10, 25};
    if (const QString chosen = qEnvironmentVariable("TRELMA_REMOTO_RETARDOS"); !chosen.isEmpty()) {
        delays.clear();
        for (const QString &ms : chosen.split(u','))
            delays << ms.trimmed().toInt();
    }
    std::vector<Link> links{{QStringLiteral("directo"), false, 0, 0, false}};
    for (int ms : delays)
        links.push_back({QStringLiteral("%1 ms por sentido").arg(ms), true, ms, 0, false});

    Bench b(password, quick);
    if (!b.ready()) {
        std::fprintf(stderr, "no arranca el servidor SMTP de prueba (python3-aiosmtpd)\n");
        return 1;
    }
    try {
        for (const Link &l : links) {
            b.setDatabase(fresh());
            b.run(l);
            QFile::remove(b.database());
        }
        std::printf("\nDatos: %s, una copia nueva para cada enlace; idas y vueltas: mediana "
                    "por vez (las cuenta el relé: no las hay en directo)\n",
                    qPrintable(args[0]));
        b.print(links);

        // Wire compression over a narrow link.
        const std::int64_t narrow = 2'000'000;
        const std::vector<Link> narrowLinks{
            {QStringLiteral("10 ms, 2 MB/s"), true, 10, narrow, false},
            {QStringLiteral("10 ms, 2 MB/s, comprimido"), true, 10, narrow, true}};
        Bench c(password, quick);
        for (const Link &l : narrowLinks) {
            c.setDatabase(fresh());
            c.runNarrow(l);
            QFile::remove(c.database());
        }
        std::printf("\nCompresión de la red (CompresionRed=1) con 2 MB/s por sentido y 10 ms\n");
        c.print(narrowLinks);
    } catch (const db::DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
