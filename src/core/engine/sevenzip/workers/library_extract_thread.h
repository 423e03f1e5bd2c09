#pragma once

#include "core/engine/console/pack_info.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <optional>

namespace bc {

// Extracts an archive through the 7-Zip library on its own thread into a folder: all of
// it, or only the selected entries. Exactly one of extracted, passwordNeeded or failed
// comes before QThread::finished, unless stop() ended the run first (then none does);
// damaged comes before extracted when some items could not be decoded.
// Every signal leaves the worker thread, so an owner on another thread receives them
// queued, in order, before finished.
class LibraryExtractThread : public QThread
{
    Q_OBJECT
public:
    struct Texts
    {
        QString notArchive; // the file is no archive the library knows
        QString failed;     // extraction failed for another reason; the reason follows
        QString skipped;    // some entries were refused (unsafe names, links); reasons follow
    };

    // `selection` holds paths inside the archive; a folder may end with "\*" or "/*" and
    // then stands for everything below it. Empty: the whole archive.
    LibraryExtractThread(const QString &archive, const std::optional<QString> &password,
                         const QStringList &selection, const QString &folder, const Texts &texts,
                         QObject *parent = nullptr);
    ~LibraryExtractThread() override;

    // Makes the extraction end at its next safe point; any thread.
    void stop() { m_stop = true; }
    // Before start(): `folder` is an existing destination written into directly, and an
    // entry that meets something already there goes below `conflicts` (inside it) at the
    // same path; with `replaceFiles` a file meeting a file or link of the user's replaces
    // it at the end instead. A run that ends without its files takes back what it made
    // there and replaces nothing.
    void setConflictFolder(const QString &conflicts, bool replaceFiles = false)
    {
        m_conflictFolder = conflicts;
        m_replaceFiles = replaceFiles;
    }
    // Legacy names are decoded with this page (nullopt: the one detected); before start().
    void setNameCodePage(std::optional<int> page) { m_nameCodePage = page; }

    // The archive paths the selection's entries stand for, without folder markers.
    static QStringList selectionPaths(const QStringList &selection);

signals:
    // Bytes read while opening, then bytes written, of the total the library gives.
    void progressChanged(quint64 done, quint64 total);
    // The unpacked total of the chosen entries (the whole archive or the selection) with
    // its unit, once they are chosen.
    void selectionSized(const QString &text);
    // The path inside the archive of the item being written, a few times a second.
    void fileChanged(const QString &text);
    // The names or a chosen item need a password, or the one given is wrong.
    void passwordNeeded();
    // No archive, no library, nothing matched, or the library's reason; nothing is whole.
    void failed(const QString &text);
    // Some entries were refused; the rest is written and `extracted` follows.
    void skipped(const QString &text);
    // Items that could not be decoded (damaged data, an unknown method) are named; they are
    // not written, every other chosen entry is, and `extracted` follows. The extraction
    // did not succeed although its files are sound.
    void damaged(const QString &text);
    // Every chosen entry that decoded is written: the summary for the information window.
    void extracted(const bc::console::OperationSummary &summary);

protected:
    void run() override;

private:
    const QString m_archive;
    const std::optional<QString> m_password;
    const QStringList m_selection;
    const QString m_folder;
    const Texts m_texts;
    QString m_conflictFolder;
    bool m_replaceFiles = false;
    std::atomic<bool> m_stop{false};
    std::optional<int> m_nameCodePage;
};

} // namespace bc
