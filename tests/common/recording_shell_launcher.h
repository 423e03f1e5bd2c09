#pragma once

// A ShellLauncher for tests: records every call instead of starting anything.
//   RecordingShellLauncher launcher;           // installed while it lives
//   ... code under test ...
//   QCOMPARE(launcher.calls, QList<RecordingShellLauncher::Call>({{"open", {"/x"}}}));

#include "core/platform/shell_launcher.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace bc::platform {

class RecordingShellLauncher : public ShellLauncher
{
public:
    struct Call
    {
        QString verb;     // "open", "edit", "explore", "openInTextEditor", "openWithChooser",
                          // "runElevated"
        QStringList args; // the path; for runElevated the program and its arguments

        friend bool operator==(const Call &, const Call &) = default;
    };

    explicit RecordingShellLauncher(bool install = true) : m_installed(install)
    {
        if (install)
            setShellLauncher(this);
    }
    ~RecordingShellLauncher() override
    {
        if (m_installed)
            setShellLauncher(nullptr);
    }
    RecordingShellLauncher(const RecordingShellLauncher &) = delete;
    RecordingShellLauncher &operator=(const RecordingShellLauncher &) = delete;

    bool open(const QString &path) override { return record(QStringLiteral("open"), {path}); }
    bool edit(const QString &path) override { return record(QStringLiteral("edit"), {path}); }
    bool explore(const QString &folder) override
    {
        return record(QStringLiteral("explore"), {folder});
    }
    bool openInTextEditor(const QString &path) override
    {
        return record(QStringLiteral("openInTextEditor"), {path});
    }
    bool openWithChooser(const QString &path) override
    {
        return record(QStringLiteral("openWithChooser"), {path});
    }
    bool runElevated(const QString &program, const QStringList &args) override
    {
        return record(QStringLiteral("runElevated"), QStringList{program} + args);
    }

    bool openWebAddress(const QUrl &url) override
    {
        return record(QStringLiteral("openWebAddress"), {url.toString()});
    }

    QList<Call> calls;
    // What every call answers (false: as if the program could not be started).
    bool result = true;

private:
    bool record(const QString &verb, const QStringList &args)
    {
        calls.append({verb, args});
        return result;
    }

    bool m_installed;
};

} // namespace bc::platform
