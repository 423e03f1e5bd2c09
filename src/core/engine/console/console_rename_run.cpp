/*
 * Renames one archive entry as three chained console runs (extract, add, delete), driven by
 * onStepEnded. doStart checks both names, makes a private work folder and a byte copy of the
 * archive beside it, then extracts the old entry. Each finished step starts the next through
 * runStep, and the add and the delete change only the copy. After the delete, a single rename()
 * puts the copy over the archive. A failure, a password request or a stop removes the copy and
 * ends the run.
 */
#include "core/engine/console/console_rename_run.h"

#include "core/engine/add/add_request.h"
#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_add_run.h"
#include "core/engine/console/console_runs.h"
#include "core/settings/working_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace bc::engine {

namespace {

QString innerFolderOf(const QString &folder)
{
    // e.g. "\docs\img\" becomes "docs/img". An empty folder or one of separators only gives "",
    // meaning the archive's top level.
    QString inner = folder;
    inner.replace(u'\\', u'/');
    while (inner.endsWith(u'/'))
        inner.chop(1);
    while (inner.startsWith(u'/'))
        inner.remove(0, 1);
    return inner;
}

// A name of one entry in one folder: no separators, nothing that leaves the folder.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

ConsoleRenameRun::ConsoleRenameRun(RenameOrder order) : m_order(std::move(order)) {}

ConsoleRenameRun::~ConsoleRenameRun()
{
    // The step runs go first so that their archivers are ended before the copy they may write is
    // removed.
    m_current.reset();
    m_previous.reset();
    removeWorkCopy();
}

bool ConsoleRenameRun::makeWorkCopy()
{
    QFile source(m_order.archive);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The copy sits in the archive's folder under a hidden name. Auto-removal is off because the
    // run itself later removes or renames the copy.
    QTemporaryFile copy(QFileInfo(m_order.archive).absolutePath() +
                        QStringLiteral("/.renaming-XXXXXX.arc"));
    copy.setAutoRemove(false);
    if (!copy.open())
        return false;
    // The name is kept before copying, so a copy that fails midway is still removed by failAndEnd.
    m_copy = copy.fileName();
    while (!source.atEnd()) {
        // Copies in 1 MiB pieces; an empty read before the end or a short write fails the copy.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size())
            return false;
    }
    // The final rename leaves the archive with its original permissions.
    return copy.flush() && copy.setPermissions(source.permissions());
}

void ConsoleRenameRun::removeWorkCopy()
{
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
    m_copy.clear();
}

void ConsoleRenameRun::failAndEnd(const QString &text)
{
    fail(text, FailureDisplay::Box);
    removeWorkCopy();
    end();
}

QString ConsoleRenameRun::workPath(const QString &name) const
{
    const QString inner = innerFolderOf(m_order.folder);
    // e.g. name "b.txt" with folder "docs" gives "<work>/docs/b.txt"; with no folder it gives
    // "<work>/b.txt".
    return m_work->path() + u'/' + (inner.isEmpty() ? name : inner + u'/' + name);
}

void ConsoleRenameRun::doStart()
{
    const QString oldName = m_order.oldName.trimmed();
    const QString newName = m_order.newName.trimmed();
    // Every later use trims the names again, so the checked names and the used names are the same.
    if (!isPlainName(oldName) || !isPlainName(newName)) {
        failAndEnd(tr("The new name is not valid."));
        return;
    }
    // The user's file passes through here: a private folder only.
    const QString base = m_order.workFolder.isEmpty() ? privateUserTmpDir() : m_order.workFolder;
    // When ensureViewFolder fails, m_work stays null, and the next check reports that like an
    // invalid folder.
    if (ensureViewFolder(base))
        m_work =
            std::make_unique<QTemporaryDir>(viewFolder(base) + QStringLiteral("/rename-XXXXXX"));
    if (!m_work || !m_work->isValid()) {
        failAndEnd(tr("Cannot create the work folder %1").arg(viewFolder(base)));
        return;
    }
    if (!makeWorkCopy()) {
        failAndEnd(tr("Cannot copy the archive %1").arg(m_order.archive));
        return;
    }
    emit busy();
    emit engineStarting();
    ExtractOrder extract;
    extract.archive = m_order.archive;
    extract.password = m_order.password;
    const QString inner = innerFolderOf(m_order.folder);
    // ConsoleExtractRun always extracts with full paths, which is why the file lands at
    // workPath(oldName).
    extract.consoleNames = inner.isEmpty() ? oldName : inner + u'/' + oldName;
    extract.folder = m_work->path();
    extract.programFolder = m_order.programFolder;
    runStep(Step::Extract, std::make_unique<ConsoleExtractRun>(extract));
}

void ConsoleRenameRun::stopWorkers()
{
    if (m_current)
        m_current->stop();
}

void ConsoleRenameRun::runStep(Step step, std::unique_ptr<BackendRun> run)
{
    m_step = step;
    // The finished step is kept, not destroyed, because runStep is called from inside that step's
    // ended() emission.
    m_previous = std::move(m_current);
    m_current = std::move(run);
    connect(m_current.get(), &BackendRun::warning, this, &BackendRun::warning);
    connect(m_current.get(), &BackendRun::ended, this, &ConsoleRenameRun::onStepEnded);
    m_current->start();
}

bool ConsoleRenameRun::renameInWorkFolder()
{
    // The folders below the work folder are the archive's: a link among them would make
    // the rename and the add reach outside it.
    QString folder = m_work->path();
    const QString inner = innerFolderOf(m_order.folder);
    // e.g. folder "a/b" checks <work>/a and then <work>/a/b, and fails on the first link,
    // non-folder or "..".
    for (const QString &part : inner.split(u'/', Qt::SkipEmptyParts)) {
        folder += u'/' + part;
        const QFileInfo info(folder);
        if (part == QLatin1String("..") || info.isSymLink() || !info.isDir())
            return false;
    }
    const QString from = workPath(m_order.oldName.trimmed());
    const QString to = workPath(m_order.newName.trimmed());
    const QFileInfo extracted(from);
    // Only a plain file goes back in; a link would add whatever it points at.
    if (!extracted.isFile() || extracted.isSymLink())
        return false;
    // The target is removed first because QFile::rename does not overwrite. isSymLink also catches
    // a dangling link that exists() misses.
    if (QFileInfo(to).isSymLink() || QFileInfo::exists(to))
        QFile::remove(to);
    return QFile::rename(from, to);
}

void ConsoleRenameRun::onStepEnded()
{
    // ended() from any run but the current step is ignored.
    if (sender() != m_current.get())
        return;
    BackendRun &step = *m_current;
    // PasswordNeeded is passed up, and a failure keeps the step's text and display. Any other
    // result that is not complete, or a stop, ends the rename without a report.
    if (isStopping() || step.result() != Result::Completed) {
        if (step.result() == Result::PasswordNeeded)
            needPassword();
        else if (step.result() == Result::Failed)
            fail(step.failureText(), step.failureDisplay());
        removeWorkCopy();
        end();
        return;
    }
    const QString inner = innerFolderOf(m_order.folder);
    switch (m_step) {
    case Step::Extract: {
        if (!renameInWorkFolder()) {
            failAndEnd(
                tr("The file %1 could not be taken out of the archive.").arg(m_order.oldName));
            return;
        }
        AddRequest add;
        // The add writes into the copy, taking the renamed file from its folder under the same
        // inner folder.
        add.archive = m_copy;
        add.type = QStringLiteral("arc");
        add.folder = inner.isEmpty() ? m_work->path() : m_work->path() + u'/' + inner;
        add.innerFolder = inner;
        add.oneFile = m_order.newName.trimmed();
        runStep(Step::Add, std::make_unique<ConsoleAddRun>(add, m_order.password));
        return;
    }
    case Step::Add: {
        // The new entry is in: now the old one may go.
        const QString programFolder = consoleProgramFolder(m_order.programFolder);
        // The old entry is deleted only after the add succeeded, so the copy never lacks the file.
        runStep(Step::Delete,
                std::make_unique<ConsoleCountingRun>(
                    console::ConsoleOperation::Delete,
                    console::deleteCommandLine(programFolder, m_copy, {m_order.oldName.trimmed()},
                                               inner, m_order.password),
                    m_order.programFolder, m_copy));
        return;
    }
    case Step::Delete:
        m_work.reset();
        // One step: the archive is either the old one or the renamed one.
        if (::rename(QFile::encodeName(m_copy).constData(),
                     QFile::encodeName(m_order.archive).constData()) != 0) {
            // failAndEnd removes the copy, and the archive stays as it was.
            failAndEnd(tr("Cannot write the archive %1").arg(m_order.archive));
            return;
        }
        // Cleared so that the destructor's removeWorkCopy has nothing left to remove.
        m_copy.clear();
        complete();
        end();
        return;
    }
}

} // namespace bc::engine
