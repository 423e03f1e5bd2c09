#pragma once

// The widget-free end of an extraction: the engines write into a staging folder, which is
// then reshaped and merged into the destination the user chose.

#include <QString>

namespace bc {

class ConflictResolver;

// Order of the dialog's overwrite list.
enum class OverwriteMode
{
    Query = 0,     // ask per conflict
    Overwrite = 1, // replace existing files
    Skip = 2,      // keep existing files
    Rename = 3,    // store as "name (0).ext", "name (1).ext", ...
};

// Order of the dialog's path list.
enum class PathMode
{
    FullPath = 0,
    WithoutPath = 1,
};

// Where one extraction writes. The staging folder is always a hidden folder of its own, so
// that cleaning up never touches anything that was there before.
struct StagingFolder
{
    QString path;
    QString destination;
    bool createdDestination = false; // the destination did not exist before this extraction
    QString createdTop; // the outermost folder created for the destination, when it was
};

// Creates the destination when missing and a hidden staging folder inside it. False (and
// nothing left behind) when the destination cannot be written.
bool prepareStagingFolder(const QString &destination, StagingFolder *staging);

// Removes the staging folder and, when this extraction created the destination, the
// folders it created that are still empty. Nothing else is touched.
void discardStagingFolder(const StagingFolder &staging);

// Moves every file below the folder's subfolders into the folder itself; a name already
// taken gives "name (1).ext", "name (2).ext", ... Subfolders left empty are removed. False
// when a file could not be moved (it then stays where it was).
bool flattenFolder(const QString &folder, QString *error = nullptr);

// Entries selected inside the archive folder `innerPath` ("docs/2024") were extracted with
// that path; moves them up so they sit directly in `folder`. Only paths made of plain names
// are accepted. True when nothing needed to be done.
bool liftInnerFolder(const QString &folder, const QString &innerPath, QString *error = nullptr);

struct FinishOptions
{
    PathMode pathMode = PathMode::FullPath;
    OverwriteMode overwrite = OverwriteMode::Query;
    // The archive folder the selected entries came from; empty when none.
    QString innerFolder;
    ConflictResolver *resolver = nullptr; // "query": null asks the default resolver
};

// Finishes a general extraction: flattens ("without path"), lifts the inner folder, merges
// into the destination in the overwrite mode and removes the staging folder. A stopped
// extraction only discards the staging folder. False (with the reason) when a step failed;
// the staging folder is removed in every case.
bool finishGeneralExtraction(const StagingFolder &staging, const FinishOptions &options,
                             bool stopped, QString *error = nullptr);

} // namespace bc
