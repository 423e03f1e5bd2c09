#pragma once

// Fake desktop applications in a temporary XDG tree. Each application is a shell script
// that writes its arguments, one per line, to <root>/ran-<app>.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class FakeApps
{
public:
    FakeApps()
    {
        for (const char *dir : {"home/applications", "sys/applications", "config", "etc", "bin"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(dir)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("home"))));
        // The system's MIME database stays visible (file types are looked up in it), its
        // applications do not.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("sys")) + u':' +
                                                   mimeOnlyDataDir()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("etc"))));
    }

    QString root() const { return m_root.path(); }
    QString marker(const QString &app) const
    {
        return m_root.filePath(QStringLiteral("ran-") + app);
    }

    // Installs <folder>/applications/<app>.desktop ("home" or "sys").
    void addApp(const QString &app, const QString &mimeTypes, const QString &folder = "sys",
                const QString &extraLines = {}, const QString &execArgs = "%f")
    {
        const QString script = m_root.filePath(QStringLiteral("bin/") + app);
        write(script,
              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                  .arg(marker(app)));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(m_root.filePath(folder + QStringLiteral("/applications/") + app +
                              QStringLiteral(".desktop")),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=App %1\nExec=\"%2\" %3\n"
                             "MimeType=%4\n%5\n[Desktop Action x]\nExec=wrong\n")
                  .arg(app, script, execArgs, mimeTypes, extraLines));
    }

    // Writes a mimeapps.list into "config", "etc" or "<folder>/applications".
    void setMimeApps(const QString &where, const QString &text)
    {
        write(m_root.filePath(where + QStringLiteral("/mimeapps.list")), text);
    }

    // The arguments the application ran with, once it has run.
    QStringList argsOf(const QString &app) const
    {
        QFile file(marker(app));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static void write(const QString &path, const QString &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

private:
    // One folder for the whole test run: Qt keeps using the MIME database it found first.
    static QString mimeOnlyDataDir()
    {
        static QTemporaryDir dir;
        static const bool linked =
            QFile::link(QStringLiteral("/usr/share/mime"), dir.filePath(QStringLiteral("mime")));
        Q_UNUSED(linked);
        return dir.path();
    }

    QTemporaryDir m_root;
};
