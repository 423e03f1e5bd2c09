#pragma once

#include "core/browse/list_entries.h"

#include <QString>

namespace bc::commandline {

// The name of the one folder that holds every entry of the archive; empty when the
// archive has several top-level entries, a single file at the top, or none.
QString singleTopFolder(const ListEntryBatch &entries);

// The folder an archive is extracted into is named after it: its file name without the
// last extension ("a.zip" gives "a"). A compressed tar extracts as the tar's tree, so its
// whole ending goes ("a.tar.gz" and "a.tgz" give "a").
QString folderNameFor(const QString &archivePath);

// Creates a new, empty folder `name` in `parent`; when that name is taken (by anything, a
// link included) "name (1)", "name (2)", ... A folder that exists is never reused. Returns
// the folder made, or empty with the reason in `error`.
QString makeNewFolder(const QString &parent, const QString &name, QString *error);

} // namespace bc::commandline
