#include "core/engine/console/output_phrases.h"

#include "core/engine/console/console_run_sink.h"

namespace bc::console {

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Entry names reach the output inside lines that begin with a date, a blank or a verb, so
// a phrase counts only where the archiver itself puts it: at the start of a line (after
// the first character of the chunk), or for an error right after a line's "ERROR: ".
bool startsLineAt(const QString &chunk, qsizetype at)
{
    return at >= 1 && isLineEnd(chunk.at(at - 1));
}

bool afterErrorPrefixAt(const QString &chunk, qsizetype at)
{
    const QLatin1String prefix("ERROR: ");
    const qsizetype start = at - prefix.size();
    return start >= 0 && QStringView(chunk).mid(start, prefix.size()) == prefix &&
           (start == 0 || isLineEnd(chunk.at(start - 1)));
}

bool hasPrompt(const QString &chunk)
{
    const QString prompt = QString::fromUtf16(kPasswordPrompt);
    for (qsizetype at = chunk.indexOf(prompt, 1); at >= 0; at = chunk.indexOf(prompt, at + 1))
        if (startsLineAt(chunk, at))
            return true;
    return false;
}

// "Wrong password" as a whole line, or as the whole reason of an error line.
bool hasWrongPassword(const QString &chunk)
{
    const QString wrong = QString::fromUtf16(kWrongPassword);
    for (qsizetype at = chunk.indexOf(wrong, 1); at >= 0; at = chunk.indexOf(wrong, at + 1)) {
        const qsizetype end = at + wrong.size();
        if ((startsLineAt(chunk, at) || afterErrorPrefixAt(chunk, at)) &&
            (end == chunk.size() || isLineEnd(chunk.at(end))))
            return true;
    }
    return false;
}

// The phrase inside an error line: "ERROR: <archive> isn't archive or ...".
bool hasNotArchive(const QString &chunk)
{
    const QString phrase = QString::fromUtf16(kNotArchive);
    for (qsizetype at = chunk.indexOf(phrase, 1); at >= 0; at = chunk.indexOf(phrase, at + 1)) {
        qsizetype lineStart = at;
        while (lineStart > 0 && !isLineEnd(chunk.at(lineStart - 1)))
            --lineStart;
        if (QStringView(chunk).mid(lineStart).startsWith(QLatin1String("ERROR: ")))
            return true;
    }
    return false;
}

} // namespace

PhraseHit checkPhrases(ConsoleOperation operation, const QString &chunk)
{
    const bool prompt = hasPrompt(chunk);

    switch (operation) {
    case ConsoleOperation::List:
    case ConsoleOperation::Delete:
        if (prompt)
            return PhraseHit::Prompt;
        return hasNotArchive(chunk) ? PhraseHit::NotArchive : PhraseHit::None;
    case ConsoleOperation::ReadComment:
        if (prompt || hasWrongPassword(chunk))
            return PhraseHit::Prompt;
        return hasNotArchive(chunk) ? PhraseHit::NotArchive : PhraseHit::None;
    case ConsoleOperation::Test:
    case ConsoleOperation::Extract:
        return prompt || hasWrongPassword(chunk) ? PhraseHit::Prompt : PhraseHit::None;
    case ConsoleOperation::Add:
        // The add dialog has no password question of its own: the chunk is only dropped.
        return prompt ? PhraseHit::Drop : PhraseHit::None;
    case ConsoleOperation::WriteComment:
        if (prompt)
            return PhraseHit::Prompt;
        return hasWrongPassword(chunk) ? PhraseHit::Drop : PhraseHit::None;
    }
    return PhraseHit::None;
}

bool reportPhrases(ConsoleOperation operation, const QString &chunk, ConsoleRunSink &sink)
{
    switch (checkPhrases(operation, chunk)) {
    case PhraseHit::None:
        return true;
    case PhraseHit::Prompt:
        sink.promptDetected();
        return false;
    case PhraseHit::NotArchive:
        sink.notArchiveDetected();
        return false;
    case PhraseHit::Drop:
        return false;
    }
    return false;
}

} // namespace bc::console
