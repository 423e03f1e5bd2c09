#pragma once

#include "core/shell/file_associations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bc::shell {

// What the file extension manager shows and saves, without its widgets.

// The extensions it lists, in table order: every archive extension but iso and msi.
QStringList associationRowExtensions();

struct AssociationRow
{
    QString extension; // without dot, as in the table
    bool checked = false;
    bool lost = false; // saved as checked, no longer associated: shown with the marker

    friend bool operator==(const AssociationRow &, const AssociationRow &) = default;
};

// One row per listed extension: checked when associated; lost when it is in the
// registered list (any case) and no longer associated.
QList<AssociationRow> loadAssociationRows(const FileAssociations &associations);

// "1" for a checked row, "0" for another, in row order.
QString checkStringOf(const QList<bool> &checks);
// The checks a check string sets on `rowCount` rows (characters past the rows are
// ignored, rows past the string unchecked); nullopt for an empty string (no change).
std::optional<QList<bool>> checksFromString(const QString &checks, int rowCount);

struct AssociationSave
{
    bool needsElevation = false; // a registry key could not be written: re-run with rights
    bool desktopSaved = true;    // the user's mimeapps.list was written
};

// Saves the rows' checks: associates the checked extensions and clears the others, in
// row order, records the checked ones as the registered list (also those that failed),
// and makes the desktop follow.
AssociationSave saveAssociations(FileAssociations &associations, const QList<AssociationRow> &rows);

// The arguments of the elevated re-run that repeats a failed save.
QStringList elevatedSaveArguments(const QList<AssociationRow> &rows);

} // namespace bc::shell
