#include "db/FbApi.h"

#include "db/Engine.h"
#include "db/Win1252.h"

#include <algorithm>
#include <cstring>

namespace db::fb {

Firebird::IMaster *master() {
    static Firebird::IMaster *const m = [] {
        useOwnLockFolder(); // read by the engine when it first starts
        return Firebird::fb_get_master_interface();
    }();
    return m;
}

Firebird::IUtil *util() {
    return master()->getUtilInterface();
}

namespace {

// Every error code of a status vector, in order.
QList<int> errorCodes(const intptr_t *vector) {
    QList<int> codes;
    if (!vector)
        return codes;
    for (const intptr_t *p = vector; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_cstring) {
            p += 2; // length and pointer
            continue;
        }
        if (kind == isc_arg_gds)
            codes << static_cast<int>(*p);
        ++p;
    }
    return codes;
}

// The first text argument that follows `code` in a status vector (the constraint's name
// after a unique key violation); empty when there is none.
QString firstString(const intptr_t *vector, int code) {
    if (!vector)
        return {};
    bool after = false;
    for (const intptr_t *p = vector; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_cstring) {
            if (after)
                return win1252::decode(reinterpret_cast<const char *>(p[1]), qsizetype(p[0]));
            p += 2;
            continue;
        }
        if (kind == isc_arg_gds)
            after = after || *p == code;
        else if (kind == isc_arg_string && after)
            return win1252::decode(reinterpret_cast<const char *>(*p),
                                   qsizetype(strlen(reinterpret_cast<const char *>(*p))));
        ++p;
    }
    return {};
}

// The words a schema's exception was declared with ("La instalación a copiar no existe"): the
// status names the exception and then gives its text; empty when it is not one.
QString schemaExceptionText(const intptr_t *vector) {
    if (!vector)
        return {};
    bool after = false;
    QStringList strings;
    for (const intptr_t *p = vector; *p != isc_arg_end && strings.size() < 2;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_cstring) {
            if (after)
                strings << win1252::decode(reinterpret_cast<const char *>(p[1]), qsizetype(p[0]));
            p += 2;
            continue;
        }
        if (kind == isc_arg_gds)
            after = after || *p == isc_except;
        else if (kind == isc_arg_string && after)
            strings << win1252::decode(reinterpret_cast<const char *>(*p),
                                       qsizetype(strlen(reinterpret_cast<const char *>(*p))));
        ++p;
    }
    return strings.size() == 2 ? strings[1].trimmed() : QString();
}

} // namespace

namespace {

constexpr int kConnectionLost[] = {isc_network_error, isc_net_read_err,       isc_net_write_err,
                                   isc_conn_lost,     isc_lost_db_connection, isc_att_shutdown,
                                   isc_shutdown};

} // namespace

bool connectionLost(const DatabaseError &error) {
    for (int c : kConnectionLost)
        if (error.has(c))
            return true;
    return false;
}

QString explanation(const QList<int> &codes) {
    auto any = [&](std::initializer_list<int> wanted) {
        for (int c : wanted)
            if (codes.contains(c))
                return true;
        return false;
    };
    if (std::any_of(std::begin(kConnectionLost), std::end(kConnectionLost),
                    [&](int c) { return codes.contains(c); }))
        return QStringLiteral("Se ha perdido la conexión con la base de datos.");
    if (any({isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout}))
        return QStringLiteral("Otro puesto está modificando este registro: inténtelo de nuevo "
                              "dentro de unos segundos o cancele los cambios.");
    // Every foreign key of the schema deletes its rows with their owner: a violation is a
    // row saved under an owner that another desk has deleted.
    if (any({isc_foreign_key}))
        return QStringLiteral("El registro al que pertenece éste ya no existe: otro puesto lo "
                              "ha borrado. No se ha guardado; cancele y refresque la lista.");
    if (any({isc_unique_key_violation, isc_no_dup}))
        return QStringLiteral("Ya existe un registro con ese valor, que no puede repetirse.");
    if (any({isc_arith_except}))
        return QStringLiteral("Un valor numérico está fuera del rango que admite la base de datos "
                              "o un texto es demasiado largo.");
    return {};
}

DatabaseError toError(const Firebird::FbException &e) {
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    // The server's text (with the values it quotes) comes in the connection character set.
    const QString text = win1252::decode(buffer, static_cast<qsizetype>(strlen(buffer))).trimmed();
    const QList<int> codes = errorCodes(e.getStatus()->getErrors());
    const int code = codes.isEmpty() ? 0 : codes.first();
    // The server's words stay, below a Spanish explanation of the ones a user meets.
    QString why = explanation(codes);
    if (why.isEmpty())
        why = engineReason(codes, e.getStatus()->getErrors());
    const QString message = why.isEmpty() ? text : why + u'\n' + text;
    // The schema's own exceptions speak the program's words: their text alone, a rule's refusal.
    if (codes.contains(isc_except))
        if (const QString own = schemaExceptionText(e.getStatus()->getErrors()); !own.isEmpty())
            return DatabaseError(own, Refusal::Kind::Rule, code, codes, {});
    // A save or deletion that waited for another desk's deletion of the row meets it as
    // "cannot update erased record", with no code of its own: told here, once, by its text.
    if (text.contains(QLatin1String("erased record"), Qt::CaseInsensitive))
        return DatabaseError(message, Refusal::Kind::DeletedByOtherDesk, code, codes, {});
    return DatabaseError(message, code, codes,
                         firstString(e.getStatus()->getErrors(), isc_unique_key_violation));
}

} // namespace db::fb
