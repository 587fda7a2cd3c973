/*
 * Turns engine errors into Spanish explanations. engineFailure formats a caught FbException and
 * scans its status vector for engine codes and operating system error numbers, which an
 * EngineFailure keeps. writeProblem and attachProblem test those codes and numbers in a fixed
 * order and return a sentence, or an empty string when none applies. explained joins such a
 * sentence to the engine's text with kDetail, and engineText looks for that same separator to take
 * the engine's part back out.
 */
#include "tools/copia/Failure.h"

#include "db/Win1252.h"

#include <cerrno>
#include <clocale>
#include <locale.h>
#include <cstring>

namespace backup {
namespace {

// A server sends the operating system's error as its text (the remote protocol carries no
// number): the number it stands for, among those that say where a write failed. The server's
// texts are the C library's in its own locale; English (the C locale) is what a service runs in.
int systemErrorNamed(const char *text) {
    // Null or unmatched text gives 0, and scan records nothing for 0.
    if (!text)
        return 0;
    // Made once, on the first call. Each text is compared in the C locale and in the current one,
    // and the first number of the list that matches wins.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    for (int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENOENT, EEXIST})
        if (std::strcmp(text, strerror_l(error, c)) == 0 || std::strcmp(text, std::strerror(error)) == 0)
            return error;
    return 0;
}

// Every error code, and every operating system error number, of a status vector.
void scan(const intptr_t *vector, QList<int> &codes, QList<int> &system) {
    if (!vector)
        return;
    // The vector is a run of kind and value slots ended by isc_arg_end. A cstring argument has two
    // value slots, its length and its pointer, so it is skipped by two.
    for (const intptr_t *p = vector; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_cstring) {
            p += 2;
            continue;
        }
        if (kind == isc_arg_gds)
            codes << int(*p);
        else if (kind == isc_arg_unix)
            system << int(*p);
        else if (kind == isc_arg_interpreted || kind == isc_arg_string)
            if (const int error = systemErrorNamed(reinterpret_cast<const char *>(*p)))
                system << error;
        ++p;
    }
}

// engineText searches for exactly this text, so changing it here changes what both explained and
// engineText use.
const QString kDetail = QStringLiteral("\nDetalle del motor: ");

} // namespace

// The primary code is the first engine code, or 0 when the vector held none.
EngineFailure::EngineFailure(const QString &text, QList<int> codes, QList<int> system)
    : db::DatabaseError(text, codes.isEmpty() ? 0 : codes.first(), codes),
      m_system(std::move(system)), m_engineText(text) {}

bool EngineFailure::hasSystem(std::initializer_list<int> errors) const {
    for (int e : errors)
        if (m_system.contains(e))
            return true;
    return false;
}

EngineFailure engineFailure(const Firebird::FbException &e) {
    char buffer[4096];
    db::fb::util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    const QString text = db::win1252::decode(buffer, qsizetype(strlen(buffer))).trimmed();
    QList<int> codes, system;
    scan(e.getStatus()->getErrors(), codes, system);
    return EngineFailure(text, codes, system);
}

// Checked in order. An EngineFailure gives its kept text. A message holding kDetail gives what
// follows it. A message of several lines whose first line does not begin with "Your" loses that
// first line. Example: "Sin espacio.\nDetalle del motor: I/O error" gives "I/O error".
QString engineText(const db::DatabaseError &e) {
    if (const auto *f = dynamic_cast<const EngineFailure *>(&e))
        return f->engineText();
    const QString m = e.message();
    if (const qsizetype at = m.indexOf(kDetail); at >= 0)
        return m.mid(at + kDetail.size());
    // db::fb's errors put a Spanish line above the engine's text when they know one.
    if (m.contains(u'\n') && !m.section(u'\n', 0, 0).startsWith(QStringLiteral("Your")))
        return m.section(u'\n', 1);
    return m;
}

// Code and codes pass on unchanged, so checks on engine codes still work on the explained error.
db::DatabaseError explained(const QString &spanish, const db::DatabaseError &e) {
    return db::DatabaseError(spanish + kDetail + engineText(e), e.code(), e.codes());
}

QString writeProblem(int error, const QString &folder) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("No queda espacio en %1.").arg(folder);
    case EROFS:
        return QStringLiteral("No se puede escribir en %1: es un disco o una carpeta de sólo "
                              "lectura.")
            .arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("No tiene permiso para escribir en la carpeta %1.").arg(folder);
    case ENOENT:
        return QStringLiteral("No existe la carpeta %1.").arg(folder);
    case EEXIST:
        return QStringLiteral("Ya hay un archivo con ese nombre en %1.").arg(folder);
    default:
        return {};
    }
}

QString writeProblem(const db::DatabaseError &e, const QString &folder, const QString &server) {
    // Only an EngineFailure carries system numbers. For any other error os() is false and only
    // engine codes count.
    const auto *f = dynamic_cast<const EngineFailure *>(&e);
    auto os = [&](std::initializer_list<int> errors) { return f && f->hasSystem(errors); };
    if (e.has(isc_gbak_db_exists) || e.has(isc_db_or_file_exists) || os({EEXIST}))
        return server.isEmpty()
                   ? QStringLiteral("Ya hay un archivo con ese nombre en %1.").arg(folder)
                   : QStringLiteral("Ya hay un archivo con ese nombre en %1 del servidor %2.")
                         .arg(folder, server);
    if (server.isEmpty()) {
        // Order matters: an error quoting both ENOSPC and EACCES reads as no space.
        for (int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM})
            if (os({error}))
                return writeProblem(error, folder);
        // ENOENT alone gives nothing; it also needs the engine's create error.
        if (os({ENOENT}) && e.has(isc_io_create_err))
            return writeProblem(ENOENT, folder);
        return {};
    }
    // The arguments go folder then server, so %1 is the folder even where %2 comes first in the
    // text.
    if (os({ENOSPC, EDQUOT}))
        return QStringLiteral("No queda espacio en %1 del servidor %2.").arg(folder, server);
    if (os({EROFS}))
        return QStringLiteral("El servidor %2 no puede escribir en %1: es un disco o una carpeta "
                              "de sólo lectura.")
            .arg(folder, server);
    if (os({EACCES, EPERM}))
        return QStringLiteral("El servidor %2 no puede escribir en %1: el usuario con el que se "
                              "ejecuta Firebird no tiene permiso en esa carpeta.")
            .arg(folder, server);
    if (os({ENOENT}) && e.has(isc_io_create_err))
        return QStringLiteral("No existe la carpeta %1 en el servidor %2.").arg(folder, server);
    return {};
}

QString attachProblem(const db::DatabaseError &e, const QString &database) {
    // The part before the first colon: "srv:/data/x.fdb" gives "srv", and a path without a colon
    // gives itself.
    const QString server = database.section(u':', 0, 0);
    // The first match wins, so a login failure is reported over a network error carried with it.
    if (e.has(isc_login))
        return QStringLiteral("El usuario o la clave no son válidos para %1.").arg(database);
    if (e.has(isc_login_error))
        return QStringLiteral("El servidor de %1 no acepta conexiones en este momento (se está "
                              "arrancando o tiene un problema): inténtelo de nuevo en unos "
                              "minutos.")
            .arg(database);
    if (e.has(isc_network_error))
        return QStringLiteral("No se puede conectar con el servidor %1: compruebe su nombre, que "
                              "Firebird está en marcha y que el puerto 3050 está abierto.")
            .arg(server);
    if (db::fb::connectionLost(e))
        return QStringLiteral("Se ha perdido la conexión con el servidor de %1.").arg(database);
    if (e.has(isc_bad_db_format))
        return QStringLiteral("%1 no es una base de datos de Firebird.").arg(database);
    if (e.has(isc_io_error) && e.has(isc_io_open_err))
        return QStringLiteral("No se puede abrir la base de datos %1: no existe o no se puede "
                              "leer.")
            .arg(database);
    return {};
}

// Takes the last separator of either kind: "C:\\datos\\x.fdb" gives "C:\\datos", "/x.fdb" gives
// "/", and "x.fdb", with no separator, gives ".".
QString folderOf(const QString &path) {
    const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (at < 0)
        return QStringLiteral(".");
    return at == 0 ? path.left(1) : path.left(at);
}

} // namespace backup
