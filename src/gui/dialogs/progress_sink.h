#pragma once

#include "core/archive/console/console_run_sink.h"

namespace bc {

class TfrmProgress;

// Lets a console run's output handler drive the progress dialog: the percentage and the
// labels go to the dialog, an error line makes the outcome 2, and the hooks that concern
// the operation itself (password prompt, error box, ...) go on to `next`.
class ProgressSink : public console::ConsoleRunSink
{
public:
    explicit ProgressSink(TfrmProgress &progress, console::ConsoleRunSink *next = nullptr);

    void setProgress(int percent) override;
    void setFileLabel(const QString &text) override;
    void setSizeLabel(const QString &text) override;
    void promptDetected() override;
    void notArchiveDetected() override;
    void errorLine(console::ArchiveError kind) override;
    void busyStart() override;
    void listEntry(const console::ListEntry &entry) override;

private:
    TfrmProgress &m_progress;
    console::ConsoleRunSink *m_next;
};

} // namespace bc
