#pragma once

#include "core/browse/list_entries.h"
#include "core/engine/names_encoding.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <optional>

namespace bc {

// Lists an archive through the 7-Zip library on its own thread. It never touches the
// model: entries go out as entriesFound batches (queued to the owner's thread), and
// QThread::finished follows the last one; result() then says how it ended.
class LibraryListThread : public QThread
{
    Q_OBJECT
public:
    enum class Result
    {
        Listed,
        Cancelled,
        NoFormat,      // no format claims the file: the window goes back without a word
        NeedsPassword, // the headers are encrypted, or the password given is wrong
        NotArchive,    // no format opens the file; message() says why
    };

    LibraryListThread(const QString &archive, const std::optional<QString> &password,
                      QObject *parent = nullptr);
    // Stops the listing and waits for the thread.
    ~LibraryListThread() override;

    // Stops the listing at its next step; finished still follows.
    void kill();
    // The owner has stored a batch: the thread may hand over another one.
    void batchTaken() { m_credits.release(); }
    // Legacy names are decoded with this page (nullopt: the one detected); before start().
    void setNameCodePage(std::optional<int> page) { m_nameCodePage = page; }

    // Valid once the thread has finished.
    Result result() const { return m_result; }
    const QString &message() const { return m_message; }
    const engine::NamesEncoding &namesEncoding() const { return m_namesEncoding; }
    // The archive ended early or its headers were broken: what was listed is all there is.
    bool listedDamaged() const { return m_damaged; }

signals:
    void entriesFound(const bc::ListEntryBatch &batch);

protected:
    void run() override;

private:
    Result listEntries();
    // Waits until the owner has room for one more batch; false when killed meanwhile.
    bool waitForCredit();

    const QString m_archive;
    bool m_damaged = false;
    const std::optional<QString> m_password;
    std::atomic<bool> m_cancel{false};
    // Batches not yet stored are bounded, so a huge archive is not held twice in memory
    // while the window catches up; kill() adds one so a waiting thread wakes.
    QSemaphore m_credits;
    Result m_result = Result::Cancelled;
    QString m_message;
    std::optional<int> m_nameCodePage;
    engine::NamesEncoding m_namesEncoding;
};

// The name of the entry of a nameless single stream: the archive's file name without
// its last extension ("data.tar.xz" gives "data.tar").
QString nameOfNamelessStream(const QString &archivePath);

} // namespace bc
