/*
 * Counts every failed entry but keeps the text of only the first kNamedEntries, then joins those
 * into one message that ends with how many were left unnamed.
 */
#include "core/engine/failed_entries.h"

#include <QCoreApplication>

namespace bc::engine {

void FailedEntries::add(const QString &entryAndReason)
{
    ++m_count;
    if (m_named.size() < kNamedEntries)
        m_named.append(entryAndReason);
}

QString FailedEntries::text() const
{
    const QString named = m_named.join(QStringLiteral("; "));
    if (m_count <= m_named.size())
        return named;
    // With 12 failures, the text is the first ten joined by "; " and followed by "; and 2 more".
    return QCoreApplication::translate("bc::engine::FailedEntries", "%1; and %2 more")
        .arg(named)
        .arg(m_count - m_named.size());
}

} // namespace bc::engine
