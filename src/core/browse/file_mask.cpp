/*
 * Turns a wildcard mask once into an anchored, case-insensitive regular expression, so matches()
 * only runs it.
 */
#include "core/browse/file_mask.h"

namespace bc {

FileMask::FileMask(const QString &mask)
{
    const QString trimmed = mask.trimmed();
    // Without this shortcut "*.*" would demand a dot in the name.
    m_all = trimmed == QLatin1String("*.*") || trimmed == QLatin1String("*");
    const QString pattern = QRegularExpression::wildcardToRegularExpression(
        trimmed, QRegularExpression::UnanchoredWildcardConversion);
    m_re = QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

bool FileMask::matches(const QString &name) const
{
    if (m_all)
        return true;
    // A mask that yields an invalid pattern matches nothing.
    return m_re.isValid() && m_re.match(name).hasMatch();
}

} // namespace bc
