/*
 * Scans one chunk of console output for the password prompt, wrong-password and not-an-archive
 * phrases, and decides per operation what the chunk means. checkPhrases only classifies.
 * reportPhrases turns a Prompt or NotArchive hit into a sink event and returns true only when the
 * chunk should be passed on.
 */
#include "archive/console/output_phrases.h"

#include "archive/console/console_run_sink.h"

namespace bc::console {

bool containsAfterFirst(const QString &chunk, const QString &phrase)
{
    // Searching from index 1 ignores a match at the very first character, so a chunk that begins
    // with the phrase is not a hit.
    return chunk.indexOf(phrase, 1) >= 0;
}

PhraseHit checkPhrases(ConsoleOperation operation, const QString &chunk)
{
    const QString prompt = QString::fromUtf16(kPasswordPrompt);
    const QString wrong = QString::fromUtf16(kWrongPassword);
    const QString notArchive = QString::fromUtf16(kNotArchive);
    const bool hasPrompt = containsAfterFirst(chunk, prompt);

    switch (operation) {
    case ConsoleOperation::List:
    case ConsoleOperation::Delete:
        if (hasPrompt)
            return PhraseHit::Prompt;
        return containsAfterFirst(chunk, notArchive) ? PhraseHit::NotArchive : PhraseHit::None;
    case ConsoleOperation::ReadComment:
        if (hasPrompt || containsAfterFirst(chunk, wrong))
            return PhraseHit::Prompt;
        return containsAfterFirst(chunk, notArchive) ? PhraseHit::NotArchive : PhraseHit::None;
    case ConsoleOperation::Test:
    case ConsoleOperation::Extract:
        // Test and Extract never report NotArchive, and a wrong-password phrase counts as a
        // prompt, as it does for ReadComment.
        return hasPrompt || containsAfterFirst(chunk, wrong) ? PhraseHit::Prompt : PhraseHit::None;
    case ConsoleOperation::Add:
        // The add dialog has no password question of its own: the chunk is only dropped.
        return hasPrompt ? PhraseHit::Drop : PhraseHit::None;
    case ConsoleOperation::WriteComment:
        if (hasPrompt)
            return PhraseHit::Prompt;
        // Here a wrong-password phrase only drops the chunk instead of raising a prompt.
        return containsAfterFirst(chunk, wrong) ? PhraseHit::Drop : PhraseHit::None;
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
