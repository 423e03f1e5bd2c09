#pragma once

// An archive opened for reading through the 7-Zip library. One object per
// thread: the library's archive objects are not shared between threads.

#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/formats.h"
#include "core/engine/sevenzip/item_info.h"
#include "core/engine/sevenzip/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace bc::sevenzip {

class Library;
class InFileStream;
class PropVariant;

class InArchive
{
public:
    // Tries the formats in order until one opens the file. On failure returns
    // null and says why in status (NotArchive, Damaged, NeedPassword,
    // WrongPassword, Cancelled, Io, LibraryMissing).
    static std::unique_ptr<InArchive> open(const Library &library, const QString &path,
                                           const std::vector<const FormatInfo *> &formats,
                                           const Callbacks &callbacks, Status *status,
                                           std::optional<QString> password = std::nullopt);
    // The formats that fit the name's extension, then those whose signature
    // matches the file's head.
    static std::unique_ptr<InArchive> open(const Library &library, const QString &path,
                                           const Callbacks &callbacks, Status *status,
                                           std::optional<QString> password = std::nullopt);
    // The tar inside `outer` (a compressor's one stream) opened as its tree; `outer` itself
    // when that stream is not a tar or cannot be unpacked. Null only when cancelled.
    static std::unique_ptr<InArchive> openInnerTar(std::unique_ptr<InArchive> outer,
                                                   const Callbacks &callbacks, Status *status);
    ~InArchive();
    InArchive(const InArchive &) = delete;
    InArchive &operator=(const InArchive &) = delete;

    const Library &library() const { return m_library; }
    const FormatInfo &format() const { return *m_format; }
    QString path() const { return m_path; }
    std::optional<QString> password() const { return m_password->password(); }
    IInArchive *raw() const { return m_archive.get(); }
    // The compressor around a tar opened as its tree (null for every other archive). Such an
    // archive is only read: the library cannot write the chain back.
    const FormatInfo *packedIn() const { return m_packedIn; }
    // Opened, but cut short or with broken data: what could be read is listed, and a test or
    // an extraction ends as damaged even when every listed item decodes.
    bool isDamaged() const { return m_damaged; }

    std::uint32_t itemCount() const { return m_count; }
    ItemInfo item(std::uint32_t index) const;
    QList<ItemInfo> items() const;
    // What writing the item needs and no more: its path, time, mode and link, each read
    // once; isDir and encrypted from `kind` when the caller has them, read here when not.
    // Size and packed size stay unknown.
    ItemInfo itemForWriting(std::uint32_t index, const std::optional<ItemKind> &kind) const;
    // The item's path as item() gives it, and nothing else read.
    QString itemPath(std::uint32_t index) const;
    // Names a zip stores in its creator's code page (no UTF-8 flag, not valid UTF-8) are
    // decoded with one code page for the whole archive: the one detected at open, or the
    // user's choice. item() and everything after (extraction too) use it.
    bool hasLegacyNames() const { return m_legacyCount > 0; }
    // The page detection chose (its Windows number); 0 without legacy names.
    int detectedNameCodePage() const { return m_detectedCodePage; }
    // The page item() decodes legacy names with now.
    int nameCodePage() const { return m_override.value_or(m_detectedCodePage); }
    // nullopt goes back to the detected page; charset::kUtf8CodePage keeps the bytes as
    // UTF-8 where they are, escaped where not.
    void setNameCodePage(std::optional<int> codePage) { m_override = codePage; }

    // Indices of the items with these paths and, for folders, of every item
    // below them; sorted, without repeats.
    std::vector<std::uint32_t> indicesOf(const QStringList &paths) const;

    // Extracts the given items (all when empty) into folder, creating
    // subfolders. No entry is written outside folder.
    Status extract(const QString &folder, const std::vector<std::uint32_t> &indices,
                   const Callbacks &callbacks);
    // Decodes the given items (all when empty) and checks them without writing. A
    // failure's message names the first item that failed and the library's reason.
    Status test(const std::vector<std::uint32_t> &indices, const Callbacks &callbacks);

private:
    InArchive(const Library &library, const QString &path, const FormatInfo &format);
    // keepDamaged: an archive the handler opened with broken or missing parts is kept,
    // marked damaged, instead of failing.
    static std::unique_ptr<InArchive> openFormats(const Library &library, const QString &path,
                                                  const std::vector<const FormatInfo *> &formats,
                                                  const Callbacks &callbacks, Status &st,
                                                  std::optional<QString> password,
                                                  bool keepDamaged);
    Status damagedStatus() const;
    Status checkIndices(const std::vector<std::uint32_t> &indices,
                        std::vector<std::uint32_t> *sorted) const;
    HRESULT runExtract(const std::vector<std::uint32_t> &sorted, bool testMode,
                       IArchiveExtractCallback *callback);
    Status afterExtract(Status result);
    QString defaultItemName() const;
    // One property into v; false when the archive reports none.
    bool readProperty(std::uint32_t index, PROPID id, PropVariant &v) const;
    // The path into `info` as item() reports it (a legacy name decoded with nameCodePage()),
    // marked known when the archive stores one.
    void readPath(std::uint32_t index, PropVariant &v, ItemInfo &info) const;
    // The folder flag and encryption into `info`.
    void readKind(std::uint32_t index, PropVariant &v, ItemInfo &info) const;
    // Time, mode and link of the item into `info`, whose isDir is already set.
    void readWriteProperties(std::uint32_t index, PropVariant &v, ItemInfo &info) const;
    void loadRawNames();

    const Library &m_library;
    QString m_path;
    const FormatInfo *m_format;
    ComPtr<IInArchive> m_archive;
    ComPtr<InFileStream> m_stream;
    std::unique_ptr<PasswordState> m_password;
    std::uint32_t m_count = 0;
    // Per item, the stored bytes of a legacy name (empty for all others).
    QList<QByteArray> m_legacyNames;
    qsizetype m_legacyCount = 0;
    int m_detectedCodePage = 0;
    std::optional<int> m_override;
    const FormatInfo *m_packedIn = nullptr;
    bool m_damaged = false;
};

} // namespace bc::sevenzip
