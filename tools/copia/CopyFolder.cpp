/*
 * Manages the folder that holds copies. It names new copies without clobbering existing ones,
 * lists copies in time order, prunes old verified copies, and removes scratch folders left by runs
 * that were killed. Changes to the folder are made under an exclusive flock on a lock file inside
 * it. PrivateFiles and makeFolder keep what is created readable only by its owner.
 */
#include "tools/copia/CopyFolder.h"

#include "tools/copia/Backup.h"
#include "tools/copia/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {
namespace {

constexpr char kFolderLock[] = ".trelmavondis-copias.bloqueo";

const QRegularExpression &copyPattern() {
    // Matches a name with a date, a time, and an optional numeric suffix; this is how copiesIn
    // filters entries.
    static const QRegularExpression re(
        QStringLiteral("^trelmavondis-\\d{8}-\\d{6}(-\\d+)?\\.fbk$"));
    return re;
}

} // namespace

QString freeName(const QString &folder, const QDateTime &when) {
    const QString base = copyName(when);
    QString name = base;
    // Adds a suffix until the name is free: if trelmavondis-AAAAMMDD-HHMMSS.fbk exists, the name
    // becomes ...-2.fbk, then -3, and so on. chopped(4) removes ".fbk".
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = base.chopped(4) + QStringLiteral("-%1.fbk").arg(n);
    return QDir(folder).filePath(name);
}

// The umask is process-wide, so while this object lives every file or folder the process creates
// is owner-only. The old mask is restored on destruction.
PrivateFiles::PrivateFiles() : m_old(::umask(077)) {}

PrivateFiles::~PrivateFiles() {
    ::umask(m_old);
}

WriteFailure cannotWrite(const QString &folder, int error) {
    QString why = writeProblem(error, folder);
    if (why.isEmpty())
        why = QStringLiteral("No se puede escribir en la carpeta %1: %2")
                  .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    return WriteFailure(why);
}

void writeAll(int fd, const char *data, qsizetype size, const QString &folder) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would otherwise loop forever, so it is reported as ENOSPC. EINTR
        // is retried and partial writes continue from where they stopped.
        if (n <= 0)
            throw cannotWrite(folder, n < 0 ? errno : ENOSPC);
        data += n;
        size -= n;
    }
}

void makeFolder(const QString &folder) {
    if (QFileInfo(folder).isDir())
        return;
    const QString parent = QFileInfo(QFileInfo(folder).absoluteFilePath()).absolutePath();
    if (!QDir().mkpath(parent))
        throw cannotWrite(parent);
    // Only the last level gets 0700; the parents are made with default permissions. EEXIST is
    // tolerated in case another process created the folder meanwhile.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        throw cannotWrite(parent);
}

FileLock::FileLock(const QString &path, bool wait)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd < 0)
        throw cannotWrite(QFileInfo(path).absolutePath());
    int r;
    // With `wait` false the lock is tried once. If another holder has it, held() reports false and
    // nothing throws. The lock lasts until the descriptor is closed.
    while ((r = ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    m_held = r == 0;
}

FileLock::~FileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileLock lockFolder(const QString &folder) {
    return FileLock(QDir(folder).filePath(QString::fromLatin1(kFolderLock)), true);
}

QStringList removeLeftovers(const QString &folder) {
    QStringList removed;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QString::fromLatin1(kScratchPrefix) + u'*'},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        // A running run holds its scratch lock, so a lock taken without waiting means the folder
        // belongs to no live run. The folder is removed while the lock is still held.
        const FileLock lock(QDir(path).filePath(QString::fromLatin1(kScratchLock)), false);
        if (lock.held() && QDir(path).removeRecursively())
            removed << path;
    }
    return removed;
}

QString copyName(const QDateTime &when) {
    return QStringLiteral("trelmavondis-%1.fbk")
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QStringList copiesIn(const QString &folder) {
    QStringList names =
        QDir(folder).entryList({QStringLiteral("trelmavondis-*.fbk")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString &n) { return !copyPattern().match(n).hasMatch(); });
    // -2, -3 (two copies within one second) sort after their first.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // The first 28 characters are "trelmavondis-" plus the date and time, so copies sort by
        // moment. Within one second the shorter name comes first, so the unsuffixed name sorts
        // before -2, and -9 sorts before -10.
        return a.left(28) < b.left(28) || (a.left(28) == b.left(28) && a.size() < b.size()) ||
               (a.left(28) == b.left(28) && a.size() == b.size() && a < b);
    });
    for (QString &n : names)
        n = QDir(folder).filePath(n);
    return names;
}

QStringList keepNewest(const QString &folder, int keep, const QString &justMade) {
    const FileLock lock = lockFolder(folder);
    struct Ours {
        QString file;
        QDateTime made;
    };
    QList<Ours> ours;
    const QString kept = QFileInfo(justMade).absoluteFilePath();
    for (const QString &copy : copiesIn(folder)) {
        if (QFileInfo(copy).absoluteFilePath() == kept)
            continue;
        // Only a copy this command made and verified: its manifest, a time of making, and its
        // bytes as they were then. Anything else in the folder is someone's, and stays.
        std::optional<Manifest> m;
        try {
            // An unreadable or malformed manifest makes the copy someone else's, and it is skipped
            // rather than aborting the pruning.
            m = Manifest::read(Manifest::pathFor(copy));
        } catch (const db::DatabaseError &) {
            continue;
        }
        if (!m || !m->made.isValid() || QFileInfo(copy).size() != m->size ||
            fileSha256(copy) != m->sha256)
            continue;
        ours.append({copy, m->made});
    }
    std::stable_sort(ours.begin(), ours.end(),
                     [](const Ours &a, const Ours &b) { return a.made > b.made; });
    // The copy just made is one of those kept, whatever its date beside the others'.
    const qsizetype others = justMade.isEmpty() ? keep : keep - 1;
    QStringList removed;
    for (qsizetype i = std::max<qsizetype>(others, 0); i < ours.size(); ++i) {
        const QString &old = ours[i].file;
        if (!QFile::remove(old))
            throw db::DatabaseError(
                QStringLiteral("No se puede borrar la copia antigua %1").arg(old));
        // A manifest that cannot be removed is ignored; only a copy that cannot be deleted stops
        // the pruning.
        QFile::remove(Manifest::pathFor(old));
        removed << old;
    }
    return removed;
}

QStringList removeLeftoversIn(const QString &folder) {
    // A missing folder has no leftovers, and returning here avoids creating a lock file in it.
    if (!QFileInfo(folder).isDir())
        return {};
    const FileLock lock = lockFolder(folder);
    return removeLeftovers(folder);
}

} // namespace backup
