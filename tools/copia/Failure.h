#pragma once

#include "db/FbApi.h"

#include <QList>
#include <QString>

namespace backup {

// An error of the engine or of its service manager that keeps what db::fb::call drops: the
// operating system's error numbers the engine quoted (ENOSPC, EACCES, EROFS...), which say
// whether a failure lies with the copy or with the place it was being written to.
class EngineFailure : public db::DatabaseError {
public:
    EngineFailure(const QString &text, QList<int> codes, QList<int> system);
    const QList<int> &system() const { return m_system; }
    bool hasSystem(std::initializer_list<int> errors) const;
    // The engine's own words, as it gave them (English).
    const QString &engineText() const { return m_engineText; }

private:
    QList<int> m_system;
    QString m_engineText;
};

EngineFailure engineFailure(const Firebird::FbException &e);

// As db::fb::call, raising EngineFailure.
template <class F> auto callEngine(F &&f) {
    struct Owned {
        Firebird::IStatus *s = db::fb::master()->getStatus();
        ~Owned() { s->dispose(); }
    } status;
    Firebird::ThrowStatusWrapper wrapper(status.s);
    try {
        return f(&wrapper);
    } catch (const Firebird::FbException &e) {
        throw engineFailure(e);
    }
}

// The engine's text of an error: the message below its Spanish first line when there is one.
QString engineText(const db::DatabaseError &e);
// "Primera frase en castellano.\nDetalle del motor: …".
db::DatabaseError explained(const QString &spanish, const db::DatabaseError &e);

// Why writing into `folder` (of this machine when `server` is empty, else of that server)
// failed, when the error says so: no space, no permission, read-only, no such folder, a file
// already there. Empty otherwise.
QString writeProblem(const db::DatabaseError &e, const QString &folder, const QString &server);
// The same for an operating system error number of this machine.
QString writeProblem(int error, const QString &folder);

// Why attaching to `database` (or to the service manager of `server`) failed, in Spanish, when
// the error is one a technician meets: wrong user or password, no such database, a file that
// is not a database, a server that is starting or cannot be reached. Empty otherwise.
QString attachProblem(const db::DatabaseError &e, const QString &database);

// The folder part of a path as the machine that holds it writes it ("/" or "\").
QString folderOf(const QString &path);

} // namespace backup
