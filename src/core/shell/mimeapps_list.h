#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace bc::shell {

// Edits of a mimeapps.list text. Every other line, group and comment stays as it was.

// `desktopId` becomes the first default application of each type in
// [Default Applications] (the group is added when missing); others listed stay after it.
QString withDefaultApplication(const QString &text, const QStringList &mimeTypes,
                               const QString &desktopId);
// `desktopId` leaves the default list of each type; a list left empty goes.
QString withoutDefaultApplication(const QString &text, const QStringList &mimeTypes,
                                  const QString &desktopId);

// The user's mimeapps.list ($XDG_CONFIG_HOME/mimeapps.list).
QString userMimeAppsFile();
// Reads the user's file, applies `edit` and writes the result in one step when it
// changed. False when the file cannot be read (too large, unreadable) or written.
bool editUserMimeApps(const std::function<QString(const QString &)> &edit);

} // namespace bc::shell
