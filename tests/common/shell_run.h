#pragma once

// Runs tools and shell scripts for tests that build their fixtures with real programs.

#include <QByteArray>
#include <QDebug>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace bc::test {

// Runs a program in a folder with no input; false (and its output on the test log) when
// it fails. Its output goes to `output` when given.
inline bool runProgram(const QString &folder, const QString &program, const QStringList &args,
                       QByteArray *output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    const bool ok =
        p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QByteArray text = p.readAll();
    if (output)
        *output = text;
    if (!ok)
        qWarning().noquote() << program << args << text;
    return ok;
}

inline bool runShell(const QString &folder, const QString &script, QByteArray *output = nullptr)
{
    return runProgram(folder, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, output);
}

} // namespace bc::test
