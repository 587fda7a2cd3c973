/*
 * Opens attachments that read stored bytes, holds read-only snapshots, and reads every user table
 * in parallel. readTables lists the tables through a first attachment, orders them largest first,
 * and hands out indices through a shared atomic counter to the caller and helper threads. Each
 * helper has its own attachment and snapshot. Each result lands in its table's slot in listing
 * order, and the first exception from any thread is rethrown once all have stopped.
 */
#include "tools/copia/Reading.h"

#include "tools/copia/Failure.h"
#include "tools/copia/Interruption.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <cerrno>
#include <unistd.h>
#ifdef __linux__
#include <sys/resource.h>
#endif

using namespace Firebird;
namespace fb = db::fb;

namespace backup {

Attachment::Attachment(const QString &connection, const Login &login) {
    database.databaseName = connection;
    // lc_ctype=NONE keeps the bytes as stored. The password parameter is added only when one is
    // given.
    database.params = {QStringLiteral("lc_ctype=NONE"), QStringLiteral("user_name=") + login.user};
    if (!login.password.isEmpty())
        database.params << QStringLiteral("password=") + login.password;
    try {
        database.open();
    } catch (const db::DatabaseError &e) {
        const QString why = attachProblem(e, connection);
        // With no explanation the original error goes on untouched.
        if (why.isEmpty())
            throw;
        throw explained(why, e);
    }
}

void Snapshot::end() {
    if (!m_tra)
        return;
    // Ownership is taken out first, so a second end() finds nothing. If the rollback fails, the
    // handle is released instead.
    ITransaction *t = m_tra.release_ownership();
    try {
        fb::call([&](ThrowStatusWrapper *st) { t->rollback(st); });
    } catch (const db::DatabaseError &) {
        t->release();
    }
}

void lowerPriority() {
#ifdef __linux__
    const id_t self = id_t(gettid());
    // Reset because -1 is a valid priority and only errno shows a failure. Capped at 19: 0 becomes
    // 10, and 15 becomes 19.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(19, now + 10));
#endif
}

qsizetype tablesBackedUp(IAttachment *att, ITransaction *tra) {
    qsizetype n = 0;
    fb::call([&](ThrowStatusWrapper *st) {
        const char *sql = "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) "
                          "= 0 and rdb$view_blr is null and rdb$external_file is null";
        fb::Ref<IStatement> stmt(att->prepare(st, tra, 0, sql, 3, 0));
        fb::Ref<IMessageMetadata> out(stmt->getOutputMetadata(st));
        std::vector<unsigned char> buffer(out->getMessageLength(st));
        fb::Ref<IResultSet> rs(stmt->openCursor(st, tra, nullptr, nullptr, out.get(), 0));
        if (rs->fetchNext(st, buffer.data()) == IStatus::RESULT_OK)
            n = qsizetype(*reinterpret_cast<const qint64 *>(&buffer[out->getOffset(st, 0)]));
        rs->close(st);
        // A successful close releases the cursor under the engine's interface rules, so the Ref
        // must not release it again.
        rs.release_ownership();
    });
    return n;
}

Contents readTables(const QString &connection, const Login &login,
                    const QHash<QString, qint64> &rows,
                    const std::function<void(qsizetype done, qsizetype total)> &progress) {
    Attachment first(connection, login);
    Snapshot firstSnapshot(first.handle());
    const QStringList tables = userTables(first.handle(), firstSnapshot.get());
    std::vector<qsizetype> order(size_t(tables.size()));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so tables with equal counts, or absent from rows and so counted as 0, keep their
    // listing order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return rows.value(tables[a]) > rows.value(tables[b]);
    });

    std::vector<TableContents> read(order.size());
    std::atomic<size_t> next{0};
    std::mutex lock;
    qsizetype done = 0;
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto work = [&](IAttachment *att, ITransaction *tra) {
        // Each index is taken once, and after any failure no thread takes another.
        for (size_t i; !failed && (i = next++) < order.size();) {
            checkInterrupted();
            const qsizetype t = order[i];
            // Each table has its own slot: no two threads write the same one.
            read[size_t(t)] = readContents(att, tra, {tables[t]}).tables.constFirst();
            std::lock_guard guard(lock);
            if (progress)
                progress(++done, tables.size());
        }
    };
    auto fail = [&] {
        std::lock_guard guard(lock);
        if (!failure)
            failure = std::current_exception();
        failed = true;
    };
    {
        const unsigned cores = std::thread::hardware_concurrency();
        // At most four readers counting the caller, and at most one helper per two tables. 8 cores
        // and 10 tables give 3 helpers, and 3 tables give 1. A hardware count of 0 gives none.
        const size_t helpers = std::min<size_t>(std::clamp(cores, 1u, 4u) - 1, order.size() / 2);
        std::vector<std::jthread> threads;
        for (size_t h = 0; h < helpers; ++h)
            threads.emplace_back([&] {
                try {
                    Attachment attachment(connection, login);
                    Snapshot snapshot(attachment.handle());
                    work(attachment.handle(), snapshot.get());
                } catch (...) {
                    fail();
                }
            });
        try {
            work(first.handle(), firstSnapshot.get());
        } catch (...) {
            fail();
        }
    }
    // The jthreads were joined at the end of the block above, so failure is no longer written.
    if (failure)
        std::rethrow_exception(failure);
    Contents contents;
    contents.tables = QList<TableContents>(read.begin(), read.end());
    return contents;
}

} // namespace backup
