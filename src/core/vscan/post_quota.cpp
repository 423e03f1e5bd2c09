#include "core/vscan/post_quota.h"

namespace bc::vscan {

bool PostQuota::notExceeded(const QDateTime &now)
{
    QMutexLocker lock(&m_lock);
    for (qsizetype i = m_posts.size() - 1; i >= 0; --i)
        if (m_posts[i].msecsTo(now) > m_windowMs)
            m_posts.removeAt(i);
    return m_posts.size() < m_quota;
}

void PostQuota::record(const QDateTime &now)
{
    QMutexLocker lock(&m_lock);
    m_posts.append(now);
}

int PostQuota::recorded() const
{
    QMutexLocker lock(&m_lock);
    return int(m_posts.size());
}

} // namespace bc::vscan
