#pragma once

#include <QString>

namespace bc::console {

enum class ConsoleOperation
{
    List,
    Test,
    Extract,
    Add,
    Delete,
    ReadComment,
    WriteComment
};

inline constexpr char16_t kPasswordPrompt[] = u"  Enter decryption password:";
inline constexpr char16_t kWrongPassword[] = u"Wrong password";
inline constexpr char16_t kNotArchive[] = u" isn't archive or this archive is corrupt:";

enum class PhraseHit
{
    None,       // an ordinary chunk
    Prompt,     // the operation's password reaction
    NotArchive, // the file is no archive
    Drop,       // the chunk is dropped without a reaction
};

// The phrase checks of one chunk, in the order each operation makes them. Any hit other
// than None means the rest of the chunk is ignored. A phrase counts only where the
// archiver writes it, never inside a line that may hold an entry name: the prompt at the
// start of a line, "Wrong password" as a whole line or as the whole reason of an "ERROR: "
// line, "isn't archive" inside an "ERROR: " line. A phrase at the very start of a chunk
// does not count.
PhraseHit checkPhrases(ConsoleOperation operation, const QString &chunk);

class ConsoleRunSink;

// Checks the chunk's phrases and tells the sink about a prompt or a file that is no
// archive. True when the chunk goes on to be read as output lines.
bool reportPhrases(ConsoleOperation operation, const QString &chunk, ConsoleRunSink &sink);

} // namespace bc::console
