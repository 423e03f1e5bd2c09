#pragma once

// Receives the items the library decodes and writes them below one folder,
// every name passing the path-safety rules first.

#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/file_streams.h"
#include "core/engine/sevenzip/item_info.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace bc::sevenzip {

class InArchive;

class ExtractCallback final : public ComObject<IArchiveExtractCallback, ICryptoGetTextPassword>
{
public:
    ExtractCallback(const InArchive &archive, PasswordState &password, const Callbacks &callbacks);

    // Creates the target folder; without it no item is written.
    Status prepareFolder(const QString &folder);
    // Links, folder times and the overall outcome after Extract returned hr.
    Status finish(HRESULT hr);

    HRESULT SetTotal(std::uint64_t total) override;
    HRESULT SetCompleted(const std::uint64_t *completeValue) override;
    HRESULT GetStream(std::uint32_t index, ISequentialOutStream **outStream,
                      std::int32_t askExtractMode) override;
    HRESULT PrepareOperation(std::int32_t askExtractMode) override;
    HRESULT SetOperationResult(std::int32_t opRes) override;
    HRESULT CryptoGetTextPassword(BSTR *password) override;

private:
    struct Counts
    {
        int wrongPassword = 0;
        int dataError = 0; // data, CRC, unexpected end, headers
        int dataErrorEncrypted = 0;
        int unsupported = 0;
        int io = 0;
    };
    struct PendingLink
    {
        QString relative;
        QString target;
        bool hard = false;
    };

    struct FolderAttributes
    {
        QString relative;
        QDateTime modified; // invalid when the archive has none
        std::optional<std::uint32_t> mode;
    };

    HRESULT openItem(std::uint32_t index, ISequentialOutStream **outStream);
    // The folder below the root, made when missing; invalid when a link or a file is in
    // the way.
    const pathsafety::DirHandle &folderFor(const QString &relative);
    void closeCurrent(bool keep);
    void createLink(const PendingLink &link);
    void warn(const QString &text);

    const InArchive &m_archive;
    PasswordState &m_password;
    const Callbacks &m_callbacks;
    pathsafety::DirHandle m_rootDir; // invalid while testing
    mode_t m_umask = 022;
    pathsafety::DirHandle m_lastFolder;
    QString m_lastFolderPath;
    std::uint64_t m_total = 0;

    ItemInfo m_item;
    bool m_haveItem = false;
    QString m_currentRelative;
    std::unique_ptr<QFile> m_file; // on a descriptor opened below m_fileFolder
    pathsafety::DirHandle m_fileFolder;
    QString m_fileName;
    ComPtr<OutDeviceStream> m_fileStream;
    ComPtr<MemoryOutStream> m_linkStream;

    QList<PendingLink> m_links;
    QList<FolderAttributes> m_folders;
    Counts m_counts;
    QStringList m_warnings;
    QString m_firstError;
};

} // namespace bc::sevenzip
