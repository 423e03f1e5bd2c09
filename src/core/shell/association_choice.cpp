/*
 * Turns the file-extension manager's table into data and back. Rows are built from the archive
 * list and the current associations, and a save applies each row, then records the checked ones.
 * Checks travel on the command line as a string of '1' and '0': elevatedSaveArguments encodes rows
 * with checkStringOf, and checksFromString decodes such a string against a row count.
 */
#include "core/shell/association_choice.h"

#include "core/util/archive_types.h"

namespace bc::shell {

QStringList associationRowExtensions()
{
    QStringList rows = archiveExtensions();
    rows.removeAll(QStringLiteral("iso"));
    rows.removeAll(QStringLiteral("msi"));
    return rows;
}

QList<AssociationRow> loadAssociationRows(const FileAssociations &associations)
{
    QList<AssociationRow> rows;
    for (const QString &ext : associationRowExtensions()) {
        // Associations are queried with a leading dot, while the row keeps the bare extension.
        AssociationRow row{ext, associations.isAssociated(u'.' + ext), false};
        // Unchecked now yet still in the registered list, compared ignoring case; e.g. "ZIP"
        // registered and zip not associated marks the zip row lost.
        row.lost =
            !row.checked && associations.registeredExtensions().contains(ext, Qt::CaseInsensitive);
        rows << row;
    }
    return rows;
}

QString checkStringOf(const QList<bool> &checks)
{
    QString text;
    for (const bool checked : checks)
        text += checked ? u'1' : u'0';
    return text;
}

std::optional<QList<bool>> checksFromString(const QString &checks, int rowCount)
{
    if (checks.isEmpty())
        return std::nullopt;
    QList<bool> result;
    // Pads or cuts to rowCount; e.g. "10" for 3 rows gives true, false, false, and any character
    // but '1' reads as unchecked.
    for (int i = 0; i < rowCount; ++i)
        result << (i < checks.size() && checks[i] == u'1');
    return result;
}

AssociationSave saveAssociations(FileAssociations &associations, const QList<AssociationRow> &rows)
{
    AssociationSave save;
    QStringList checked;
    QStringList unchecked;
    for (const AssociationRow &row : rows) {
        if (row.checked) {
            checked << row.extension;
            // A failed associate does not stop the loop: later rows are still applied, and the
            // extension stays in the checked list.
            if (!associations.associate(u'.' + row.extension))
                save.needsElevation = true;
        } else {
            unchecked << row.extension;
            associations.clearDefault(row.extension);
        }
    }
    // The registered list is set and saved before the desktop defaults, which receive the same
    // checked and unchecked split.
    associations.setRegisteredExtensions(checked);
    associations.saveRegisteredList();
    save.desktopSaved = associations.applyDesktopDefaults(checked, unchecked);
    return save;
}

QStringList elevatedSaveArguments(const QList<AssociationRow> &rows)
{
    QList<bool> checks;
    for (const AssociationRow &row : rows)
        checks << row.checked;
    return {QStringLiteral("-ext"), checkStringOf(checks)};
}

} // namespace bc::shell
