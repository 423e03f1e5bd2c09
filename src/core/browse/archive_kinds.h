#pragma once

#include <QString>
#include <QStringList>

namespace bc {

// The add dialog's archive types, in list order.
const QStringList &archiveTypeList();

// True when the name's extension, lower-cased, is ".arc".
bool isArcExt(const QString &fileName);
// Whether dropped files may go into an existing archive of this name (extension
// compared exactly); withSingleStream adds ".bzip2", ".gzip" and ".xz".
bool isUpdatableArchiveExt(const QString &fileName, bool withSingleStream);
// Index of the first archive type whose "." + text equals the name's extension
// exactly; -1 when none does.
int archTypeIndexOfExt(const QString &fileName);

} // namespace bc
