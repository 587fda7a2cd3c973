#pragma once

#include "db/Errors.h"

#include <QString>

namespace mail {

// A failure of the mail dispatch. The message is Spanish and is shown to the user as it stands;
// it carries the server's reply where there is one. A refusal of the mail kind; its own kind
// (which hides the refusal's) says how the dispatch failed.
class MailError : public db::Refusal {
public:
    enum class Kind {
        InvalidInput, // a name, address or subject that could alter the exchange or the headers,
                      // or a setting that cannot be used
        Attachment,   // an attached file that cannot be read, or the message not written out
        TooLarge,     // a message larger than the server (or the configuration) takes; not sent
        NoConnection, // a send without a connection to the server
        Connect,      // the server cannot be reached
        Refused,      // the server answered with a refusal (greeting, login, sender, ...)
        Timeout,      // the server did not answer in time; the connection has been closed
        Dropped,      // the server closed the connection; it is closed on our side too
        Protocol,     // the server's reply cannot be read, or TLS cannot be set up
        Certificate,  // the server's certificate is not trusted, or a trusted one cannot be read
    };

    MailError(Kind kind, QString message)
        : db::Refusal(std::move(message), db::Refusal::Kind::Mail), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace mail
