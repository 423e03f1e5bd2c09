/*
 * Keeps one parsed copy per hive file for the whole process and writes changes so that other
 * processes never see a half-written file. read() compares a cheap stat stamp with the cached one
 * and parses again only when the file changed. modify() takes an exclusive flock on "<hive>.lock",
 * parses the current file, applies the caller's change and renames a temporary file over the hive.
 * A file that does not parse is renamed aside and replaced under that same lock; without the lock
 * it is only read as empty and reported once per version. One mutex guards the cache and the set
 * of reported faults.
 */
#include "core/platform/hive_store.h"

#include "core/platform/logging.h"
#include "core/platform/reg_file_format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::platform::detail {

namespace {

// Identifies one version of a file: a write replaces the inode, and the times and size
// catch an editor that rewrites it in place.
struct FileStamp
{
    // False when stat failed, so every missing file has the same all-default stamp and matches a
    // cached missing file.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    // Compares every field, so a change in inode, size or either time counts as a new version.
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp stampOf(const struct stat &st)
{
    // Times are folded into nanoseconds: 2 seconds and 5 ns give 2000000005.
    return {true,
            st.st_dev,
            st.st_ino,
            st.st_size,
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

FileStamp stampOf(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct FileContent
{
    FileStamp stamp;
    QByteArray bytes;
    bool readError = false;
};

// Reads the file through one descriptor, so the stamp belongs to exactly these bytes.
FileContent readFile(const QString &file)
{
    FileContent content;
    Fd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        // A missing file is not an error: it gives empty bytes with stamp.exists false, which
        // callers treat as an empty hive.
        content.readError = errno != ENOENT;
        return content;
    }
    struct stat st;
    // fstat on the open descriptor, so the stamp cannot belong to a file renamed over the path
    // after open.
    if (::fstat(fd.get(), &st) != 0) {
        content.readError = true;
        return content;
    }
    content.stamp = stampOf(st);
    char buffer[65536];
    for (;;) {
        // Reads in 64 KiB chunks until end of file, retrying when a signal interrupts the call.
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            content.readError = true;
            break;
        }
        if (n == 0)
            break;
        content.bytes.append(buffer, n);
    }
    return content;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write also counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The hive file is replaced, never rewritten, so a reader sees the old or the new one.
bool replaceFile(const QString &file, const QByteArray &bytes, mode_t mode)
{
    // The temporary file sits beside the hive, so the rename below stays within one directory.
    QByteArray pattern = QFile::encodeName(file) + ".XXXXXX";
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    // fchmod sets the final mode before any bytes go in. fsync makes the bytes durable before the
    // rename lets readers see them. If any step fails, the temporary file is removed and the hive
    // is left untouched.
    const bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) &&
                    ::fsync(fd.get()) == 0 &&
                    ::rename(pattern.constData(), QFile::encodeName(file).constData()) == 0;
    if (!ok)
        ::unlink(pattern.constData());
    return ok;
}

// The machine hive is readable by everyone; the user's settings are the user's own.
mode_t modeFor(const QString &file)
{
    return file.endsWith(QLatin1String("/machine.reg")) ? 0644 : 0600;
}

class HiveLock
{
public:
    explicit HiveLock(const QString &file)
    {
        // Each step that fails leaves locked() false, and callers then neither write nor set a
        // damaged file aside.
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return;
        const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
        if (::access(dir.constData(), W_OK) != 0)
            return;
        m_fd = ::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, modeFor(file));
        if (m_fd < 0)
            return;
        int rc;
        // flock blocks until other writers release the lock, and is retried when a signal
        // interrupts it.
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        m_locked = rc == 0;
    }
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

// A name already in use gets "-1", "-2" and so on appended until one is free, so earlier copies
// are never overwritten.
QString corruptName(const QString &file)
{
    const QString base = file + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

} // namespace

struct HiveStore::Impl
{
    struct Cached
    {
        FileStamp stamp;
        std::shared_ptr<const RegHive> hive;
    };

    // Guards both cache and reported. The file work in read and modify runs outside it.
    QMutex mutex;
    QHash<QString, Cached> cache;
    // Faults already reported for a file that could not be set aside (file + stamp).
    QSet<QString> reported;

    void remember(const QString &file, const FileStamp &stamp, std::shared_ptr<const RegHive> hive)
    {
        QMutexLocker lock(&mutex);
        cache.insert(file, {stamp, std::move(hive)});
    }

    // Parses content; a fault is handled (with the lock held when haveLock) and gives an
    // empty hive.
    RegHive parseOrRecover(const QString &file, const QString &rootName, const FileContent &content,
                           bool haveLock)
    {
        // No file on disk: an empty hive, with no warning.
        if (!content.stamp.exists)
            return {};
        QString why;
        if (auto hive = parseRegFile(content.bytes, rootName, &why))
            return std::move(*hive);
        // Setting the file aside needs the writers' lock, so a writer cannot be renaming over it
        // at the same moment.
        if (haveLock) {
            const QString aside = corruptName(file);
            if (::rename(QFile::encodeName(file).constData(),
                         QFile::encodeName(aside).constData()) == 0 &&
                replaceFile(file, formatRegFile({}, rootName), modeFor(file))) {
                qCWarning(lcBrindlecap,
                          "Registry file %s is damaged (%s); kept as %s and replaced "
                          "by an empty one",
                          qUtf8Printable(file), qUtf8Printable(why), qUtf8Printable(aside));
                return {};
            }
        }
        // The key holds inode and mtime, so a newer damaged version of the same file is reported
        // again.
        const QString key =
            file + QStringLiteral("|%1|%2").arg(content.stamp.inode).arg(content.stamp.mtimeNs);
        QMutexLocker lock(&mutex);
        if (!reported.contains(key)) {
            reported.insert(key);
            qCWarning(lcBrindlecap, "Registry file %s is damaged (%s); it is read as empty",
                      qUtf8Printable(file), qUtf8Printable(why));
        }
        return {};
    }
};

HiveStore &HiveStore::instance()
{
    // A function-local static, created once even when first called from several threads.
    static HiveStore store;
    return store;
}

HiveStore::Impl &HiveStore::impl()
{
    static Impl data;
    return data;
}

std::shared_ptr<const RegHive> HiveStore::read(const QString &file, const QString &rootName)
{
    Impl &d = impl();
    const FileStamp now = stampOf(file);
    {
        QMutexLocker lock(&d.mutex);
        const auto it = d.cache.constFind(file);
        // A hit needs an equal stamp, so a write by another process (new inode) causes a fresh
        // parse.
        if (it != d.cache.constEnd() && it->stamp == now)
            return it->hive;
    }
    FileContent content = readFile(file);
    // A read error is not cached, so the next call tries again.
    if (content.readError)
        return std::make_shared<const RegHive>();
    std::optional<RegHive> parsed =
        content.stamp.exists ? parseRegFile(content.bytes, rootName) : RegHive();
    if (!parsed) {
        // Set the damaged file aside under the writers' lock, then use what is there now.
        HiveLock lock(file);
        // Read again under the lock: another writer may have replaced the file since the first
        // read.
        content = readFile(file);
        parsed = d.parseOrRecover(file, rootName, content, lock.locked());
        // After a recovery the cache keeps the replacement file's stamp, so the next read hits the
        // cache. Without the lock it keeps the damaged file's stamp and parses again each time.
        if (lock.locked())
            content.stamp = stampOf(file);
    }
    auto hive = std::make_shared<const RegHive>(std::move(*parsed));
    d.remember(file, content.stamp, hive);
    return hive;
}

bool HiveStore::modify(const QString &file, const QString &rootName,
                       const std::function<HiveChange(RegHive &)> &change)
{
    Impl &d = impl();
    HiveLock lock(file);
    if (!lock.locked())
        return false;
    // This read happens under the lock, so the change applies to the latest file and no other
    // writer's values are lost.
    const FileContent content = readFile(file);
    if (content.readError)
        return false;
    RegHive hive = d.parseOrRecover(file, rootName, content, true);
    switch (change(hive)) {
    case HiveChange::Refused:
        return false;
    // Nothing is written, and the result counts as success.
    case HiveChange::Unchanged:
        return true;
    case HiveChange::Changed:
        break;
    }
    if (!replaceFile(file, formatRegFile(hive, rootName), modeFor(file)))
        return false;
    // Stats the renamed file, so the next read of this process finds it in the cache.
    d.remember(file, stampOf(file), std::make_shared<const RegHive>(std::move(hive)));
    return true;
}

} // namespace bc::platform::detail
