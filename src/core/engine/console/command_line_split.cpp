/*
 * Splits command lines into arguments and quotes values so the split gives them back unchanged.
 */
#include "core/engine/console/command_line_split.h"

namespace bc::console {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList splitCommandLine(const QString &text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        // A backslash run is read whole: three then a quote give one backslash and a literal
        // quote; four give two and a grouping quote.
        if (c == QLatin1Char('\\')) {
            qsizetype count = 0;
            while (i < size && text.at(i) == QLatin1Char('\\')) {
                ++count;
                ++i;
            }
            inArgument = true;
            if (i < size && text.at(i) == QLatin1Char('"')) {
                current += QString(count / 2, QLatin1Char('\\'));
                if (count % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
                // An even count leaves the quote to the grouping case below.
            } else {
                current += QString(count, QLatin1Char('\\'));
            }
            // i already stands past the run and any escaped quote, so the shared ++i below must be
            // skipped.
            continue;
        }
        if (c == QLatin1Char('"')) {
            // The quote is dropped but marks the argument as begun, so "" yields one empty
            // argument.
            quoted = !quoted;
            inArgument = true;
        } else if (isBlank(c) && !quoted) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
        ++i;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString quoteArgument(const QString &text)
{
    QString result = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
        } else if (c == QLatin1Char('"')) {
            // The pending backslashes were already copied once; backslashes + 1 more double them
            // and add the one that escapes this quote.
            result += QString(backslashes + 1, QLatin1Char('\\'));
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        result += c;
    }
    // The closing quote must not be taken as escaped.
    result += QString(backslashes, QLatin1Char('\\'));
    result += QLatin1Char('"');
    return result;
}

QString bareOrQuotedArgument(const QString &text)
{
    const QStringList split = splitCommandLine(text);
    // Bare only when the text splits into exactly itself: abc stays abc, while a b or an empty
    // text come back quoted.
    if (split.size() == 1 && split.front() == text)
        return text;
    return quoteArgument(text);
}

} // namespace bc::console
