/*
 * Relays a console run to the progress form: the percentage and both labels go straight to the
 * form, and the prompt, not-archive, error, busy and list hooks go on to the optional next sink,
 * dropped when there is none.
 */
#include "gui/dialogs/progress_sink.h"

#include "gui/dialogs/progress_dialog.h"

namespace bc {

ProgressSink::ProgressSink(TfrmProgress &progress, console::ConsoleRunSink *next)
    : m_progress(progress), m_next(next)
{}

void ProgressSink::setProgress(int percent)
{
    m_progress.setConsolePosition(percent);
}

void ProgressSink::setFileLabel(const QString &text)
{
    m_progress.setFileText(text);
}

void ProgressSink::setSizeLabel(const QString &text)
{
    m_progress.setSizeText(text);
}

void ProgressSink::promptDetected()
{
    if (m_next)
        m_next->promptDetected();
}

void ProgressSink::notArchiveDetected()
{
    if (m_next)
        m_next->notArchiveDetected();
}

void ProgressSink::errorLine(console::ArchiveError kind)
{
    // Set even with no next sink, so any error line makes the form's outcome retry.
    m_progress.MyResult = TfrmProgress::kRetry;
    if (m_next)
        m_next->errorLine(kind);
}

void ProgressSink::busyStart()
{
    if (m_next)
        m_next->busyStart();
}

void ProgressSink::listEntry(const console::ListEntry &entry)
{
    if (m_next)
        m_next->listEntry(entry);
}

} // namespace bc
