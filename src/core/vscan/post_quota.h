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
    // Records a post when one is allowed, in one step; false when none is.
    bool take(const QDateTime &now);
    // The service said its quota is spent: no post is allowed for a whole window.
    void fill(const QDateTime &now);
    int recorded() const;

private:
    void forgetOld(const QDateTime &now);

    const int m_quota;
    const qint64 m_windowMs;
    mutable QMutex m_lock;
    QList<QDateTime> m_posts;
};

} // namespace bc::vscan
