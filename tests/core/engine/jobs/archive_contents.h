#pragma once

// Reads an archive back with a tool of its own, as a user would see it afterwards.

#include "common/shell_run.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace bc::test {

// The archive's entry paths, sorted: ".arc" through the console archiver `arc`, every
// other type through Debian's 7zz. No value when the tool cannot read it.
inline std::optional<QStringList> archiveEntries(const QString &archive, const QString &arc,
                                                 const QString &password = {})
{
    QByteArray output;
    QStringList paths;
    if (archive.endsWith(QLatin1String(".arc"))) {
        QStringList args{QStringLiteral("l"), archive};
        if (!password.isEmpty())
            args << QStringLiteral("-hp") + password;
        if (!runProgram(QStringLiteral("/"), arc, args, &output))
            return std::nullopt;
        // Entry lines start with a date; the path begins at the 33rd character.
        for (const QString &line : QString::fromUtf8(output).split(u'\n')) {
            if (line.size() > 32 && line.at(4) == u'-' && line.at(7) == u'-' &&
                line.at(0).isDigit())
                paths << line.mid(32).trimmed();
        }
    } else {
        QStringList args{QStringLiteral("l"), QStringLiteral("-slt"),
                         QStringLiteral("-p") + password, archive};
        if (!runProgram(QStringLiteral("/"), QStringLiteral("7zz"), args, &output))
            return std::nullopt;
        bool inEntries = false;
        for (const QString &line : QString::fromUtf8(output).split(u'\n')) {
            if (line.startsWith(QLatin1String("----------")))
                inEntries = true;
            else if (inEntries && line.startsWith(QLatin1String("Path = ")))
                paths << line.mid(7).trimmed();
        }
    }
    paths.sort();
    return paths;
}

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace bc::test
