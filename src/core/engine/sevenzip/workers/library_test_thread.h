#pragma once

#include "core/engine/console/pack_info.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <optional>

namespace bc {

// Tests an archive through the 7-Zip library on its own thread: opens it, decodes every
// item in the library's test mode (nothing is written) and reports the summary. Exactly
// one of passed, passwordNeeded or failed comes before QThread::finished, unless stop()
// ended the test first (then none does). Every signal leaves the worker thread, so an
// owner on another thread receives them queued, in order, before finished.
class LibraryTestThread : public QThread
{
    Q_OBJECT
public:
    // `notArchiveText` is what a file no format opens is reported as.
    LibraryTestThread(const QString &archive, const std::optional<QString> &password,
                      const QString &notArchiveText, QObject *parent = nullptr);
    ~LibraryTestThread() override;

    // Makes the test end at its next step; any thread.
    void stop() { m_stop = true; }
    // Legacy names are decoded with this page (nullopt: the one detected); before start().
    void setNameCodePage(std::optional<int> page) { m_nameCodePage = page; }

signals:
    // Bytes read while opening, then bytes decoded, of the total the library gives.
    void progressChanged(quint64 done, quint64 total);
    // The names or an item need a password, or the one given is wrong.
    void passwordNeeded();
    // No archive, no library, or the first item that fails with the library's reason.
    void failed(const QString &text);
    // Every item decoded: the summary for the information window (no archive name).
    void passed(const bc::console::OperationSummary &summary);

protected:
    void run() override;

private:
    const QString m_archive;
    const std::optional<QString> m_password;
    const QString m_notArchiveText;
    std::atomic<bool> m_stop{false};
    std::optional<int> m_nameCodePage;
};

} // namespace bc
