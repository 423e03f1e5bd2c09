#include "core/engine/console/console_runs.h"

#include "core/dialogs/work_file_cleanup.h"
#include "core/engine/console/archiver_exit.h"
#include "core/engine/console/command_line_split.h"
#include "core/engine/console/command_lines.h"
#include "core/settings/strings.h"
#include "core/util/path_utils.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace bc::engine {

namespace {

// A single name must reach the archiver as one argument, whatever blanks or quotes it
// holds (a list-file argument and a name the caller quoted go in as they are).
QString consoleNamesArgument(const QString &names)
{
    if (names.isEmpty() || names.startsWith(u'@') || names.startsWith(u'"'))
        return names;
    return console::quoteArgument(names);
}

QString testedArchivePath(const TestOrder &order)
{
    return joinPath(folderPathText(order.folder), order.name);
}

} // namespace

// ---- List

ConsoleListRun::ConsoleListRun(QString archive, QString password)
    : ConsoleBackendRun(QString()), m_archive(std::move(archive)), m_password(std::move(password)),
      m_parser(run().sink())
{
    connect(&run(), &ConsoleRun::entryListed, this,
            [this](const console::ListEntry &entry) { m_entries.append(entry); });
    connect(&run(), &ConsoleRun::notArchive, this,
            [this] { fail(strings().strlFileNoArchive, FailureDisplay::Box); });
}

ConsoleListRun::~ConsoleListRun()
{
    releaseRunner();
}

std::optional<console::ConsoleCommand> ConsoleListRun::command()
{
    m_parser.reset();
    m_entries.clear();
    return console::listCommandLine(programFolder(), m_archive, m_password);
}

void ConsoleListRun::handleChunk(const QString &chunk)
{
    m_parser.parseListOutput(chunk);
    if (m_entries.isEmpty())
        return;
    ListEntryBatch batch;
    batch.swap(m_entries);
    // Output read after a kill, a prompt or a refusal belongs to no listing.
    if (!isStopping())
        emit entriesFound(batch);
}

void ConsoleListRun::archiverEnded()
{
    // A file that cannot be read, or an archiver that did not run: not an empty archive.
    // The archiver's own line says why.
    if (run().exitCode() != 0) {
        const QString line = run().lastErrorLine();
        fail(line.isEmpty() ? strings().strlFileNoArchive
                            : strings().strlFileNoArchive + u'\n' + line,
             FailureDisplay::Box);
        return;
    }
    complete();
}

// ---- Test

ConsoleTestRun::ConsoleTestRun(TestOrder order)
    : ConsoleBackendRun(order.programFolder), m_order(std::move(order)),
      m_handler(console::ConsoleOperation::Test, run().sink())
{
    connect(&run(), &ConsoleRun::errorReported, this, &ConsoleTestRun::onError);
}

ConsoleTestRun::~ConsoleTestRun()
{
    releaseRunner();
}

std::optional<console::ConsoleCommand> ConsoleTestRun::command()
{
    m_handler.reset();
    return console::testCommandLine(programFolder(), folderPathText(m_order.folder), {m_order.name},
                                    m_order.password);
}

void ConsoleTestRun::onError(console::ArchiveError kind)
{
    // The texts keep the test's context, where their translations are.
    QString text;
    switch (kind) {
    case console::ArchiveError::NotArchive:
        text = QCoreApplication::translate("bc::engine::TestJob", "File %s damaget or not archive");
        break;
    case console::ArchiveError::Damaged:
        text = QCoreApplication::translate("bc::engine::TestJob", "Archive %s damaged");
        break;
    case console::ArchiveError::Other:
        // Not damage (a full disk, a question it could not ask): the archiver's own words.
        text = QCoreApplication::translate("bc::engine::TestJob", "Testing %s failed");
        break;
    }
    text.replace(QLatin1String("%s"), testedArchivePath(m_order));
    // The run keeps the line before the parser reports it: this is the line just read.
    if (kind == console::ArchiveError::Other && !run().lastErrorLine().isEmpty())
        text += u'\n' + run().lastErrorLine();
    fail(text, FailureDisplay::Box);
}

void ConsoleTestRun::archiverEnded()
{
    // A run that failed without an error line is no passed test.
    if (failedByExitCode(false))
        return;
    setSummary(m_handler.operationSummary());
    complete();
}

// ---- Extract

ConsoleExtractRun::ConsoleExtractRun(ExtractOrder order)
    : ConsoleBackendRun(order.programFolder), m_order(std::move(order)),
      m_handler(console::ConsoleOperation::Extract, run().sink())
{
    connect(&run(), &ConsoleRun::errorReported, this, &ConsoleExtractRun::onError);
}

ConsoleExtractRun::~ConsoleExtractRun()
{
    releaseRunner();
}

std::optional<console::ConsoleCommand> ConsoleExtractRun::command()
{
    m_handler.reset();
    m_damagedEntries = FailedEntries();
    console::ExtractCommand command;
    command.archive = m_order.archive;
    command.files = consoleNamesArgument(m_order.consoleNames);
    command.target = m_order.folder;
    command.password = m_order.password;
    // Always with paths into a folder of the job's own, as the library does: entries of
    // the same name in different folders would otherwise meet there and the archiver
    // would stop at its own question. "Without path" and the overwrite mode are applied
    // afterwards, for both engines alike, by the flattening and the merge.
    command.pathMode = console::ExtractPathMode::FullPath;
    command.overwrite = console::OverwriteMode::Overwrite;
    command.assumeYes = true;
    return console::extractCommandLine(programFolder(), command);
}

void ConsoleExtractRun::onError(console::ArchiveError kind)
{
    const QString archiverLine = run().lastErrorLine();
    // One damaged entry does not stop the archiver: the sound ones are still written and
    // kept, as the library does, and the end of the run says which were not.
    const QString damagedEntry = console::damagedEntryOf(archiverLine);
    if (kind == console::ArchiveError::Damaged && !damagedEntry.isEmpty()) {
        m_damagedEntries.add(damagedEntry);
        return;
    }
    QString text;
    if (kind == console::ArchiveError::Other) {
        // Not the archive's fault (a full disk, a file that cannot be written): the
        // archiver's own line says what happened.
        text = QCoreApplication::translate("bc::engine::ExtractJob", "Extraction failed:");
        if (!archiverLine.isEmpty())
            text += u' ' + archiverLine;
    } else {
        const bool damaged = kind == console::ArchiveError::Damaged;
        text = damaged ? QCoreApplication::translate("bc::engine::ExtractJob", "Archive %s damaged")
                       : QCoreApplication::translate("bc::engine::ExtractJob",
                                                     "File %s not archive or damaged");
        text.replace(QLatin1String("%s"), QFileInfo(m_order.archive).fileName());
        if (damaged && !archiverLine.isEmpty())
            text += u'\n' + archiverLine;
    }
    fail(text, FailureDisplay::Box);
}

void ConsoleExtractRun::archiverEnded()
{
    if (!m_damagedEntries.isEmpty() && run().exitCode() == console::kArchiverDataError) {
        emit warning(QCoreApplication::translate("bc::engine::ExtractJob", "Extraction failed:") +
                     u' ' + m_damagedEntries.text());
        setSummary(m_handler.operationSummary());
        complete();
        return;
    }
    // Output without an error line does not make a run that failed a success.
    if (failedByExitCode(false))
        return;
    setSummary(m_handler.operationSummary());
    complete();
}

// ---- Delete and comments

ConsoleCountingRun::ConsoleCountingRun(console::ConsoleOperation operation,
                                       console::ConsoleCommand command,
                                       const QString &programFolder, const QString &archive)
    : ConsoleBackendRun(programFolder), m_operation(operation), m_command(std::move(command)),
      m_archive(archive), m_handler(operation, run().sink())
{
    connect(&run(), &ConsoleRun::notArchive, this,
            [this] { fail(strings().strlFileNoArchive, FailureDisplay::Box); });
}

std::optional<console::ConsoleCommand> ConsoleCountingRun::command()
{
    m_handler.reset();
    if (writesArchive())
        watchArchive(m_archive);
    return m_command;
}

void ConsoleCountingRun::passwordRequested()
{
    // Encrypted archives have no comment function: a prompt or a wrong password while
    // reading is that answer, not a question.
    if (m_operation == console::ConsoleOperation::ReadComment)
        fail(strings().strlNoComment, FailureDisplay::Box);
    else
        needPassword();
}

ConsoleCountingRun::~ConsoleCountingRun()
{
    releaseRunner();
}

void ConsoleCountingRun::afterEnd()
{
    // The archiver replaces the archive only at its end: what a stopped or failed write
    // leaves is its work file.
    if (result() != Result::Completed && m_operation != console::ConsoleOperation::ReadComment)
        removeArchiverWorkFiles(workFileFolder(m_archive));
}

void ConsoleCountingRun::archiverEnded()
{
    if (failedByExitCode(true))
        return;
    complete();
}

} // namespace bc::engine
