#pragma once

// Receives the items the library decodes and writes them below one folder,
// every name passing the path-safety rules first.

#include "archive/sevenzip/callbacks.h"
#include "archive/sevenzip/file_streams.h"
#include "archive/sevenzip/item_info.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <memory>

namespace bc::sevenzip {

class InArchive;

class ExtractCallback final : public ComObject<IArchiveExtractCallback, ICryptoGetTextPassword>
{
public:
    ExtractCallback(const InArchive &archive, PasswordState &password, const Callbacks &callbacks);

    // Creates the target folder; without it the callback only tests.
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

    HRESULT openItem(std::uint32_t index, ISequentialOutStream **outStream);
    bool makeFolders(const QString &relative);
    void closeCurrent(bool keep);
    void createLink(const PendingLink &link);
    void warn(const QString &text);

    const InArchive &m_archive;
    PasswordState &m_password;
    const Callbacks &m_callbacks;
    QString m_root; // canonical; empty while testing
    std::uint64_t m_total = 0;

    ItemInfo m_item;
    bool m_haveItem = false;
    QString m_currentRelative;
    std::unique_ptr<QFile> m_file;
    ComPtr<OutDeviceStream> m_fileStream;
    ComPtr<MemoryOutStream> m_linkStream;

    QList<PendingLink> m_links;
    QList<QPair<QString, QDateTime>> m_folderTimes;
    Counts m_counts;
    QStringList m_warnings;
    QString m_firstError;
};

} // namespace bc::sevenzip
