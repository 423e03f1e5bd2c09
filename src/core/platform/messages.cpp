#include "core/platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstddef>
#include <memory>

namespace bc::platform {

static_assert(offsetof(TTextMessage, value) == 0);
static_assert(offsetof(TTextMessage, size) == 4);
static_assert(offsetof(TTextMessage, text) == 8);

namespace detail {

namespace {

QEvent::Type messageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// What a blocked sender waits on. Shared with the event so either side may go first.
struct SendState
{
    QMutex mutex;
    QWaitCondition done;
    bool started = false;
    bool finished = false;
    qintptr result = 0;

    void start()
    {
        QMutexLocker lock(&mutex);
        started = true;
    }

    void finish(qintptr value)
    {
        QMutexLocker lock(&mutex);
        if (finished)
            return;
        finished = true;
        result = value;
        done.wakeAll();
    }
};

class MessageEvent : public QEvent
{
public:
    MessageEvent(quint32 msg, WParam wParam, LParam lParam, std::shared_ptr<SendState> send)
        : QEvent(messageEventType()), msg(msg), wParam(wParam), lParam(lParam),
          send(std::move(send))
    {}
    // An event that is discarded unhandled (its receiver died) still releases the sender.
    ~MessageEvent() override
    {
        if (send)
            send->finish(0);
    }

    const quint32 msg;
    const WParam wParam;
    const LParam lParam;
    const std::shared_ptr<SendState> send;
};

struct LiveTarget
{
    MessagePort *port = nullptr;
    quint64 serial = 0;
};

// Every live target, so a message to a destroyed one is dropped instead of touching freed
// memory. Posting happens under the same lock, so a port is never deleted mid-post.
struct TargetTable
{
    QMutex mutex;
    QHash<const MessageTarget *, LiveTarget> targets;
    quint64 nextSerial = 1;
};

TargetTable &targetTable()
{
    static TargetTable table;
    return table;
}

} // namespace

class MessagePort : public QObject
{
public:
    explicit MessagePort(MessageTarget *target) : m_target(target) {}

    void detach() { m_target.store(nullptr); }
    // True while a handler runs (on the port's own thread).
    bool dispatching() const { return m_dispatching > 0; }

    bool event(QEvent *e) override
    {
        if (e->type() != messageEventType())
            return QObject::event(e);
        auto *message = static_cast<MessageEvent *>(e);
        if (message->send)
            message->send->start();
        MessageTarget *target = m_target.load();
        ++m_dispatching;
        const qintptr result =
            target ? target->handleMessage(message->msg, message->wParam, message->lParam) : 0;
        --m_dispatching;
        if (message->send)
            message->send->finish(result);
        return true;
    }

private:
    std::atomic<MessageTarget *> m_target;
    int m_dispatching = 0;
};

} // namespace detail

using detail::MessageEvent;
using detail::SendState;
using detail::targetTable;

MessageTarget::MessageTarget() : m_port(new detail::MessagePort(this))
{
    auto &table = targetTable();
    QMutexLocker lock(&table.mutex);
    table.targets.insert(this, {m_port, table.nextSerial++});
}

MessageTarget::~MessageTarget()
{
    stopMessages();
    // Deleting the port discards its pending events, which wakes their senders. A port
    // whose handler is running (the handler destroys its own window) or that belongs to
    // another live thread goes later; it is detached already.
    QThread *thread = m_port->thread();
    const bool ownThread = thread == QThread::currentThread();
    if ((ownThread && !m_port->dispatching()) || !thread || thread->isFinished())
        delete m_port;
    else
        m_port->deleteLater();
}

void MessageTarget::stopMessages()
{
    auto &table = targetTable();
    QMutexLocker lock(&table.mutex);
    table.targets.remove(this);
    m_port->detach();
}

QObject *MessageTarget::messagePort() const
{
    return m_port;
}

namespace {

struct Lookup
{
    detail::MessagePort *port = nullptr;
    quint64 serial = 0;
    bool threadAlive = false;
};

// Call with the table locked.
Lookup lookUp(const MessageTarget *target)
{
    const auto it = targetTable().targets.constFind(target);
    if (it == targetTable().targets.constEnd())
        return {};
    QThread *thread = it->port->thread();
    return {it->port, it->serial, thread && !thread->isFinished()};
}

bool stillWaitingIsUseful(const MessageTarget *target, quint64 serial)
{
    QMutexLocker lock(&targetTable().mutex);
    const Lookup found = lookUp(target);
    return found.port && found.serial == serial && found.threadAlive;
}

} // namespace

qintptr sendMessage(MessageTarget *target, quint32 msg, WParam wParam, LParam lParam)
{
    if (!target)
        return 0;
    auto send = std::make_shared<SendState>();
    quint64 serial = 0;
    {
        QMutexLocker lock(&targetTable().mutex);
        const Lookup found = lookUp(target);
        if (!found.port || !found.threadAlive)
            return 0;
        if (found.port->thread() == QThread::currentThread()) {
            lock.unlock();
            return target->handleMessage(msg, wParam, lParam);
        }
        serial = found.serial;
        QCoreApplication::postEvent(found.port, new MessageEvent(msg, wParam, lParam, send));
    }
    // The handler wakes us; the periodic check covers a thread that ends with the message
    // still queued, where nobody would.
    QMutexLocker lock(&send->mutex);
    while (!send->finished) {
        if (send->done.wait(&send->mutex, 50))
            continue;
        lock.unlock();
        const bool useful = stillWaitingIsUseful(target, serial);
        lock.relock();
        // A handler that already runs is waited for, even if it destroys its target.
        if (!useful && !send->started)
            return 0;
    }
    return send->result;
}

void postMessage(MessageTarget *target, quint32 msg, WParam wParam, LParam lParam)
{
    if (!target)
        return;
    QMutexLocker lock(&targetTable().mutex);
    const Lookup found = lookUp(target);
    if (!found.port || !found.threadAlive)
        return;
    QCoreApplication::postEvent(found.port, new MessageEvent(msg, wParam, lParam, nullptr));
}

} // namespace bc::platform
