/*
 * Public lists keep each reported value in arrival order, and counters keep how many times a
 * prompt, not-an-archive report or busy start arrived, so a test reads them after the run ends.
 */
#pragma once

#include "core/engine/console/console_run_sink.h"

#include <QList>
#include <QStringList>

// Stands in for the dialogs: records every report of an output handler.
struct RecordingSink : bc::console::ConsoleRunSink
{
    // One entry per setProgress call, repeats kept.
    QList<int> progress;
    QStringList fileLabels;
    QStringList sizeLabels;
    int prompts = 0;
    int notArchive = 0;
    QList<bc::console::ArchiveError> errors;
    int busy = 0;
    QList<bc::console::ListEntry> entries;

    void setProgress(int percent) override { progress.append(percent); }
    void setFileLabel(const QString &text) override { fileLabels.append(text); }
    void setSizeLabel(const QString &text) override { sizeLabels.append(text); }
    void promptDetected() override { ++prompts; }
    void notArchiveDetected() override { ++notArchive; }
    void errorLine(bc::console::ArchiveError kind) override { errors.append(kind); }
    void busyStart() override { ++busy; }
    void listEntry(const bc::console::ListEntry &entry) override { entries.append(entry); }
};
