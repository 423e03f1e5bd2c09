/*
 * Hands each archive operation to a console run object. List, test, extract, add and rename each
 * have their own run class. Delete and both comment operations share ConsoleCountingRun, built
 * here from the operation kind, a ready command line, the program folder and the archive path.
 * Nothing is started here.
 */
#include "core/engine/console/console_backend.h"

#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_add_run.h"
#include "core/engine/console/console_rename_run.h"
#include "core/engine/console/console_runs.h"

namespace bc::engine {

// arc reads no archive whose names have a code page (docs/name-encodings.md).
std::unique_ptr<BackendRun> ConsoleBackend::list(const QString &archive, const QString &password,
                                                 NameCodePage)
{
    // The code page argument is ignored, and the list run always uses the program's own folder,
    // since ConsoleListRun passes an empty one.
    return std::make_unique<ConsoleListRun>(archive, password);
}

std::unique_ptr<BackendRun> ConsoleBackend::test(const TestOrder &order)
{
    return std::make_unique<ConsoleTestRun>(order);
}

std::unique_ptr<BackendRun> ConsoleBackend::extract(const ExtractOrder &order)
{
    return std::make_unique<ConsoleExtractRun>(order);
}

std::unique_ptr<BackendRun> ConsoleBackend::add(const AddRequest &request, const QString &password)
{
    return std::make_unique<ConsoleAddRun>(request, password);
}

std::unique_ptr<BackendRun> ConsoleBackend::remove(const DeleteOrder &order)
{
    // The command line needs the resolved folder; the run gets order.programFolder as given and
    // resolves it the same way in its base constructor.
    const QString folder = consoleProgramFolder(order.programFolder);
    // With order.archive, the counting run can remove the archiver's work files after a delete
    // that stopped or failed.
    return std::make_unique<ConsoleCountingRun>(
        console::ConsoleOperation::Delete,
        console::deleteCommandLine(folder, order.archive, order.names, order.folder,
                                   order.password),
        order.programFolder, order.archive);
}

std::unique_ptr<BackendRun> ConsoleBackend::rename(const RenameOrder &order)
{
    return std::make_unique<ConsoleRenameRun>(order);
}

std::unique_ptr<BackendRun> ConsoleBackend::readComment(const CommentOrder &order)
{
    const QString folder = consoleProgramFolder(order.programFolder);
    // For ReadComment, the counting run leaves work files alone, and a password prompt fails with
    // the no-comment text instead of asking.
    return std::make_unique<ConsoleCountingRun>(
        console::ConsoleOperation::ReadComment,
        console::readCommentCommandLine(folder, order.archive, order.commentFile, order.password),
        order.programFolder, order.archive);
}

std::unique_ptr<BackendRun> ConsoleBackend::writeComment(const CommentOrder &order)
{
    const QString folder = consoleProgramFolder(order.programFolder);
    return std::make_unique<ConsoleCountingRun>(
        console::ConsoleOperation::WriteComment,
        console::writeCommentCommandLine(folder, order.archive, order.commentFile, order.password),
        order.programFolder, order.archive);
}

} // namespace bc::engine
