// trelmavondis-copia: verified backups of the office's database (make, check, restore) and
// the age of the last one, for the nightly timer and for monitoring.

#include "tools/copia/Backup.h"
#include "tools/copia/Interruption.h"

#include "db/Engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>
#include <termios.h>
#include <unistd.h>

namespace {

// Printed after every usage error (exit 2) and for -h; the defaults and exit codes it states are
// the ones readSettings and main implement.
const char *const kUsage =
    "Uso:\n"
    "  trelmavondis-copia hacer [--carpeta DIR] [--mantener N] [RUTA]\n"
    "  trelmavondis-copia comprobar COPIA.fbk\n"
    "  trelmavondis-copia restaurar [--cualquiera] COPIA.fbk NUEVA-RUTA\n"
    "  trelmavondis-copia estado [--carpeta DIR] [--rapido]\n"
    "\n"
    "Órdenes:\n"
    "  hacer      Copia la base de datos (RUTA, o la clave Basededatos de la configuración)\n"
    "             en DIR/trelmavondis-AAAAMMDD-HHMMSS.fbk con el formato portable de Firebird,\n"
    "             mientras los puestos siguen trabajando. La copia sólo cuenta cuando se ha\n"
    "             restaurado, validado y comparado tabla a tabla con la base de datos.\n"
    "  comprobar  Restaura la copia en una base de datos temporal, la valida y cuenta sus filas.\n"
    "  restaurar  Restaura la copia en una base de datos nueva (un archivo o servidor:/ruta);\n"
    "             nunca escribe sobre una que ya exista.\n"
    "  estado     Dice la fecha de la última copia verificada y comprueba que la copia sigue\n"
    "             como se hizo; termina con error cuando no, o cuando es más antigua que\n"
    "             AvisoCopiaDias días (7 si no se indica; 0: nunca avisa por la edad).\n"
    "\n"
    "Opciones:\n"
    "  --carpeta DIR   Carpeta de las copias (por omisión, la clave Copias de la configuración).\n"
    "  --mantener N    Tras una copia verificada, deja las N últimas copias verificadas hechas\n"
    "                  por esta orden y borra las demás de ellas (nunca otros archivos).\n"
    "  --cualquiera    restaurar: acepta también la copia de una base de datos que no es de\n"
    "                  Trelmavondis.\n"
    "  --rapido        estado: comprueba sólo el tamaño de la copia, no su SHA-256.\n"
    "  --usuario U     Usuario de la base de datos (por omisión, la clave Usuario, o SYSDBA).\n"
    "  --clave C       Clave del usuario; mejor en la variable de entorno ISC_PASSWORD. En un\n"
    "                  terminal se pide si hace falta (base de datos en un servidor).\n"
    "  -h, --ayuda     Muestra esta ayuda.\n"
    "\n"
    "Configuración: /etc/xdg/Nirvelo/Trelmavondis.conf (claves Basededatos, Usuario, Copias,\n"
    "AvisoCopiaDias), buscada en cada carpeta de XDG_CONFIG_DIRS por orden. Termina con 0 si\n"
    "todo va bien, 1 si algo falla, 2 si la orden está mal y 130 o 143 si se interrumpe\n"
    "(Ctrl-C o SIGTERM), sin dejar nada a medias.\n";

// The system configuration, read the way the program reads it.
struct Settings {
    // file is the configuration path named in messages, set even when no file exists; folder is
    // where the copies are kept.
    QString database, user, folder, file;
    // Days after which estado warns about age; 0 turns the age warning off.
    int warnDays = 7;
    // Non-empty when AvisoCopiaDias is not a whole number of 0 or more; main then exits with 2
    // before running any command.
    QString error;
};

// Every folder of XDG_CONFIG_DIRS in order (/etc/xdg when it is not set): a key is read from
// the first file that has it, and the first file there is names the configuration in messages.
Settings readSettings() {
    // Example: XDG_CONFIG_DIRS=/a:/b with a file only under /b reads every key from /b and names
    // /b's file. With no file at all, every key comes back empty and /a's path is named.
    QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    std::vector<std::unique_ptr<QSettings>> stores;
    Settings s;
    for (const QString &dir : dirs) {
        const QString path = dir + QStringLiteral("/Nirvelo/Trelmavondis.conf");
        if (!QFileInfo::exists(path))
            continue;
        if (s.file.isEmpty())
            s.file = path;
        stores.push_back(std::make_unique<QSettings>(path, QSettings::IniFormat));
    }
    if (s.file.isEmpty())
        s.file = dirs.first() + QStringLiteral("/Nirvelo/Trelmavondis.conf");
    // Looks the key up in the files in order; the first file that contains it wins, even when its
    // value is empty.
    auto value = [&](const QString &key) {
        for (const auto &store : stores)
            if (store->contains(key))
                return store->value(key).toString();
        return QString();
    };
    s.database = value(QStringLiteral("Basededatos"));
    s.user = value(QStringLiteral("Usuario"));
    s.folder = value(QStringLiteral("Copias"));
    const QString days = value(QStringLiteral("AvisoCopiaDias")).trimmed();
    if (!days.isEmpty()) {
        bool ok = false;
        s.warnDays = days.toInt(&ok);
        // Both a failed parse and a negative number are rejected, e.g. "siete" or "-1".
        if (!ok || s.warnDays < 0)
            s.error = QStringLiteral("AvisoCopiaDias debe ser un número de días (0 o más), no "
                                     "\"%1\" (%2).")
                          .arg(days, s.file);
    }
    return s;
}

// A status line that rewrites itself on a terminal; nothing when the output goes elsewhere.
class ProgressLine {
public:
    // Decided once at construction: with stderr redirected, as under a timer, no escape codes
    // reach the log.
    ProgressLine() : m_on(isatty(STDERR_FILENO)) {}
    // Erases any status line still on screen when the object goes out of scope.
    ~ProgressLine() { clear(); }
    std::function<void(const QString &)> callback() {
        // Returns an empty function, so the progress callback stays unset and nothing is printed.
        if (!m_on)
            return {};
        // The callback keeps this, so the ProgressLine must outlive every call made through it.
        return [this](const QString &text) {
            // Repeated text is skipped, so the same report arriving again causes no terminal
            // write.
            if (text == m_last)
                return;
            m_last = text;
            // A carriage return followed by the erase-line escape writes the new text over the old
            // on the same line.
            std::fprintf(stderr, "\r\033[K%s", text.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    }
    void clear() {
        // An empty m_last means nothing is on screen, so a second clear, or a clear with no status
        // shown, writes nothing.
        if (m_on && !m_last.isEmpty()) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            m_last.clear();
        }
    }

private:
    bool m_on;
    QString m_last;
};

QString askPassword(const QString &user, const QString &database) {
    // Without a terminal, as when run from a timer, nothing is asked and the empty password goes
    // on to the server.
    if (!isatty(STDIN_FILENO))
        return {};
    // The prompt goes to stderr so that stdout carries only results.
    std::fprintf(stderr, "Clave de %s para %s: ", user.toLocal8Bit().constData(),
                 database.toLocal8Bit().constData());
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // Echo is off only for this read, and the saved settings are put back afterwards. TCSAFLUSH
    // also discards input typed before the prompt.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    QTextStream in(stdin);
    const QString password = in.readLine();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // Supplies the newline that the hidden echo did not print.
    std::fputc('\n', stderr);
    return password;
}

} // namespace

// The line for the configuration of every desk: a server named as this machine ("localhost")
// means nothing to the others, so it takes the server of the configuration, or this machine's
// name.
QString configurationLine(const QString &restored, const QString &configured) {
    const backup::Location where = backup::Location::parse(restored);
    static const QStringList loopback = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("::1")};
    // A local file, or a server other than a loopback name, already means the same from every desk
    // and is returned as it is.
    if (where.local() || !loopback.contains(where.server, Qt::CaseInsensitive))
        return restored;
    const backup::Location before = backup::Location::parse(configured);
    // Example: restored "localhost:/srv/nueva.fdb" with configured "servidor:/srv/vieja.fdb" gives
    // "servidor:/srv/nueva.fdb".
    if (!before.local() && !loopback.contains(before.server, Qt::CaseInsensitive))
        return before.server + u':' + where.path;
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname
    // truncates it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0])
        return QString::fromLocal8Bit(name) + u':' + where.path;
    // With no usable host name, the loopback line is returned unchanged.
    return restored;
}

// Whether the newest verified copy is still as it was made, its date readable and not ahead
// of this machine's clock. Empty when it is.
QString latestProblem(const QString &copy, const backup::Manifest &m, const QDateTime &now,
                      bool quick) {
    const QString manifest = backup::Manifest::pathFor(copy);
    // The checks run cheapest first and stop at the first problem: readable date, clock, size,
    // then hash.
    if (!m.made.isValid())
        return QStringLiteral("La huella %1 no tiene una fecha legible: no se sabe cuándo se hizo "
                              "la última copia.")
            .arg(manifest);
    // A date more than 300 seconds ahead of now is refused, since the copy's age would come out
    // negative and the warning would never fire.
    if (m.made > now.addSecs(300))
        return QStringLiteral("La última copia, %1, dice estar hecha el %2, después de la hora de "
                              "este equipo (%3): el reloj estaba adelantado al hacerla o está "
                              "atrasado ahora. Compruebe la hora del equipo.")
            .arg(copy, m.made.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'a las' HH:mm")),
                 now.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    const qint64 size = QFileInfo(copy).size();
    if (size != m.size)
        return QStringLiteral("La última copia, %1, está dañada: tiene %2 bytes y tenía %3 al "
                              "hacerla.")
            .arg(copy)
            .arg(size)
            .arg(m.size);
    // --rapido skips only this step, the one that reads the whole file.
    if (!quick && backup::fileSha256(copy) != m.sha256)
        return QStringLiteral("La última copia, %1, está dañada: su contenido no coincide con la "
                              "huella que se guardó al hacerla.")
            .arg(copy);
    return {};
}

int main(int argc, char **argv) {
    // Before any thread: Ctrl-C and SIGTERM unwind the run instead of ending it where it is.
    backup::watchSignals();
    // Declared first, so it runs last: our own threads and attachments are gone by then.
    const db::fb::EngineShutdown engine;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trelmavondis-copia"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("ayuda"),
                                   QStringLiteral("help")},
                                  QStringLiteral("Muestra la ayuda."));
    const QCommandLineOption folderOption(QStringLiteral("carpeta"), QString(),
                                          QStringLiteral("DIR"));
    const QCommandLineOption keepOption(QStringLiteral("mantener"), QString(), QStringLiteral("N"));
    const QCommandLineOption userOption(QStringLiteral("usuario"), QString(), QStringLiteral("U"));
    const QCommandLineOption passwordOption(QStringLiteral("clave"), QString(),
                                            QStringLiteral("C"));
    const QCommandLineOption anyOption(QStringLiteral("cualquiera"));
    const QCommandLineOption quickOption(QStringLiteral("rapido"));
    parser.addOptions({help, folderOption, keepOption, userOption, passwordOption, anyOption,
                       quickOption});
    // parse is used instead of process, so a bad option exits with 2 and a Spanish message instead
    // of Qt's own exit.
    if (!parser.parse(app.arguments())) {
        err << parser.errorText().replace(QStringLiteral("Unknown option"),
                                          QStringLiteral("Opción desconocida"))
            << "\n\n"
            << kUsage;
        return 2;
    }
    // Checked before the configuration is read, so help still works when AvisoCopiaDias is
    // invalid.
    if (parser.isSet(help)) {
        out << kUsage;
        return 0;
    }
    QStringList args = parser.positionalArguments();
    // The first positional argument is the command; the remaining ones stay in args for that
    // command's own checks.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    auto usage = [&](const QString &why) {
        err << why << "\n\n" << kUsage;
        return 2;
    };

    const Settings settings = readSettings();
    if (!settings.error.isEmpty()) {
        err << settings.error << '\n';
        return 2;
    }
    backup::Options options;
    // The user comes from --usuario, else the configured Usuario, else SYSDBA.
    options.login.user = parser.isSet(userOption) ? parser.value(userOption)
                         : settings.user.isEmpty() ? QStringLiteral("SYSDBA")
                                                   : settings.user;
    // --clave wins over ISC_PASSWORD even when it is empty, and an empty password later counts as
    // none.
    options.login.password = parser.isSet(passwordOption)
                                 ? parser.value(passwordOption)
                                 : qEnvironmentVariable("ISC_PASSWORD");
    // Only a server asks for a password; the embedded engine opens a local file as it is.
    auto needPassword = [&](const QString &database) {
        if (options.login.password.isEmpty() && !backup::Location::parse(database).local())
            options.login.password = askPassword(options.login.user, database);
    };
    const QString folder =
        parser.isSet(folderOption) ? parser.value(folderOption) : settings.folder;
    // Declared before the try so that every handler can clear the status line before printing.
    ProgressLine progress;
    options.progress = progress.callback();

    try {
        if (command == u"hacer") {
            if (args.size() > 1)
                return usage(QStringLiteral("Sobran argumentos: %1").arg(args.mid(1).join(u' ')));
            const QString database = args.isEmpty() ? settings.database : args.first();
            if (database.isEmpty())
                return usage(QStringLiteral("Falta la base de datos: indíquela como RUTA o con la "
                                            "clave Basededatos de %1.")
                                 .arg(settings.file));
            if (folder.isEmpty())
                return usage(QStringLiteral("Falta la carpeta de las copias: indíquela con "
                                            "--carpeta o con la clave Copias de %1.")
                                 .arg(settings.file));
            // 0 means no pruning, which is why --mantener itself must be at least 1.
            int keep = 0;
            if (parser.isSet(keepOption)) {
                bool ok = false;
                keep = parser.value(keepOption).toInt(&ok);
                if (!ok || keep < 1)
                    return usage(QStringLiteral("--mantener necesita un número de copias, 1 o "
                                                "más, no \"%1\".")
                                     .arg(parser.value(keepOption)));
            }
            // A remote database without a password prompts here, before any work starts.
            needPassword(database);
            const backup::Result r = backup::makeCopy(database, folder, options);
            // Cleared first so the result starts on a clean line and not after a status line.
            progress.clear();
            out << "Copia verificada: " << backup::summary(r.contents) << " ("
                << backup::sizeText(r.size) << ") en " << r.file << '\n';
            // Pruning runs only after the new copy has been verified, and the new copy's path is
            // passed in with the count.
            if (keep > 0)
                for (const QString &old : backup::keepNewest(folder, keep, r.file))
                    out << "Borrada la copia antigua " << old << '\n';
            return 0;
        }
        if (command == u"comprobar") {
            if (args.size() != 1)
                return usage(QStringLiteral("comprobar necesita una copia, y sólo una."));
            const backup::Result r = backup::checkCopy(args.first(), options);
            progress.clear();
            out << "Copia correcta: " << backup::summary(r.contents) << " ("
                << backup::sizeText(r.size) << ")";
            // Without a manifest the copy is restored and validated, but there are no earlier
            // contents to match, so the message says so instead of giving a date.
            if (r.manifest)
                out << "; coincide con lo que tenía al hacerla, el "
                    << r.manifest->made.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'a las' HH:mm"))
                    << ".\n";
            else
                out << ".\nLa copia no tiene huella (" << QFileInfo(backup::Manifest::pathFor(r.file)).fileName()
                    << "): se ha restaurado y validado, pero no se puede comparar con lo que había al "
                       "hacerla.\n";
            return 0;
        }
        if (command == u"restaurar") {
            if (args.size() != 2)
                return usage(QStringLiteral("restaurar necesita la copia y la ruta de la base de "
                                            "datos nueva."));
            // The password prompt is for the new database's server, named by the second argument.
            needPassword(args.at(1));
            const backup::Result r =
                backup::restoreCopy(args.at(0), args.at(1), options, parser.isSet(anyOption));
            progress.clear();
            out << "Base de datos restaurada y validada: " << r.file << " ("
                << backup::summary(r.contents) << ").\n";
            if (!r.manifest)
                out << "La copia no tiene huella: se ha validado, pero no se puede comparar con lo "
                       "que había al hacerla.\n";
            // configurationLine turns a loopback server into a name the other desks can reach.
            out << "Para trabajar con ella, cierre Trelmavondis en todos los puestos y ponga en "
                << settings.file << " la línea:\n    Basededatos="
                << configurationLine(r.file, settings.database) << '\n';
            return 0;
        }
        if (command == u"estado") {
            if (!args.isEmpty())
                return usage(QStringLiteral("Sobran argumentos: %1").arg(args.join(u' ')));
            if (folder.isEmpty())
                return usage(QStringLiteral("Falta la carpeta de las copias: indíquela con "
                                            "--carpeta o con la clave Copias de %1.")
                                 .arg(settings.file));
            const QDateTime now = QDateTime::currentDateTime();
            std::optional<backup::Manifest> last;
            QString lastFile;
            const QStringList copies = backup::copiesIn(folder);
            // The newest copy with a manifest: one that cannot be read is a failure, not a
            // reason to look further back.
            for (auto it = copies.crbegin(); it != copies.crend() && !last; ++it) {
                last = backup::Manifest::read(backup::Manifest::pathFor(*it));
                lastFile = *it;
            }
            // With AvisoCopiaDias at 0, a folder with no verified copy is reported on stdout and
            // exits with 0.
            const bool warn = settings.warnDays > 0;
            if (!last) {
                (warn ? err : out) << "No hay ninguna copia verificada en " << folder << ".\n";
                return warn ? 1 : 0;
            }
            if (const QString problem =
                    latestProblem(lastFile, *last, now, parser.isSet(quickOption));
                !problem.isEmpty()) {
                err << problem << '\n';
                return 1;
            }
            const QDateTime made = last->made.toLocalTime();
            // Whole days rounded down: 36 hours show "hace 1 día".
            const qint64 days = made.secsTo(now) / 86400;
            const QString when = made.toString(QStringLiteral("dd/MM/yyyy 'a las' HH:mm"));
            const QString ago = days == 1 ? QStringLiteral("hace 1 día")
                                          : QStringLiteral("hace %1 días").arg(days);
            // The limit is compared in seconds, not days: at 7 days, a copy 7 days and one hour
            // old warns while the text reads "hace 7 días".
            if (warn && made.secsTo(now) > qint64(settings.warnDays) * 86400) {
                err << "Aviso: la última copia verificada es del " << when << ", " << ago
                    << " (el aviso salta a los " << settings.warnDays << "): " << lastFile << '\n';
                return 1;
            }
            out << "Última copia verificada: " << when << " (" << ago << "), " << lastFile << '\n';
            return 0;
        }
    } catch (const backup::Interrupted &) {
        // This handler comes ahead of DatabaseError, so an interruption gets its own message and
        // exit code.
        progress.clear();
        // Commands other than hacer and restaurar get the last wording.
        const QString undone = command == u"hacer"       ? QStringLiteral("no se ha hecho ninguna copia")
                               : command == u"restaurar" ? QStringLiteral("no se ha restaurado nada")
                                                         : QStringLiteral("la copia no se ha comprobado");
        err << "Interrumpido por el usuario: " << undone << ".\n";
        // 128 plus the value from interruptedBy(), which gives the 130 or 143 that the usage text
        // promises for Ctrl-C and SIGTERM.
        return 128 + backup::interruptedBy();
    } catch (const db::DatabaseError &e) {
        progress.clear();
        // Any other failure prints its message on its own line and exits with 1.
        err << e.message() << '\n';
        return 1;
    }
    // Reached only with no command or an unknown one, since every known command's branch returns.
    return usage(command.isEmpty() ? QStringLiteral("Falta la orden.")
                                   : QStringLiteral("Orden desconocida: %1").arg(command));
}
