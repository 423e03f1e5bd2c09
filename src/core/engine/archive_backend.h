#pragma once

#include "core/engine/backend_run.h"
#include "core/engine/engine_table.h"
#include "core/engine/names_encoding.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace bc::engine {

struct AddRequest;

// What a test reads: one archive, named by its folder and its file name.
struct TestOrder
{
    QString folder;
    QString name;
    QString password;
    QString programFolder; // where the console archiver lives; empty: the program's folder
    // Legacy names are decoded with this page (the library reads names; arc never gets
    // such archives). The same field in every order below.
    NameCodePage nameCodePage = {};
};

// What an extraction takes out and where the engine writes it.
struct ExtractOrder
{
    QString archive;
    QString password;
    // Paths inside the archive (a folder ends with "/*"); empty: everything. The library's.
    QStringList selection;
    // The console archiver's: a list-file argument ("@/path"), one name, or empty.
    QString consoleNames;
    QString folder; // where the engine writes, always with paths
    // The library's, when set: `folder` is the destination itself and an entry that meets
    // anything already there is written below this folder (inside it) for the merge;
    // with replaceFiles a file meeting a file or link replaces it once the run is complete.
    QString conflictFolder;
    bool replaceFiles = false;
    // The library reports the selection's unpacked size as the size line.
    bool selectionSizeShown = false;
    QString programFolder;
    // The selection holds names as the window shows them, decoded with this page.
    NameCodePage nameCodePage = {};
};

// Entries to delete: names relative to `folder` (the current folder inside the archive;
// empty at its root). A folder ("docs/" or "docs/*") goes with everything below it.
struct DeleteOrder
{
    QString archive;
    QStringList names;
    QString folder;
    QString password;
    QString programFolder;
    NameCodePage nameCodePage = {};
};

// One file renamed inside the folder `folder` of the archive.
struct RenameOrder
{
    QString archive;
    QString folder;
    QString oldName;
    QString newName;
    QString password;
    QString workFolder; // private; where the console route takes the file out and back in
    QString programFolder;
    NameCodePage nameCodePage = {};
};

// The archive's comment, through a file.
struct CommentOrder
{
    QString archive;
    QString commentFile;
    QString password;
    QString programFolder;
};

// One engine behind every operation. Each method makes one attempt, not yet started; the
// job connects to it and starts it. No run: the engine has no such operation.
class ArchiveBackend
{
public:
    virtual ~ArchiveBackend() = default;

    virtual Backend kind() const = 0;
    virtual std::unique_ptr<BackendRun> list(const QString &archive, const QString &password,
                                             NameCodePage nameCodePage = {}) = 0;
    virtual std::unique_ptr<BackendRun> test(const TestOrder &order) = 0;
    virtual std::unique_ptr<BackendRun> extract(const ExtractOrder &order) = 0;
    virtual std::unique_ptr<BackendRun> add(const AddRequest &request, const QString &password) = 0;
    virtual std::unique_ptr<BackendRun> remove(const DeleteOrder &order) = 0;
    virtual std::unique_ptr<BackendRun> rename(const RenameOrder &order) = 0;
    virtual std::unique_ptr<BackendRun> readComment(const CommentOrder &order) = 0;
    virtual std::unique_ptr<BackendRun> writeComment(const CommentOrder &order) = 0;
};

// The engine the table's answer names.
std::unique_ptr<ArchiveBackend> makeBackend(Backend kind);

} // namespace bc::engine
