#pragma once

#include "core/browse/listing_types.h"

#include <QList>

namespace bc {

// Copies of the selected rows for an operation, in selection order, skipping "." and
// "..". With addPath the current folder (the path edit's text) is put before each name;
// in archive mode a kept folder gets "/*", the console archiver's pattern for its
// whole content.
OwningList<ViewRow> selectedEntries(const QList<ViewRow *> &selectedRows, SelectionFilter nCase,
                                    bool addPathToSelection, const QString &currentFolder,
                                    bool fsMode);

// Copies of every selected row but "..", names unchanged.
OwningList<ViewRow> copySelectedEntries(const QList<ViewRow *> &selectedRows);

// Writes the names into a list file (UTF-16LE with byte-order mark, CR LF after every
// line) and returns the console archiver's argument for it: @"<file>". In the root
// folder the names are written with their full path. An empty list writes no file.
// Returns an empty string when the file cannot be written.
QString makeListFile(const OwningList<ViewRow> &selectedList, const QString &currentDir,
                     const QString &lstFileName);

// The ".." row, which select-all, invert and mask selections leave out wherever it
// stands.
bool isParentRowName(const ViewRow &row);

} // namespace bc
