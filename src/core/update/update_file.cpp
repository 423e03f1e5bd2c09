#include "core/update/update_file.h"

#include "core/update/update_texts.h"
#include "core/update/version_number.h"

namespace bc::update {

namespace {

// Spaces and control characters, as the notes' end test trims them.
bool isBlank(QChar c)
{
    // Tests single code units, so each half of a surrogate pair is never blank.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control || c.isSpace();
}

QString trimmedBlank(QStringView line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isBlank(line.at(from)))
        ++from;
    while (to > from && isBlank(line.at(to - 1)))
        --to;
    return line.mid(from, to - from).toString();
}

// What may be shown: control characters become spaces, the length is capped.
QString shown(const QString &text)
{
    QString out = text.left(kMaxLineLength);
    // Cutting at kMaxLineLength code units can split a surrogate pair, so a trailing lone high
    // half is dropped and no broken character reaches the screen.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return out;
}

} // namespace

UpdateFile parseUpdateFile(const QString &text)
{
    UpdateFile file;
    QStringView rest(text);
    // A byte-order mark would make the first number read as 0.
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.mid(1);
    int lineNumber = 0;
    // The lineNumber test forces one pass over an empty text, so an empty file still yields newest
    // 0 and an empty version line.
    while (!rest.isEmpty() || lineNumber == 0) {
        qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QStringView() : rest.mid(end + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        ++lineNumber;
        if (lineNumber == 1) {
            file.newest = parseVersion(line);
            file.versionLine = shown(line.toString());
            continue;
        }
        if (lineNumber == 2)
            continue;
        const QString note = trimmedBlank(line);
        // With "5.73\r\n-\r\na\r\n\r\nb", the notes are only "a": the empty fourth line ends them,
        // and "b" is never read.
        if (note.isEmpty() || file.notes.size() >= kMaxNotes)
            break;
        file.notes.append(shown(note));
        if (end < 0)
            break;
    }
    return file;
}

QString offerVersionLine(const UpdateFile &file)
{
    return texts::kVersionPrefix + file.versionLine;
}

QString offerNotesText(const UpdateFile &file)
{
    QString notes;
    for (const QString &note : file.notes)
        notes += texts::kNoteBullet + note + QStringLiteral("\r\n");
    return notes;
}

} // namespace bc::update
