#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>

namespace bc::vscan {

// The times of recent API posts: at most `quota` within any window of `windowMs`.
class PostQuota
{
public:
    PostQuota(int quota, qint64 windowMs) : m_quota(quota), m_windowMs(windowMs) {}

    // Forgets posts more than the window older than `now` (one exactly the window old
    // still counts) and answers whether another post is allowed.
    bool notExceeded(const QDateTime &now);
    void record(const QDateTime &now);
    int recorded() const;

private:
    const int m_quota;
    const qint64 m_windowMs;
    mutable QMutex m_lock;
    QList<QDateTime> m_posts;
};

} // namespace bc::vscan
