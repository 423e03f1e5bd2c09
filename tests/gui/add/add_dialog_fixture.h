/*
 * Shared helpers and a fixture for the add-dialog tests. runTool runs an external program with
 * merged output and a null stdin, and sevenZip and arc point it at the 7zz on PATH and at the
 * program named by BC_ARC. Small helpers write and read test files. AddDialogFixture builds a
 * work/src tree, starts the window hidden and finds its AddDialog. Tests check ok first, then call
 * open() to fill and show the form, chooseType() to switch the archive type, and clickOk() to
 * press OK while a timer collects any summary dialog.
 */
#pragma once

#include "common/window_under_test.h"
#include "gui/add/add_dialog.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/prefs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace bc::test {

// Result of one external run; exitCode stays -1 on timeout or abnormal exit, so a test that
// expects 0 fails in those cases.
struct ToolRun
{
    int exitCode = -1;
    QString out;
};

inline ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    // Merged channels give tests one text to print when a tool fails, and the null stdin keeps a
    // tool that prompts from waiting for input.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    // Waits up to two minutes; if the wait fails, the default ToolRun is returned, with exit code
    // -1 and empty output.
    if (!p.waitForFinished(120000))
        return {};
    // A crash is reported as -1 instead of whatever exit code the process left.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

inline ToolRun sevenZip(const QStringList &args)
{
    // 7zz is looked up on PATH at each call.
    return runTool(QStandardPaths::findExecutable(QStringLiteral("7zz")), args);
}

inline ToolRun arc(const QStringList &args)
{
    // The console archiver's path comes only from the BC_ARC environment variable, so the
    // arc-based tests need it set.
    return runTool(qEnvironmentVariable("BC_ARC"), args);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are created first, so nested paths such as docs/deep/d.txt can be
    // written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Succeeds only when the file opens and the whole buffer is written; a short write counts as
    // failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Incompressible data, so that an add of it takes long enough to be cancelled.
inline bool writeRandomFile(const QString &path, int megabytes, quint32 seed)
{
    // For example, 6 megabytes gives 6291456 bytes, filled as 1572864 32-bit words; a fixed seed
    // gives the same content on every run.
    QByteArray bytes(megabytes * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                     bytes.size() / int(sizeof(quint32)));
    return writeFile(path, bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty array, which looks the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Entries as the main window hands them over: "name" a file, "name/" a folder.
inline OwningList<ViewRow> entries(const QString &folder, const QStringList &names)
{
    OwningList<ViewRow> list;
    for (const QString &name : names) {
        auto entry = std::make_unique<ViewRow>();
        // Size and date come from disk, so each name must already exist under folder. A trailing
        // slash marks a folder: "docs/" becomes a folder row named docs with size -1.
        entry->isFolder = name.endsWith(u'/');
        entry->name = entry->isFolder ? name.chopped(1) : name;
        const QFileInfo info(folder + u'/' + entry->name);
        entry->size = entry->isFolder ? -1 : info.size();
        entry->date = info.lastModified();
        list.push_back(std::move(entry));
    }
    return list;
}

// A fresh environment with the forms created and a small tree of files in src/:
// a.txt, b.bin, docs/c.txt, docs/deep/d.txt.
class AddDialogFixture : public WindowUnderTest
{
public:
    // Each file write and the window start feed into ok instead of stopping here, so callers learn
    // of any failure through that one flag.
    AddDialogFixture()
    {
        work = filePath(QStringLiteral("work"));
        src = work + QStringLiteral("/src");
        // A deterministic 50000-byte pattern gives b.bin binary content that is identical on every
        // run.
        QByteArray random(50000, Qt::Uninitialized);
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919) ^ (i >> 3));
        ok = writeFile(src + QStringLiteral("/a.txt"), "alpha\n") &&
             writeFile(src + QStringLiteral("/b.bin"), random) &&
             writeFile(src + QStringLiteral("/docs/c.txt"), "gamma\n") &&
             writeFile(src + QStringLiteral("/docs/deep/d.txt"), "delta\n");
        // start is called on its own line so the window starts even when a file write failed; the
        // && chain above would skip it.
        const bool started = start(Show::Hidden);
        ok = ok && started;
        // Every helper below dereferences form, so it must be found here.
        form = window->findChild<AddDialog *>();
        // The summary after a console add is wanted here unless a test says otherwise.
        settings()->chkHideInform->setChecked(false);
    }

    // Both look the child up on each call instead of caching a pointer.
    SettingsDialog *settings() const { return window->findChild<SettingsDialog *>(); }
    ProgressDialog *progress() const { return window->findChild<ProgressDialog *>(); }

    // Fills the dialog as the main window's Add command does and shows it.
    void open(const QStringList &names)
    {
        // Resets what the main window sets before each use. Clearing listFileArgument and
        // folderInArchive drops state left by an earlier step or preset. proposeArchiveName must
        // come after sourceFolder and sourceRows, because the name is derived from them: src.7z
        // for two files, a.7z for a.txt alone.
        form->createsNewArchive = true;
        form->sourceFolder = src;
        form->sourceRows = entries(src, names);
        form->listFileArgument.clear();
        form->folderInArchive.clear();
        form->proposeArchiveName();
        form->edPassword->clear();
        form->edPassword2->clear();
        form->show();
    }

    void chooseType(const QString &type)
    {
        // findText returns -1 when the type is not offered for the current selection. QVERIFY2
        // then fails with the type's name, but it returns only from this helper, so the calling
        // test keeps running.
        const int index = form->cbArchType->findText(type);
        QVERIFY2(index >= 0, qPrintable(type));
        form->cbArchType->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // same handling as a user's pick.
        emit form->cbArchType->activated(index);
    }

    // Clicks OK; a summary shown meanwhile is read and closed as the user would.
    void clickOk()
    {
        // The previous summary is cleared, so a test sees only one produced by this click.
        summary.reset();
        QTimer closer;
        // Polls every 20 ms, so a summary shown during the click is read and accepted. The timer
        // lives on this stack and stops when clickOk returns.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            PackInfoDialog *info = window->findChild<PackInfoDialog *>();
            if (info->isVisible()) {
                summary = info->summary;
                info->accept();
            }
        });
        closer.start(20);
        // Tests read results as soon as clickOk returns, which relies on the click running the
        // whole add before it returns.
        form->btnOK->click();
    }

    QString work;
    QString src;
    bool ok = false;
    AddDialog *form = nullptr;
    // Set only when the summary dialog was visible during clickOk.
    std::optional<console::OperationSummary> summary;
};

} // namespace bc::test
