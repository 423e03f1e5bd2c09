/*
 * Keeps up to kSteps navigation steps in a fixed array, oldest at index 0; m_count says how many
 * are in use.
 */
#include "core/browse/back_history.h"

#include <algorithm>

namespace bc {

void BackHistory::push(const HistoryStep &step)
{
    if (m_count == kSteps) {
        // Full: every step moves down one, dropping step 0, so the eleventh push loses the oldest.
        std::move(m_steps.begin() + 1, m_steps.end(), m_steps.begin());
        --m_count;
    }
    m_steps[size_t(m_count++)] = step;
}

HistoryStep BackHistory::pop()
{
    Q_ASSERT(m_count > 0);
    return m_steps[size_t(--m_count)];
}

HistoryStep BackHistory::takeFrom(int i)
{
    Q_ASSERT(i >= 0 && i < m_count);
    m_count = i;
    return m_steps[size_t(i)];
}

QStringList BackHistory::folders() const
{
    QStringList out;
    for (int i = 0; i < m_count; ++i)
        out << m_steps[size_t(i)].folder;
    return out;
}

} // namespace bc
