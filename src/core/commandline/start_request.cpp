/*
 * Gives the start request types their behaviour. It turns the add request's listed items into rows
 * for the add dialog. It also sorts each StartAction into those that run the main window and those
 * that end before it, and names the dialog the main window shows first.
 */
#include "core/commandline/start_request.h"

namespace bc::commandline {

OwningList<ViewRow> AddRequest::selection() const
{
    // Each ListedItem becomes a newly allocated row holding only its name and folder flag. The
    // list owns the rows and keeps the items' order.
    OwningList<ViewRow> rows;
    rows.reserve(size_t(items.size()));
    for (const ListedItem &item : items) {
        auto row = std::make_unique<ViewRow>();
        row->name = item.name;
        row->isFolder = item.isFolder;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool StartRequest::endsBeforeRun() const
{
    // The four actions that run the main window return false; all others fall through to true.
    switch (action) {
    case StartAction::NormalStart:
    case StartAction::OpenArchive:
    case StartAction::AddOnStart:
    case StartAction::ExtractOnStart:
        return false;
    case StartAction::AddWithoutMainWindow:
    case StartAction::Installer:
    case StartAction::Associations:
    case StartAction::PrintHelp:
    case StartAction::PrintVersion:
    case StartAction::ExtractHere:
    case StartAction::EndSilently:
    case StartAction::EndWithError:
        break;
    }
    return true;
}

StartTask StartRequest::startTask() const
{
    // Only the two on-start actions have a dialog task. OpenArchive passes its archive through
    // startArchive, so it yields None.
    switch (action) {
    case StartAction::AddOnStart:
        return StartTask::Add;
    case StartAction::ExtractOnStart:
        return StartTask::Extract;
    default:
        break;
    }
    return StartTask::None;
}

} // namespace bc::commandline
