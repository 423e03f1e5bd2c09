#pragma once

#include "core/platform/messages.h"

#include <QThread>
#include <atomic>
#include <optional>

namespace bc {

// Lists an archive through the 7-Zip library on its own thread. It never touches the
// model: every entry is sent to the window, which stores it on its own thread. Ends
// with WM_LIST_DONE (posted; LParam 1 when no format claims the file) and the busy end.
// Deletes itself when it has finished.
class TListJediThread : public QThread
{
    Q_OBJECT
public:
    // notArchiveText is shown (WM_SAY_TEXT) when no format opens the file and nothing
    // points to a password.
    // generation comes back as WM_LIST_DONE's WParam, so the window can tell the end of
    // a listing it has given up on from the end of the current one.
    TListJediThread(const QString &archive, platform::MessageTarget *mainWindow,
                    const std::optional<QString> &password, const QString &notArchiveText,
                    platform::WParam generation);

    // Stops the listing at its next step. The thread still sends WM_LIST_DONE.
    void kill() { m_cancel = true; }

protected:
    void run() override;

private:
    // False when the listing failed and the window should go back.
    bool listEntries();

    const QString m_archive;
    platform::MessageTarget *const m_main;
    const std::optional<QString> m_password;
    const QString m_notArchiveText;
    const platform::WParam m_generation;
    std::atomic<bool> m_cancel{false};
};

// The name of the entry of a nameless single stream: the archive's file name without
// its last extension ("data.tar.xz" gives "data.tar").
QString nameOfNamelessStream(const QString &archivePath);

} // namespace bc
