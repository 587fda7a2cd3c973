#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <utility>

namespace db {

// A refusal whose message is shown to the user as it stands: a rule, a value that cannot be
// taken, a setting missing, a failure of the database, of a report or of the mail. It sits in
// the lowest layer so that every layer may raise it and one function shows them all. What it
// means, for the code that decides by it, is its kind: never its wording, which is the user's.
class Refusal : public std::exception {
public:
    enum class Kind {
        Rule,               // a rule of the program's refused the operation
        InvalidValue,       // a value that its field, its mask or the code page cannot take
        DuplicateKey,       // a unique key already holds the value (constraint() names it)
        LockTimeout,        // another desk holds the row, and the wait for it ran out
        ChangedByOtherDesk, // another desk saved the row since this desk read it
        DeletedByOtherDesk, // another desk deleted the row
        LostConnection,     // the server or the network went away
        Database,           // any other failure of the database
        Report,             // the report engine failed
        Mail,               // the mail dispatch failed (MailError says how)
    };

    explicit Refusal(QString message, Kind kind = Kind::Rule)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_kind(kind) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    Kind kind() const noexcept { return m_kind; }

private:
    QString m_message;
    QByteArray m_utf8;
    Kind m_kind;
};

// A refusal or failure of the database, or of the rules kept beside it.
class DatabaseError : public Refusal {
public:
    // One of the program's own, of the kind given.
    DatabaseError(QString message, Kind kind) : Refusal(std::move(message), kind), m_code(0) {}
    // From the server's error codes (none: a rule of the program's); the kind follows from
    // them. `constraint` is the unique constraint a duplicate key met.
    explicit DatabaseError(QString message, int code = 0, QList<int> codes = {},
                           QString constraint = {});
    // Firebird's primary error code (isc_...) when the error came from the server, else 0.
    int code() const noexcept { return m_code; }
    // Whether the server's error named this code anywhere in its list.
    bool has(int code) const noexcept { return m_code == code || m_codes.contains(code); }
    const QList<int> &codes() const noexcept { return m_codes; }
    // The constraint a duplicate key violated ("INTEG_39"); empty otherwise.
    const QString &constraint() const noexcept { return m_constraint; }

    // The server's, of a kind its codes do not tell.
    DatabaseError(QString message, Kind kind, int code, QList<int> codes, QString constraint)
        : Refusal(std::move(message), kind), m_code(code), m_codes(std::move(codes)),
          m_constraint(std::move(constraint)) {}

private:
    int m_code;
    QList<int> m_codes;
    QString m_constraint;
};

// The server or the network went away: the message names the server. Raised by the
// connection, which lets go of its handles and attaches again on its next use.
class ConnectionLost : public DatabaseError {
public:
    explicit ConnectionLost(QString message, int code = 0, QList<int> codes = {})
        : DatabaseError(std::move(message), Kind::LostConnection, code, std::move(codes), {}) {}
};

// The silent abort: stops the operation in progress and shows nothing, since whoever raised it
// has told the user already. `reason` keeps what stopped it, for an operation around it that
// says more (a send whose date could not be saved).
class Abort : public std::exception {
public:
    Abort() = default;
    explicit Abort(QString reason) : m_reason(std::move(reason)) {}
    const char *what() const noexcept override { return "Abort"; }
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// The text a caught exception carries for the user: the message of a refusal (the database's,
// the rules', the reports', the mail's), else what() read as UTF-8, as every exception of the
// program writes it. The silent abort has none: an empty text, as has a null pointer.
QString userText(std::exception_ptr error);
// Is it the silent abort?
bool isSilent(std::exception_ptr error);

} // namespace db
