#include "core/platform/processes.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <unistd.h>

namespace bc::platform {

namespace {

// The file name of the executable behind a /proc/<pid>/exe link; "" when it cannot be
// read (another user's process, a kernel thread, a process that just ended).
QString executableName(const QString &exeLink)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(exeLink).constData(), target, sizeof target);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, n));
    // The kernel marks an executable that was replaced or removed while it runs.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QStringList runningProcessNames()
{
    QStringList names;
    QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toUInt(&isPid);
        if (!isPid)
            continue;
        const QString name = executableName(QStringLiteral("/proc/%1/exe").arg(entry));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString ownExecutableName()
{
    return executableName(QStringLiteral("/proc/self/exe"));
}

} // namespace bc::platform
