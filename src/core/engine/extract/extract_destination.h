#pragma once

#include <QString>

namespace bc {

// The destination the extract dialog proposes: the archive's folder and the archive's name
// without its last extension ("/d/a.tar.gz" in "/d" gives "/d/a.tar").
QString defaultExtractDestination(const QString &folder, const QString &archiveName);

// After the folder chooser: the chosen folder with the last name of the previous destination.
QString destinationAfterBrowse(const QString &chosenFolder, const QString &previous);

// The destination as typed, trimmed and without trailing separators ("/" stays "/").
QString cleanExtractDestination(const QString &typed);

// True when the cleaned destination is a local path on one of the mounted drives. Network
// names ("//server/share", "\\server\share", "smb://...") and relative paths are refused.
bool isExtractDestinationOnKnownDrive(const QString &destination);

} // namespace bc
