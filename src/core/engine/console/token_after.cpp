/*
 * Small text helpers that pull one word after a keyword out of an archiver line and attach a unit
 * to a value that was found.
 */
#include "core/engine/console/token_after.h"

namespace bc::console {

QString trimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString tokenAfter(const QString &keyword, const QString &line)
{
    const qsizetype found = line.indexOf(keyword);
    if (found < 0)
        return {};
    // The +1 skips the one separator after the keyword. For example, "ratio" in "ratio 45%" ends
    // at 5, so the word starts at 6 and is "45%".
    const qsizetype start = found + keyword.size() + 1;
    if (start >= line.size())
        return {};
    qsizetype end = line.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = line.size();
    return trimControl(line.mid(start, end - start));
}

QString withUnit(const QString &word, const QString &unit)
{
    return word.isEmpty() ? QString() : word + unit;
}

QString sizeAfterCount(const QString &count, const QString &line)
{
    // Only the exact count "1" uses the singular keyword; "11" or "01" read after "files,".
    const QString keyword =
        count == QLatin1String("1") ? QStringLiteral("file,") : QStringLiteral("files,");
    return withUnit(tokenAfter(keyword, line), QStringLiteral(" bytes"));
}

} // namespace bc::console
