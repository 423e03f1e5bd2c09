/*
 * Keeps the times of recent API posts in a list guarded by one mutex. notExceeded and take first
 * drop expired times, and take checks and appends under a single lock.
 */
#include "core/vscan/post_quota.h"

namespace bc::vscan {

void PostQuota::forgetOld(const QDateTime &now)
{
    // Walks backwards so that removeAt does not shift entries still to be visited. With a 60001 ms
    // window, a post 60002 ms old is dropped.
    for (qsizetype i = m_posts.size() - 1; i >= 0; --i)
        if (m_posts[i].msecsTo(now) > m_windowMs)
            m_posts.removeAt(i);
}

bool PostQuota::notExceeded(const QDateTime &now)
{
    QMutexLocker lock(&m_lock);
    forgetOld(now);
    return m_posts.size() < m_quota;
}

bool PostQuota::take(const QDateTime &now)
{
    QMutexLocker lock(&m_lock);
    forgetOld(now);
    if (m_posts.size() >= m_quota)
        return false;
    m_posts.append(now);
    return true;
}

void PostQuota::fill(const QDateTime &now)
{
    QMutexLocker lock(&m_lock);
    m_posts.clear();
    for (int i = 0; i < m_quota; ++i)
        m_posts.append(now);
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
