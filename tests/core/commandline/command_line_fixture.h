#pragma once

// Folders for reading command lines: the program's folder, the current folder, the
// extension's list-file folder and the program's view folder, all in one temporary folder.

#include "common/tree_fixture.h"
#include "core/commandline/command_line.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace bc::test {

class CommandLineFixture
{
public:
    CommandLineFixture()
    {
        for (const char *folder : {"prog", "cwd", "lists", "view"})
            QDir().mkpath(m_dir.filePath(QLatin1String(folder)));
        QFile::setPermissions(lists(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.programFolder = m_dir.filePath(QStringLiteral("prog"));
        env.currentFolder = cwd();
        env.listFileFolder = lists();
        env.viewFolder = m_dir.filePath(QStringLiteral("view"));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString cwd() const { return m_dir.filePath(QStringLiteral("cwd")); }
    QString lists() const { return m_dir.filePath(QStringLiteral("lists")); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes `bytes` as the list file `name` in the list-file folder.
    bool writeList(const QString &name, const QByteArray &bytes) const
    {
        return writeTree(lists(), {{name, bytes}});
    }
    QByteArray readFile(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // "{root}" in an argument stands for the temporary folder.
    commandline::StartRequest parse(const QStringList &arguments) const
    {
        QStringList args{path(QStringLiteral("prog/brindlecap"))};
        for (QString argument : arguments)
            args << argument.replace(QStringLiteral("{root}"), root());
        return commandline::parseCommandLine(args, env);
    }

    commandline::CommandLineEnvironment env;

private:
    QTemporaryDir m_dir;
};

inline QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace bc::test
