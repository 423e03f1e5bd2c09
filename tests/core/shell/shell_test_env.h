#pragma once

// A registry and XDG folders of the test's own: the hives, the user's data and config
// folders, one system data folder (where root installs the desktop entry) and no desktop
// session, so xdg-mime answers from these folders alone.
//   ShellTestEnv env;                          // per test function (init)
//   env.program("/opt/b/brindlecap")           // a ShellProgram in that folder

#include "core/shell/mimeapps_list.h"
#include "core/shell/shell_program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace bc::shell {

class ShellTestEnv
{
public:
    ShellTestEnv()
    {
        for (const char *name : {"registry", "data", "config", "system", "configdirs"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
        qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(path("registry")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path("system")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path("configdirs")));
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "LXQT_SESSION_CONFIG", "DISPLAY", "WAYLAND_DISPLAY", "PKEXEC_UID"})
            qunsetenv(name);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &sub) const { return m_dir.path() + u'/' + sub; }
    QString root() const { return m_dir.path(); }

    ShellProgram program(const QString &folder = QStringLiteral("bin"), bool is64 = true) const
    {
        return {path(folder) + QStringLiteral("/brindlecap"), is64};
    }

    // Text of a file, empty when missing.
    static QString read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static bool write(const QString &file, const QString &text)
    {
        QDir().mkpath(file.left(file.lastIndexOf(u'/')));
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(text.toUtf8()) == text.toUtf8().size();
    }

    // A desktop entry of another program that handles `mimeType`, made its default.
    void installOtherDefault(const QString &mimeType,
                             const QString &id = QStringLiteral("other.desktop"))
    {
        write(path("data/applications/") + id,
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=other %F\n"
                             "MimeType=%1;\n")
                  .arg(mimeType));
        const QString list = path(QStringLiteral("config/mimeapps.list"));
        write(list, withDefaultApplication(read(list), {mimeType}, id));
    }

    // `xdg-mime query default <type>`; nullopt when xdg-mime is not installed.
    static std::optional<QString> xdgDefault(const QString &mimeType)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (tool.isEmpty())
            return std::nullopt;
        QProcess process;
        process.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace bc::shell
