#pragma once

#include <QString>
#include <QStringList>

namespace bc::update {

// The update file: line 1 the newest version, line 2 ignored, then release notes up to
// the first line that is empty after trimming.
struct UpdateFile
{
    QString versionLine; // line 1 as written (control characters removed, length capped)
    quint64 newest = 0;
    QStringList notes; // trimmed
};

// The answer comes from the network: only so many notes of so many characters are kept,
// and control characters never reach the screen.
inline constexpr int kMaxNotes = 40;
inline constexpr int kMaxLineLength = 300;

UpdateFile parseUpdateFile(const QString &text);

// "Версия  " + the version line.
QString offerVersionLine(const UpdateFile &file);
// "●  " + note + CR LF, for every note.
QString offerNotesText(const UpdateFile &file);

} // namespace bc::update
