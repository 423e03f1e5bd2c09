/*
 * Keeps one process-wide dispatcher that swaps the Russian translator in or out, refills the
 * shared string table and then signals listeners.
 */
#include "core/settings/language_dispatcher.h"

#include "core/platform/logging.h"
#include "core/settings/strings.h"

#include <QCoreApplication>

namespace bc {

LanguageDispatcher &LanguageDispatcher::instance()
{
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

void LanguageDispatcher::setActiveLanguage(Language language)
{
    const bool russian = language == Language::Russian;
    if (russian && !m_installed) {
        // Loads only while the translator is empty, so a later switch back reuses an earlier load;
        // a failed load is logged, not fatal.
        if (m_russian.isEmpty() && !m_russian.load(QStringLiteral(":/i18n/brindlecap_ru.qm")))
            qCWarning(lcBrindlecap) << "Russian translation is missing";
        m_installed = QCoreApplication::installTranslator(&m_russian);
    } else if (!russian && m_installed) {
        QCoreApplication::removeTranslator(&m_russian);
        m_installed = false;
    }
    m_active = language;
    // Strings are refilled before the signal, so slots already read the new language.
    updateStrings();
    emit languageChanged(language);
}

} // namespace bc
