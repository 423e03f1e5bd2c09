#pragma once

#include <QChar>
#include <QString>

namespace bc {

// The system's temporary folder, always with its trailing separator.
QString SystemTempPath();

// The path with every trailing separator removed ("/" itself becomes "").
QString ExcludeTrailingBackslashes(const QString &path);

// A folder path as the window keeps it: trailing separators removed, except that the
// root stays "/".
QString folderPathText(const QString &path);

// The text without its last character when that is a separator.
QString ExcludeOneTrailingBackslash(const QString &text);

// Removes `ch` from the end of `text` as long as the text ends with it.
void StripTrailingChar(QString &text, QChar ch);

// The characters before the first separator (the whole text when there is none).
QString FirstPathComponent(const QString &path);

// The extension of the last path component with its dot, as written ("a.tar.GZ" gives
// ".GZ"); empty when the name has no dot.
QString fileExtension(const QString &fileName);

// True when the name's extension, lower-cased, equals `dotExtLower` (".gz").
bool HasExtension(const QString &fileName, const QString &dotExtLower);

// `folder` + separator + `name`, without doubling a separator the folder already ends with.
QString JoinPath(const QString &folder, const QString &name);

} // namespace bc
