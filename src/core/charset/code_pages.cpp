/*
 * Holds the fixed table of legacy code pages and builds lookups on it. codePageByNumber searches
 * the table, codePageLabel formats a page for display, and preferredCodePages maps language codes
 * onto page numbers, most likely first.
 */
#include "core/charset/code_pages.h"

#include <QCoreApplication>
#include <QLocale>

namespace bc::charset {

namespace {

// Must equal the context given to QT_TRANSLATE_NOOP below, or translate finds no translation for
// the descriptions.
const char *const kContext = "bc::charset";

} // namespace

const QList<CodePage> &knownCodePages()
{
    // OEM pages first: Windows' own zip tool and most DOS-era archivers use them.
    static const QList<CodePage> pages = {
        {866, "IBM866", false, QT_TRANSLATE_NOOP("bc::charset", "DOS Cyrillic")},
        {1251, "windows-1251", false, QT_TRANSLATE_NOOP("bc::charset", "Windows Cyrillic")},
        {437, "IBM437", false, QT_TRANSLATE_NOOP("bc::charset", "DOS Latin US")},
        {850, "IBM850", false, QT_TRANSLATE_NOOP("bc::charset", "DOS Western European")},
        {1252, "windows-1252", false, QT_TRANSLATE_NOOP("bc::charset", "Windows Western European")},
        {932, "windows-31j", true, QT_TRANSLATE_NOOP("bc::charset", "Japanese, Shift-JIS")},
        {936, "GBK", true, QT_TRANSLATE_NOOP("bc::charset", "Simplified Chinese, GBK")},
    };
    return pages;
}

const CodePage *codePageByNumber(int number)
{
    for (const CodePage &page : knownCodePages()) {
        if (page.number == number)
            return &page;
    }
    return nullptr;
}

QString codePageLabel(int number)
{
    if (number == kUtf8CodePage)
        return QStringLiteral("UTF-8");
    const CodePage *page = codePageByNumber(number);
    if (!page)
        return QStringLiteral("CP%1").arg(number);
    return QStringLiteral("CP%1 (%2)")
        .arg(number)
        .arg(QCoreApplication::translate(kContext, page->description));
}

QList<int> preferredCodePages(const QStringList &languages)
{
    QList<int> result;
    auto add = [&result](std::initializer_list<int> pages) {
        for (int p : pages) {
            // A page already added by an earlier language keeps its earlier place.
            if (!result.contains(p))
                result.append(p);
        }
    };
    for (const QString &language : languages) {
        // Cuts off any region after _ or -: "de_DE" and "ja-JP" become "de" and "ja".
        const QString code =
            language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
        if (code == QLatin1String("ru") || code == QLatin1String("uk") ||
            code == QLatin1String("be") || code == QLatin1String("bg") ||
            code == QLatin1String("kk"))
            add({866, 1251});
        else if (code == QLatin1String("ja"))
            add({932});
        else if (code == QLatin1String("zh"))
            add({936});
        else if (code == QLatin1String("en"))
            add({437, 1252});
        else if (code == QLatin1String("de") || code == QLatin1String("fr") ||
                 code == QLatin1String("es") || code == QLatin1String("it") ||
                 code == QLatin1String("pt") || code == QLatin1String("nl") ||
                 code == QLatin1String("sv") || code == QLatin1String("da") ||
                 code == QLatin1String("no") || code == QLatin1String("nb") ||
                 code == QLatin1String("fi"))
            add({850, 437, 1252});
    }
    // For {"de_DE", "ru"} the result is 850, 437, 1252, 866, 1251. Unlisted languages add nothing,
    // so the list can be empty.
    return result;
}

} // namespace bc::charset
