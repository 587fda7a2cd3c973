#include "db/Errors.h"

#include "db/FbApi.h"

namespace db {
namespace {

Refusal::Kind kindOf(const QList<int> &codes) {
    const auto any = [&](std::initializer_list<int> wanted) {
        for (int c : wanted)
            if (codes.contains(c))
                return true;
        return false;
    };
    if (codes.isEmpty())
        return Refusal::Kind::Rule;
    if (any({isc_unique_key_violation, isc_no_dup}))
        return Refusal::Kind::DuplicateKey;
    // A save that met a row another desk has saved since this transaction began.
    if (any({isc_update_conflict}))
        return Refusal::Kind::ChangedByOtherDesk;
    if (any({isc_lock_conflict, isc_deadlock, isc_lock_timeout}))
        return Refusal::Kind::LockTimeout;
    // Every foreign key of the schema deletes its rows with their owner: a violation is a
    // row saved under an owner that another desk has deleted.
    if (any({isc_foreign_key}))
        return Refusal::Kind::DeletedByOtherDesk;
    return Refusal::Kind::Database;
}

} // namespace

DatabaseError::DatabaseError(QString message, int code, QList<int> codes, QString constraint)
    : DatabaseError(std::move(message), kindOf(codes), code, codes, std::move(constraint)) {}

QString userText(std::exception_ptr error) {
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const Abort &) {
        return QString();
    } catch (const Refusal &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

bool isSilent(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Abort &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace db
