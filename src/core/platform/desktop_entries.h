#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bc::platform {

// One application of the desktop (a freedesktop .desktop file).
struct DesktopEntry
{
    QString id; // "org.example.App.desktop"
    QString filePath;
    QString name;
    QString exec;
    QString icon;
    QStringList mimeTypes;
    bool terminal = false;
    bool hidden = false; // Hidden=true: the entry is deleted
};

// Parses the [Desktop Entry] group of a .desktop file; nullopt when it is no application.
std::optional<DesktopEntry> parseDesktopEntry(const QString &text);

// The folders that hold .desktop files, most important first
// ($XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS).
QStringList applicationFolders();
// The installed entry of that id (the first found in applicationFolders()).
std::optional<DesktopEntry> findDesktopEntry(const QString &id);

// The default application for a MIME type, by the mimeapps.list files ($XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, then the application folders) and else the first installed
// application that lists the type; nullopt when none handles it.
std::optional<DesktopEntry> defaultApplicationFor(const QString &mimeType);
// Every installed application for the type: the default first, then the added
// associations, then those listing the type; removed associations left out.
QList<DesktopEntry> applicationsFor(const QString &mimeType);

// The argument list that the entry's Exec line gives for these files (field codes
// expanded; the files appended when the line has none). Empty when the line is broken.
QStringList commandLineFor(const DesktopEntry &entry, const QStringList &files);

} // namespace bc::platform
