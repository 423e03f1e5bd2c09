#pragma once

#include <QChar>
#include <QString>

namespace bc {

// The system's temporary folder, always with its trailing separator.
QString systemTempPath();

// The path with every trailing separator removed ("/" itself becomes "").
QString excludeTrailingBackslashes(const QString &path);

// A folder path as the window keeps it: trailing separators removed, except that the
// root stays "/".
QString folderPathText(const QString &path);

// The text without its last character when that is a separator.
QString excludeOneTrailingBackslash(const QString &text);

// Removes `ch` from the end of `text` as long as the text ends with it.
void stripTrailingChar(QString &text, QChar ch);

// The characters before the first separator (the whole text when there is none).
QString firstPathComponent(const QString &path);

// The extension of the last path component with its dot, as written ("a.tar.GZ" gives
// ".GZ"); empty when the name has no dot.
QString fileExtension(const QString &fileName);

// True when the name's extension, lower-cased, equals `dotExtLower` (".gz").
bool hasExtension(const QString &fileName, const QString &dotExtLower);

// `folder` + separator + `name`, without doubling a separator the folder already ends with.
QString joinPath(const QString &folder, const QString &name);

} // namespace bc
