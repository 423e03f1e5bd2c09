#pragma once

// An archive opened for reading through the 7-Zip library. One object per
// thread: the library's archive objects are not shared between threads.

#include "core/archive/sevenzip/callbacks.h"
#include "core/archive/sevenzip/formats.h"
#include "core/archive/sevenzip/item_info.h"
#include "core/archive/sevenzip/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace bc::sevenzip {

class Library;
class InFileStream;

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
    ~InArchive();
    InArchive(const InArchive &) = delete;
    InArchive &operator=(const InArchive &) = delete;

    const Library &library() const { return m_library; }
    const FormatInfo &format() const { return *m_format; }
    QString path() const { return m_path; }
    std::optional<QString> password() const { return m_password->password(); }
    IInArchive *raw() const { return m_archive.get(); }

    std::uint32_t itemCount() const { return m_count; }
    ItemInfo item(std::uint32_t index) const;
    QList<ItemInfo> items() const;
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
    Status checkIndices(const std::vector<std::uint32_t> &indices,
                        std::vector<std::uint32_t> *sorted) const;
    HRESULT runExtract(const std::vector<std::uint32_t> &sorted, bool testMode,
                       IArchiveExtractCallback *callback);
    Status afterExtract(Status result);
    QString defaultItemName() const;

    const Library &m_library;
    QString m_path;
    const FormatInfo *m_format;
    ComPtr<IInArchive> m_archive;
    ComPtr<InFileStream> m_stream;
    std::unique_ptr<PasswordState> m_password;
    std::uint32_t m_count = 0;
};

} // namespace bc::sevenzip
