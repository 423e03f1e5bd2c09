#pragma once

#include <QString>
#include <QStringList>

namespace bc::console {

// Turns command-line text into an argument vector. Blanks and tabs separate arguments
// outside double quotes; a double quote switches grouping on or off and is removed, so
// `-dp"/a b"` gives `-dp/a b` and `@"/t/x.lst"` gives `@/t/x.lst`. Backslashes are literal
// unless they stand before a double quote: 2n backslashes and a quote give n backslashes
// and a grouping quote, 2n+1 give n backslashes and a literal quote. An argument that had
// a quote is kept even when it is empty.
QStringList splitCommandLine(const QString &text);

// `text` in double quotes, written so that splitCommandLine gives `text` back whatever it
// holds (quotes, trailing backslashes). Ordinary paths come out as `"` + text + `"`.
QString quoteArgument(const QString &text);

// `text` as it is when splitCommandLine gives it back unchanged, quoted otherwise. For
// values that the command lines write bare, such as passwords.
QString bareOrQuotedArgument(const QString &text);

} // namespace bc::console
