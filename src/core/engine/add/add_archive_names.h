#pragma once

#include "core/browse/listing_types.h"

#include <QString>
#include <QStringList>

namespace bc {

// The name with the extension of its last path component replaced by `dotExt` (".7z"), or
// with `dotExt` appended when it has none. A leading dot marks a hidden file, not an
// extension: ".profile" becomes ".profile.7z".
QString changeFileExt(const QString &name, const QString &dotExt);

// The name without the extension of its last path component.
QString removeFileExt(const QString &name);

// The archive name the dialog proposes for the selection (names relative to `folder`) and
// the type text; `prefix` is a folder put before it, empty for none.
QString proposedArchiveName(const OwningList<ViewRow> &selection, const QString &folder,
                            const QString &prefix, const QString &typeText);

// The archive edit's text after the type changed from `previousType` to `newType`:
// file.txt -> file.txt.gzip -> file.7z. `firstEntry` is the first selected name.
QString archiveNameForTypeChange(const QString &archiveEdit, const QString &firstEntry,
                                 const QString &previousType, const QString &newType);

// The type list index to show after the user browsed to `chosenFile`: unchanged when its
// extension is the current type's (ignoring case), else the first listed type whose "." +
// text equals the extension, else -1.
int typeIndexAfterBrowse(const QString &chosenFile, const QStringList &shownTypes,
                         int currentIndex);

// The full archive path for the archive edit's text: a relative text is taken in `folder`.
QString archivePathFromEdit(const QString &editText, const QString &folder);

// The "rar" type is written by the console archiver as a ".zip" archive under a work name
// and renamed to the user's name at the end.
struct RarDetour
{
    QString userName;               // the archive path the user asked for
    QString workName;               // the ".zip" the console archiver writes
    bool moveUserFileFirst = false; // the user's file exists and goes to workName first
};

// The work name: the user's name with ".zip"; when that file already exists (and is not
// the user's own file) a fresh random ".zip" name in the same folder, so nothing of the
// user's is overwritten.
RarDetour planRarDetour(const QString &userName);

} // namespace bc
