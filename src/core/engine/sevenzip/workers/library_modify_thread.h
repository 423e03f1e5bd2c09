#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <optional>

namespace bc {

// What a library delete or rename changes in an archive.
struct LibraryModifyParams
{
    QString archive;
    std::optional<QString> password;
    // The current folder inside the archive ("" at its root); the names below are in it.
    QString folder;
    // Delete: names in `folder`; a folder ("docs", "docs/" or "docs/*") goes with
    // everything below it.
    QStringList remove;
    // Rename: one file of `folder` gets a new name there. Empty for a delete.
    QString oldName;
    QString newName;
    // The names above are decoded with this page, as the window shows them.
    std::optional<int> nameCodePage = {};
    QString notArchiveText; // what a file the library cannot open is reported as
};

// Deletes or renames entries of an archive through the 7-Zip library on its own thread.
// The archive is rewritten into a file beside it that replaces it only when everything
// succeeded: a failure, a wrong password or a stop leaves it as it was. Exactly one of
// modified, passwordNeeded or failed comes before QThread::finished, unless stop() ended
// the run first (then none does).
class LibraryModifyThread : public QThread
{
    Q_OBJECT
public:
    explicit LibraryModifyThread(LibraryModifyParams params, QObject *parent = nullptr);
    ~LibraryModifyThread() override;

    // Makes the write end at its next step; any thread.
    void stop() { m_stop = true; }

    // `name` in `folder` as an archive path, trimmed, without a folder marker ("/*").
    static QString archivePath(const QString &folder, const QString &name);

signals:
    void progressChanged(quint64 done, quint64 total);
    void passwordNeeded();
    void failed(const QString &text);
    void modified();

protected:
    void run() override;

private:
    void modify();

    const LibraryModifyParams m_params;
    std::atomic<bool> m_stop{false};
};

} // namespace bc
