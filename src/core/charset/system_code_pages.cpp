#include "core/charset/code_pages.h"
#include "core/settings/language.h"
#include "core/settings/language_dispatcher.h"

#include <QLocale>

namespace bc::charset {

QList<int> systemPreferredCodePages()
{
    // The interface language comes before the system's: it is the user's own choice.
    QStringList languages;
    if (LanguageDispatcher::instance().activeLanguage() == Language::Russian)
        languages.append(QStringLiteral("ru"));
    languages.append(systemLocaleName());
    languages += QLocale::system().uiLanguages();
    return preferredCodePages(languages);
}

} // namespace bc::charset
