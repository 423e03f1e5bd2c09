#pragma once

#include "core/settings/language.h"

#include <QObject>
#include <QTranslator>

namespace bc {

// Switches the interface language for every form at once: installing or removing
// the Russian translator makes Qt send a LanguageChange event to every widget.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    static LanguageDispatcher &instance();

    Language activeLanguage() const { return m_active; }
    void setActiveLanguage(Language language);

signals:
    void languageChanged(bc::Language language);

private:
    LanguageDispatcher() = default;
    Language m_active = Language::English;
    QTranslator m_russian;
    bool m_installed = false;
};

} // namespace bc
