/*
 * Decides the starting language from a stored tag and the locale environment, and reads that
 * locale name.
 */
#include "core/settings/language.h"

#include <QtGlobal>

namespace bc {

Language chooseLanguage(std::optional<quint32> stored, const QString &systemLocale)
{
    // Only the two enum values pass; e.g. a stored 3 falls through to the locale test.
    if (stored && (*stored == 1 || *stored == 2))
        return Language(*stored);
    return systemLocale.startsWith(QLatin1String("ru")) ? Language::Russian : Language::English;
}

QString systemLocaleName()
{
    // The first non-empty variable wins, so LC_ALL=ru_RU beats LANG=en_US.
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace bc
