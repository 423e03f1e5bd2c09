#pragma once

#include <QDateTime>
#include <QString>

namespace bc::console {

// One entry line of a console listing.
struct ListEntry
{
    QDateTime date;
    qint64 size = 0; // 0 for folders
    bool isFolder = false;
    QString path; // as printed, from the 33rd character on

    bool operator==(const ListEntry &) const = default;
};

// What an "error" line of the archiver reports, told apart by the archiver's own phrases.
enum class ArchiveError
{
    NotArchive, // "<archive> isn't archive or this archive is corrupt: archive signature not found"
    Damaged,    // the same with another reason, or "data error in <name>: ..."
    Other,      // anything else: a file that cannot be written, a full disk, a question
                // that could not be answered, ...
};

// The kind of one error line ("ERROR: ...", any case, surrounding blanks allowed).
ArchiveError archiveErrorKind(const QString &line);

// "<name>: <reason>" of a line that reports one entry's data failing its check ("ERROR:
// data error in <name>: <reason>"); empty for every other line. The archiver goes on with
// the other entries after such a line.
QString damagedEntryOf(const QString &line);

// Where the console output handlers report. The dialogs implement it; tests record it.
// Every hook runs on the thread that feeds the handler (the owner's thread).
class ConsoleRunSink
{
public:
    virtual ~ConsoleRunSink() = default;

    virtual void setProgress(int percent) { Q_UNUSED(percent); }
    virtual void setFileLabel(const QString &text) { Q_UNUSED(text); }
    virtual void setSizeLabel(const QString &text) { Q_UNUSED(text); }
    // The archiver asks for a password (or reported a wrong one where the operation
    // treats that alike). The owner kills the run and restarts it with the answer.
    virtual void promptDetected() {}
    // " isn't archive or this archive is corrupt:" (list, delete, read comment).
    virtual void notArchiveDetected() {}
    // An error line of a test or an extraction.
    virtual void errorLine(ArchiveError kind) { Q_UNUSED(kind); }
    // Lines taken while the first counted line is current (the busy indicator starts).
    virtual void busyStart() {}
    virtual void listEntry(const ListEntry &entry) { Q_UNUSED(entry); }
};

} // namespace bc::console
