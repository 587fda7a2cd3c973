// trelmavondis-actualizar: brings a database made by an earlier release up to this program's
// revision. A verified copy first (trelmavondis-copia), then each missing step in its own
// transaction; run again, it finds nothing to do.

#include "data/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/Engine.h"
#include "db/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// Printed to stdout for -h and to stderr after every command-line mistake; the exit codes it
// promises match the returns in main: 0 when up to date or upgraded, 1 on any failure, 2 for a
// wrong command.
const char *const kUsage =
    "Uso:\n"
    "  trelmavondis-actualizar [--carpeta DIR] [--usuario U] [--clave C] [RUTA]\n"
    "\n"
    "Actualiza la base de datos RUTA (un archivo o servidor:/ruta; por omisión, la clave\n"
    "Basededatos de la configuración) a la revisión de este programa. Antes hace una copia\n"
    "verificada con trelmavondis-copia en DIR (por omisión, la clave Copias de la\n"
    "configuración); sin copia no cambia nada. Cada paso se aplica entero o no se aplica, y\n"
    "la base de datos guarda la revisión a la que ha llegado: repetir la orden sólo aplica lo\n"
    "que falte. Con otros puestos conectados a la base de datos no hace nada.\n"
    "\n"
    "Opciones:\n"
    "  --carpeta DIR   Carpeta de la copia previa.\n"
    "  --usuario U     Usuario de la base de datos (por omisión, la clave Usuario, o SYSDBA).\n"
    "  --clave C       Clave del usuario; mejor en la variable de entorno ISC_PASSWORD.\n"
    "  -h, --ayuda     Muestra esta ayuda.\n"
    "\n"
    "Termina con 0 si la base de datos queda al día, 1 si algo falla y 2 si la orden está mal.\n";

// Credentials chosen once in main and used both for opening the database here and for the copy
// command, which gets the password only through its environment.
struct Login {
    QString user, password;
};

// The password parameter is added only when one was given, so an empty password sends just the
// character set and the user name.
void openDatabase(db::Database &database, const QString &path, const Login &login) {
    database.databaseName = path;
    database.params = {QStringLiteral("lc_ctype=WIN1252"),
                       QStringLiteral("user_name=") + login.user};
    if (!login.password.isEmpty())
        database.params << QStringLiteral("password=") + login.password;
    database.open();
}

// The copy command beside this one (the build folder, the package's /usr/bin), else on PATH.
QString copyCommand() {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("trelmavondis-copia"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("trelmavondis-copia"));
}

// Singular and plural for the refusal message: 1 gives "1 conexión", 3 gives "3 conexiones".
QString desks(int n) {
    return n == 1 ? QStringLiteral("1 conexión") : QStringLiteral("%1 conexiones").arg(n);
}

// What stops an upgrade now: another revision than an older one, or other desks attached.
// Empty when the database can be upgraded; `revision` is what it holds.
QString checkBeforeUpgrade(db::Database &database, const QString &path, schema::Revision &revision) {
    {
        // The revision is read in its own short transaction, committed before the attachments are
        // counted.
        db::Transaction t(database);
        t.start();
        revision = schema::readRevision(t);
        t.commit();
    }
    // Only a database newer than the program is refused here: with the same version, a stored
    // revision of 12 against a required 10 is refused, while 8 or 10 passes; an older version
    // always passes to the next check.
    if (revision.version > schema::ProgramVersion ||
        (revision.version == schema::ProgramVersion &&
         revision.revision > schema::requiredRevision()))
        return schema::revisionProblem(revision, path);
    // Any attachment besides this process's own, even one, blocks the upgrade.
    if (const int others = schema::otherAttachments(database); others > 0)
        return QStringLiteral("Hay otros puestos o programas conectados a %1 (%2 además de esta): "
                              "cierre Trelmavondis en todos los puestos y repita la orden.")
            .arg(path, desks(others));
    return {};
}

} // namespace

// Every early return gives 2 for a wrong command and 1 for a failure; only the no-work case and a
// completed upgrade return 0.
int main(int argc, char **argv) {
    // Declared first, so it runs last: the database is closed by then.
    const db::fb::EngineShutdown engine;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trelmavondis-actualizar"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("ayuda"),
                                   QStringLiteral("help")},
                                  QStringLiteral("Muestra la ayuda."));
    const QCommandLineOption folderOption(QStringLiteral("carpeta"), QString(),
                                          QStringLiteral("DIR"));
    const QCommandLineOption userOption(QStringLiteral("usuario"), QString(), QStringLiteral("U"));
    const QCommandLineOption passwordOption(QStringLiteral("clave"), QString(),
                                            QStringLiteral("C"));
    parser.addOptions({help, folderOption, userOption, passwordOption});
    // Qt's parser texts are in English; only the "Unknown option" phrase is put into Spanish
    // before the usage is shown.
    if (!parser.parse(app.arguments())) {
        err << parser.errorText().replace(QStringLiteral("Unknown option"),
                                          QStringLiteral("Opción desconocida"))
            << "\n\n"
            << kUsage;
        return 2;
    }
    // Help is answered before the settings or the path are looked at, so it works with no
    // configuration.
    if (parser.isSet(help)) {
        out << kUsage;
        return 0;
    }
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Nirvelo"),
                       QStringLiteral("Trelmavondis"));
    // With fallbacks off, only the system-scope Nirvelo/Trelmavondis settings are read, never the
    // user's.
    settings.setFallbacksEnabled(false);
    const QStringList args = parser.positionalArguments();
    // At most one RUTA; the extra ones are echoed so the user sees what was not understood.
    if (args.size() > 1) {
        err << "Sobran argumentos: " << args.mid(1).join(u' ') << "\n\n" << kUsage;
        return 2;
    }
    const QString path =
        args.isEmpty() ? settings.value(QStringLiteral("Basededatos")).toString() : args.first();
    if (path.isEmpty()) {
        err << "Falta la base de datos: indíquela como RUTA o con la clave Basededatos de "
            << settings.fileName() << ".\n\n"
            << kUsage;
        return 2;
    }
    Login login;
    const QString configuredUser = settings.value(QStringLiteral("Usuario")).toString();
    // The user comes from --usuario, then the Usuario key, then SYSDBA when the key is empty or
    // missing.
    login.user = parser.isSet(userOption)     ? parser.value(userOption)
                 : configuredUser.isEmpty() ? QStringLiteral("SYSDBA")
                                            : configuredUser;
    // The password comes from --clave, otherwise ISC_PASSWORD; it may end up empty.
    login.password = parser.isSet(passwordOption) ? parser.value(passwordOption)
                                                  : qEnvironmentVariable("ISC_PASSWORD");

    // Database errors from either opening, from the checks or from the final close land in the
    // catch at the end and exit with 1.
    try {
        schema::Revision revision;
        {
            // Lives only in this block, so this attachment is gone before the copy command starts.
            db::Database database;
            openDatabase(database, path, login);
            if (const QString problem = checkBeforeUpgrade(database, path, revision);
                !problem.isEmpty()) {
                err << problem << '\n';
                return 1;
            }
            database.close();
        }
        const int required = schema::requiredRevision();
        // A database already at the required revision returns 0 without making a copy.
        if (revision.version == schema::ProgramVersion && revision.revision == required) {
            out << "La base de datos " << path << " ya está en la revisión " << required
                << ": no hay nada que actualizar.\n";
            return 0;
        }

        // The copy runs with the database closed here: the embedded engine opens a file in
        // one process at a time.
        const QString copy = copyCommand();
        // Without the copy command nothing is done, since the upgrade never runs without a
        // previous copy.
        if (copy.isEmpty()) {
            err << "No se encuentra trelmavondis-copia: sin copia previa no se actualiza.\n";
            return 1;
        }
        // Built as: hacer --usuario U [--carpeta DIR] RUTA; the password is never put on the
        // command line.
        QStringList copyArgs{QStringLiteral("hacer"), QStringLiteral("--usuario"), login.user};
        if (parser.isSet(folderOption))
            copyArgs << QStringLiteral("--carpeta") << parser.value(folderOption);
        copyArgs << path;
        QProcess process;
        // The copy's messages and any question it asks go straight to this terminal.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!login.password.isEmpty())
            environment.insert(QStringLiteral("ISC_PASSWORD"), login.password);
        process.setProcessEnvironment(environment);
        // Flushed so this line appears before the copy's own output, which bypasses this stream.
        out << "Copia previa de " << path << " ...\n";
        out.flush();
        process.start(copy, copyArgs);
        // No time limit: a large database may take as long as it needs to copy.
        process.waitForFinished(-1);
        // A crash or any nonzero exit code of the copy stops here, before the database is
        // reopened.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            err << "No se ha hecho la copia previa: la base de datos no se ha tocado.\n";
            return 1;
        }

        db::Database database;
        // The check below re-reads `revision`, so the steps start from what the database holds
        // now, not from the first reading.
        openDatabase(database, path, login);
        // Again: a desk may have connected, or another run upgraded, during the copy.
        if (const QString problem = checkBeforeUpgrade(database, path, revision);
            !problem.isEmpty()) {
            err << problem << '\n';
            return 1;
        }
        // Steps at or below the stored revision are skipped, so a second run applies nothing
        // already done.
        for (const schema::UpgradeStep &step : schema::upgradeSteps()) {
            if (step.revision <= revision.revision)
                continue;
            out << "Paso " << step.revision << " (" << step.name << ") ...\n";
            out.flush();
            try {
                schema::applyStep(database, step);
            } catch (const db::DatabaseError &e) {
                // The reported revision is one below the failed step: a failure in step 7 says the
                // database is still at 6.
                err << e.message() << "\nLa base de datos sigue en la revisión "
                    << step.revision - 1 << "; la copia previa está en la carpeta de copias.\n";
                return 1;
            }
        }
        // Closed before success is reported, so a failure while closing is still reported as an
        // error and exits with 1.
        database.close();
        out << "Base de datos actualizada a la revisión " << required << ": " << path << '\n';
        return 0;
    } catch (const db::DatabaseError &e) {
        err << "No se ha podido actualizar " << path << ":\n" << e.message() << '\n';
        return 1;
    }
}
