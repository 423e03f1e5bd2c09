#pragma once

#include <QString>

namespace bc::console {

// Removes blanks and control characters (everything up to U+0020) from both ends.
QString trimControl(const QString &text);

// The word that follows `keyword` in `line`: the first occurrence of the keyword
// (case-sensitive) plus exactly one more character is skipped, and the text up to the next
// blank is taken and trimmed. Empty when the keyword is missing.
QString tokenAfter(const QString &keyword, const QString &line);

// `word` followed by `unit` (" bytes", " s", ...); empty when the word is empty, so a value
// whose keyword never came stays empty.
QString withUnit(const QString &word, const QString &unit);

// The size that belongs to a count just taken from `line`: after "file," when the count is
// exactly "1", otherwise after "files,"; followed by " bytes".
QString sizeAfterCount(const QString &count, const QString &line);

} // namespace bc::console
