#pragma once

#include <QString>
#include <optional>

namespace bc {

enum class Language
{
    Russian = 1,
    English = 2
};

// The language to start in: a stored value of 1 or 2 wins; 0, anything above 2 or
// no value at all falls back to the system locale (Russian for "ru", else English).
Language chooseLanguage(std::optional<quint32> stored, const QString &systemLocale);

// The locale name the user runs under: LC_ALL, then LC_MESSAGES, then LANG.
QString systemLocaleName();

} // namespace bc
