/*
 * Drives the engine's service manager. It attaches, builds start requests for backup, restore,
 * validation or bringing a database online, and runs each through one query loop. run starts the
 * action and hands over to query. query polls the service with a one-second timeout, passes text
 * lines and binary backup bytes to the Io callbacks, and sends the next chunk from io.input when
 * the service asks for stdin. Errors surface as EngineFailure, with the operating system numbers
 * they quote.
 */
#include "tools/copia/ServiceManager.h"

#include "tools/copia/Failure.h"
#include "tools/copia/Interruption.h"

#include <QList>

#include <cstring>
#include <vector>

using namespace Firebird;
namespace fb = db::fb;

namespace backup {
namespace {

// The largest clumplet the protocol carries: a two-byte length.
constexpr qsizetype kMaxChunk = 65535 - 16;

fb::Ref<IXpbBuilder> builder(unsigned kind) {
    return fb::Ref<IXpbBuilder>(fb::call([&](ThrowStatusWrapper *st) {
        return fb::util()->getXpbBuilder(st, kind, nullptr, 0);
    }));
}

// Little-endian: the bytes 0x10 0x02 read as 0x0210, which is 528.
unsigned readLength(const unsigned char *p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// Four little-endian bytes, like readLength.
quint32 readInt(const unsigned char *p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

ServiceManager::ServiceManager(const QString &server, const QString &user,
                               const QString &password) {
    fb::Ref<IXpbBuilder> spb = builder(IXpbBuilder::SPB_ATTACH);
    const QByteArray userBytes = user.toLocal8Bit();
    const QByteArray passwordBytes = password.toLocal8Bit();
    fb::call([&](ThrowStatusWrapper *st) {
        spb->insertString(st, isc_spb_user_name, userBytes.constData());
        if (!password.isEmpty())
            spb->insertString(st, isc_spb_password, passwordBytes.constData());
    });
    // A local attachment uses the bare "service_mgr"; a server gives "srv:service_mgr".
    const QByteArray name =
        (server.isEmpty() ? QString() : server + u':').toLocal8Bit() + "service_mgr";
    // The provider is released on every path: after success, and in each catch before rethrowing.
    IProvider *provider = fb::master()->getDispatcher();
    try {
        m_service.reset(callEngine([&](ThrowStatusWrapper *st) {
            return provider->attachServiceManager(st, name.constData(), spb->getBufferLength(st),
                                                  spb->getBuffer(st));
        }));
    } catch (const db::DatabaseError &e) {
        provider->release();
        const QString why =
            attachProblem(e, server.isEmpty() ? QStringLiteral("este equipo") : server);
        if (why.isEmpty())
            throw;
        throw explained(why, e);
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
}

ServiceManager::~ServiceManager() {
    if (!m_service)
        return;
    // Taken out of the Ref before detaching; a failed detach falls back to releasing the handle.
    IService *service = m_service.release_ownership();
    try {
        fb::call([&](ThrowStatusWrapper *st) { service->detach(st); });
    } catch (const db::DatabaseError &) {
        service->release();
    }
}

void ServiceManager::backup(const QString &database, const QString &file, bool verbose,
                            const Io &io) {
    fb::Ref<IXpbBuilder> spb = builder(IXpbBuilder::SPB_START);
    const QByteArray db = database.toLocal8Bit();
    const QByteArray target = file.toLocal8Bit();
    fb::call([&](ThrowStatusWrapper *st) {
        spb->insertTag(st, isc_action_svc_backup);
        spb->insertString(st, isc_spb_dbname, db.constData());
        spb->insertString(st, isc_spb_bkp_file, target.constData());
        if (verbose)
            spb->insertTag(st, isc_spb_verbose);
    });
    // Binary mode only when the backup file is "stdout"; the backup's bytes then come through
    // io.output.
    run(spb.get(), io, file == u"stdout");
}

void ServiceManager::restore(const QString &file, const QString &database, bool verbose,
                             const Io &io) {
    fb::Ref<IXpbBuilder> spb = builder(IXpbBuilder::SPB_START);
    const QByteArray db = database.toLocal8Bit();
    const QByteArray source = file.toLocal8Bit();
    fb::call([&](ThrowStatusWrapper *st) {
        spb->insertTag(st, isc_action_svc_restore);
        spb->insertString(st, isc_spb_bkp_file, source.constData());
        spb->insertString(st, isc_spb_dbname, db.constData());
        // Asks for a new database to be created from the backup.
        spb->insertInt(st, isc_spb_options, isc_spb_res_create);
        if (verbose)
            spb->insertTag(st, isc_spb_verbose);
    });
    run(spb.get(), io, false);
}

QStringList ServiceManager::validate(const QString &database) {
    fb::Ref<IXpbBuilder> spb = builder(IXpbBuilder::SPB_START);
    const QByteArray db = database.toLocal8Bit();
    fb::call([&](ThrowStatusWrapper *st) {
        spb->insertTag(st, isc_action_svc_repair);
        spb->insertString(st, isc_spb_dbname, db.constData());
        spb->insertInt(st, isc_spb_options,
                       isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_check_db);
    });
    QStringList lines;
    Io io;
    // Every line the validation reports is collected; no input or output callback is set.
    io.line = [&](const QByteArray &line) { lines << QString::fromLocal8Bit(line); };
    run(spb.get(), io, false);
    return lines;
}

void ServiceManager::bringOnline(const QString &database) {
    fb::Ref<IXpbBuilder> spb = builder(IXpbBuilder::SPB_START);
    const QByteArray db = database.toLocal8Bit();
    fb::call([&](ThrowStatusWrapper *st) {
        spb->insertTag(st, isc_action_svc_properties);
        spb->insertString(st, isc_spb_dbname, db.constData());
        spb->insertInt(st, isc_spb_options, isc_spb_prp_db_online);
    });
    run(spb.get(), Io{}, false);
}

// The query loop: ask for output (a line at a time, or every byte with a binary backup) and,
// when the tool wants its backup on stdin, send the bytes it asked for with the next query
// (as an isc_info_svc_line item: the one the service reads its stdin from).
void ServiceManager::run(IXpbBuilder *start, const Io &io, bool binary) {
    IService *service = m_service.get();
    callEngine([&](ThrowStatusWrapper *st) {
        service->start(st, start->getBufferLength(st), start->getBuffer(st));
    });
    try {
        // While a signal is recorded, any database error is reported as the interruption, whatever
        // the engine said.
        query(io, binary);
    } catch (const db::DatabaseError &) {
        // A restore fed from this side ends with an error when the feed stops because of a
        // signal: the signal is the reason.
        if (interruptedBy() != 0)
            throw Interrupted();
        throw;
    }
}

void ServiceManager::query(const Io &io, bool binary) {
    IService *service = m_service.get();

    std::vector<unsigned char> receive;
    // Binary mode asks for everything up to the end of output; otherwise one line per reply. stdin
    // is offered only when there is input to send.
    receive.push_back(binary ? isc_info_svc_to_eof : isc_info_svc_line);
    if (io.input)
        receive.push_back(isc_info_svc_stdin);
    std::vector<unsigned char> send;
    std::vector<unsigned char> result(65535);
    QByteArray pendingLine;
    quint32 stdinWanted = 0;

    for (;;) {
        // A tool that sends nothing for a while (a validation, a large table) still lets the
        // loop look for a signal every second. A restore fed from here is stopped by its feed,
        // which then ends early: the tool ends on its own and lets its database go.
        if (!io.input && interruptedBy() != 0)
            throw Interrupted();
        // Rebuilt on every pass: the timeout item with a two-byte length of 4 and the four-byte
        // value 1, the one second the loop waits.
        send.assign({isc_info_svc_timeout, 4, 0, 1, 0, 0, 0});
        if (stdinWanted > 0) {
            // Requests are served in chunks of at most kMaxChunk. A request for 100000 bytes gets
            // 65519 now; the rest waits for the service's next stdin request.
            const qsizetype want = std::min<qsizetype>(stdinWanted, kMaxChunk);
            const size_t at = send.size();
            send.resize(at + 3 + size_t(want));
            // io.input may return fewer bytes than asked. The length bytes and the buffer follow
            // what it gave, and 0 sends an empty item.
            const qsizetype got =
                io.input ? io.input(reinterpret_cast<char *>(&send[at + 3]), want) : 0;
            send[at] = isc_info_svc_line;
            send[at + 1] = static_cast<unsigned char>(got & 0xff);
            send[at + 2] = static_cast<unsigned char>(got >> 8);
            send.resize(at + 3 + size_t(got));
            // Cleared so one request is answered once; a new one comes only with the next reply.
            stdinWanted = 0;
        }
        send.push_back(isc_info_end);
        callEngine([&](ThrowStatusWrapper *st) {
            service->query(st, static_cast<unsigned>(send.size()), send.data(),
                           static_cast<unsigned>(receive.size()), receive.data(),
                           static_cast<unsigned>(result.size()), result.data());
        });

        // Stays false only when a reply held nothing but empty items and no stdin request, which
        // ends the loop.
        bool more = false;
        const unsigned char *p = result.data();
        // Parsing runs to isc_info_end or to the buffer's end, whichever comes first.
        const unsigned char *const end = p + result.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            switch (item) {
            case isc_info_svc_line: {
                const unsigned n = readLength(p);
                p += 2;
                if (n > 0) {
                    more = true;
                    if (io.line)
                        io.line(QByteArray(reinterpret_cast<const char *>(p), n));
                }
                // The item's bytes are skipped whether or not a callback took them.
                p += n;
                break;
            }
            case isc_info_svc_to_eof: {
                const unsigned n = readLength(p);
                p += 2;
                if (n > 0) {
                    more = true;
                    // In binary mode the bytes go to io.output, and they are dropped when there is
                    // no io.output.
                    if (binary && io.output)
                        io.output(reinterpret_cast<const char *>(p), n);
                    else if (!binary) {
                        // Text mode joins chunks and hands out complete lines without the newline.
                        // An unfinished tail waits in pendingLine for the next reply.
                        pendingLine.append(reinterpret_cast<const char *>(p), n);
                        qsizetype nl;
                        while ((nl = pendingLine.indexOf('\n')) >= 0) {
                            if (io.line)
                                io.line(pendingLine.left(nl));
                            pendingLine.remove(0, nl + 1);
                        }
                    }
                }
                p += n;
                break;
            }
            case isc_info_svc_stdin:
                // The number of stdin bytes the service wants, answered on the next pass.
                stdinWanted = readInt(p);
                p += 4;
                if (stdinWanted > 0)
                    more = true;
                break;
            // These carry no payload but mean the service has more to give, so the loop keeps
            // going.
            case isc_info_truncated:
            case isc_info_data_not_ready:
            case isc_info_svc_timeout:
                more = true;
                break;
            // An item of unknown size would misalign everything after it, so it ends the run.
            default:
                throw db::DatabaseError(
                    QStringLiteral("Respuesta desconocida del gestor de servicios (%1)").arg(item));
            }
        }
        if (!more)
            break;
    }
    // Output that ended without a final newline is still passed on as a last line.
    if (!pendingLine.isEmpty() && io.line)
        io.line(pendingLine);
}

} // namespace backup
