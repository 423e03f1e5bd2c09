#pragma once

// Receives the items the library decodes and writes them below one folder,
// every name passing the path-safety rules first. Written straight into a destination,
// an entry that meets anything already there goes to a side folder instead, for the
// merge to settle by its overwrite rules; what the run made can be taken back.

#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/pathsafety/folder_chain.h"
#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/file_streams.h"
#include "core/engine/sevenzip/item_failures.h"
#include "core/engine/sevenzip/item_info.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace bc::sevenzip {

class InArchive;

class ExtractCallback final : public ComObject<IArchiveExtractCallback, ICryptoGetTextPassword>
{
public:
    ExtractCallback(const InArchive &archive, PasswordState &password, const Callbacks &callbacks);

    // Creates the target folder; without it no item is written.
    Status prepareFolder(const QString &folder);
    // Writes into the existing folder `destination`, but never over or through anything
    // that was there: such an entry (and what is below a folder it needs) is written below
    // `conflicts` at the same path instead. `conflicts` must lie inside `destination`.
    // With `replaceFiles`, a file meeting a file or link of the user's is written beside it
    // under a temporary name instead, to replace it in commitReplacements() (so is every
    // file into a folder the run did not make: most of them meet one).
    Status prepareDirect(const QString &destination, const QString &conflicts, bool replaceFiles);
    // What the caller read of each item already, by archive index (the items it has not
    // are read here): each property is read once per entry.
    void setItemKinds(std::vector<std::optional<ItemKind>> kinds) { m_kinds = std::move(kinds); }
    // Links, folder times and the overall outcome after Extract returned hr.
    Status finish(HRESULT hr);
    // Straight into a destination: removes the files, links and folders this run made
    // there, so a stopped run leaves it as it was. The side folder is the caller's.
    void discardWritten();
    // Straight into a destination with replaceFiles, once the run's files are to stay:
    // each file written beside one of the user's replaces it (one rename, atomic); one
    // that meets a folder goes to the side folder for the merge. The failures, as texts.
    QStringList commitReplacements();

    HRESULT SetTotal(std::uint64_t total) override;
    HRESULT SetCompleted(const std::uint64_t *completeValue) override;
    HRESULT GetStream(std::uint32_t index, ISequentialOutStream **outStream,
                      std::int32_t askExtractMode) override;
    HRESULT PrepareOperation(std::int32_t askExtractMode) override;
    HRESULT SetOperationResult(std::int32_t opRes) override;
    HRESULT CryptoGetTextPassword(BSTR *password) override;

private:
    struct PendingLink
    {
        QString relative;
        QString target;
        bool hard = false;
        bool aside = false; // its folder is below the side folder
    };

    struct FolderAttributes
    {
        QString relative;
        QDateTime modified; // invalid when the archive has none
        std::optional<std::uint32_t> mode;
        bool aside = false;
    };

    HRESULT openItem(std::uint32_t index, ISequentialOutStream **outStream);
    // The folder below the root, made when missing; null when a link or a file is in
    // the way. Straight into a destination, such a folder is made below the side folder
    // instead and m_lastFolderAside says so. Valid until the next call.
    const pathsafety::DirHandle *folderFor(const QString &relative);
    // Creates the new file `name` in `parent` for writing; false when it cannot be.
    bool createFile(const pathsafety::DirHandle &parent, const QString &name,
                    const QString &relative);
    // The same under a temporary name beside the user's file it is to replace.
    bool createReplacement(const pathsafety::DirHandle &parent, const QString &relative);
    void closeCurrent(bool keep);
    // What this run made straight into the destination (or below the side folder).
    void noteMade(const QString &relative, bool aside);
    bool madeHere(const QString &relative);
    // The file noted last was given up.
    void forgetMade(const QString &relative);
    // The item's mode as the create gives it (saving a chmod per file), when the umask
    // leaves it whole; 0666 for the others, whose mode is set once written.
    mode_t createMode() const;
    bool modeSetAtCreate() const;
    // Where each path's file written beside the user's is, built only when links need it
    // (after every file is written): an earlier file of the same name gives way.
    void indexReplacements();
    // The temporary name the file `relative` is written under beside the user's; empty
    // when there is none.
    QString replacementOf(const QString &relative);
    // Removes that temporary file from `parent` (its folder) and forgets it.
    void dropReplacement(const pathsafety::DirHandle &parent, const QString &relative);
    void createLink(const PendingLink &link);
    const pathsafety::DirHandle &rootFor(bool aside) const
    {
        return aside ? m_asideDir : m_rootDir;
    }
    void warn(const QString &text);
    void noteIoError(const QString &text);

    const InArchive &m_archive;
    PasswordState &m_password;
    const Callbacks &m_callbacks;
    pathsafety::DirHandle m_rootDir; // invalid while testing
    mode_t m_umask = 022;
    // The folders of the last path written to, below the root and below the side folder.
    pathsafety::FolderChain m_rootFolders;
    pathsafety::FolderChain m_asideFolders;
    bool m_lastFolderAside = false;
    QString m_lastAsidePath; // the last path blocked below the root
    // Straight into a destination: the side folder, its name there, and what this run
    // made in the destination (relative paths).
    pathsafety::DirHandle m_asideDir;
    QString m_asideName;
    // Files and links, in the order made; the set of them is built as far as needed when
    // madeHere() is asked, which writing into a new folder never does.
    std::vector<QString> m_madeFiles;
    QSet<QString> m_madeFileSet;
    std::size_t m_madeFilesIndexed = 0;
    QSet<QString> m_madeFolders;
    QSet<QString> m_asideFiles;
    bool m_replaceFiles = false;
    // Files written beside the user's, in the order written: the relative path and the
    // temporary name (empty once given up), and where each path is in that list (of the
    // first m_indexedReplacements).
    struct Replacement
    {
        QString relative;
        QByteArray temp;
    };
    std::vector<Replacement> m_replacements;
    QHash<QString, std::size_t> m_replacementAt;
    std::size_t m_indexedReplacements = 0;
    QString m_fileReplaces;  // the item being written replaces this path
    QByteArray m_partPrefix; // of the temporary names, random per run
    std::uint64_t m_partCount = 0;
    bool m_rootWasEmpty = false;         // but for the side folder
    std::optional<QString> m_parentSeen; // the last file's folder and whether the user had it
    bool m_parentWasThere = false;
    std::uint64_t m_total = 0;

    std::vector<std::optional<ItemKind>> m_kinds;
    ItemInfo m_item;
    bool m_haveItem = false;
    QString m_currentRelative;
    int m_file = -1;         // the item being written
    int m_fileFolder = -1;   // the folder it is in, held by one of the chains
    QByteArray m_fileNative; // its name in its folder
    bool m_fileIsAside = false;
    ComPtr<FdOutStream> m_fileStream;
    ComPtr<MemoryOutStream> m_linkStream;

    QList<PendingLink> m_links;
    QList<FolderAttributes> m_folders;
    ItemFailures m_failures;
    int m_ioErrors = 0;
    QStringList m_warnings;
    QString m_firstError;
};

} // namespace bc::sevenzip
