/*
 * Declares the run that deletes or renames entries of an archive through the library on a
 * LibraryModifyThread.
 */
#pragma once

#include "core/engine/archive_backend.h"

#include <memory>

namespace bc {
class LibraryModifyThread;
}

namespace bc::engine {

// A library delete or rename on its worker thread.
class SevenZipModifyRun final : public BackendRun
{
    Q_OBJECT
public:
    explicit SevenZipModifyRun(const DeleteOrder &order);
    explicit SevenZipModifyRun(const RenameOrder &order);
    ~SevenZipModifyRun() override;

    bool writesArchive() const override { return true; }

protected:
    void doStart() override;
    void stopWorkers() override;

private:
    QString m_archive;
    QString m_password;
    QString m_folder;
    QStringList m_remove;
    QString m_oldName;
    QString m_newName;
    NameCodePage m_nameCodePage;
    // Null until doStart, which is why stopWorkers checks it.
    std::unique_ptr<LibraryModifyThread> m_thread;
};

} // namespace bc::engine
