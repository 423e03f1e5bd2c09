#pragma once

#include <QtGlobal>

class QObject;

namespace bc::platform {

// Private window messages; the numbers are part of the protocol between workers and
// windows and must not change.
constexpr quint32 WM_DROPFILES = 0x0233;
constexpr quint32 WM_VSCAN_EVENT = 0x0800;
constexpr quint32 WM_PROGRESS_RETRY = 0x4277;
constexpr quint32 WM_PROGRESS_ABORT = 0x4278;
constexpr quint32 WM_PROGRESS_DONE = 0x4279;
constexpr quint32 WM_PACKINFO_FIELD = 0x427B;
constexpr quint32 WM_PROGRESS_TEXT = 0x427C;
constexpr quint32 WM_LIST_FILE = 0x427D;
constexpr quint32 WM_SAY_TEXT = 0x4280;
constexpr quint32 WM_PROGRESS_POS = 0x4281;
constexpr quint32 WM_LIST_DONE = 0x45FD;
constexpr quint32 WM_NEED_PASSWORD = 0x4313;
constexpr quint32 WM_DELETE_PASSWORD = 0x4314;
constexpr quint32 WM_COMMENT_ENCRYPTED = 0x4315;
constexpr quint32 WM_COMMENT_WRITE_PASSWORD = 0x4316;
constexpr quint32 WM_TEST_PASSWORD = 0x4317;
constexpr quint32 WM_DELETE_NOT_ARCHIVE = 0x4706;
constexpr quint32 WM_COMMENT_NOT_ARCHIVE = 0x4707;
constexpr quint32 WM_TEST_ERROR = 0x4708;    // wParam as WM_EXTRACT_ERROR
constexpr quint32 WM_EXTRACT_ERROR = 0x4709; // wParam 1: damaged, 0: no archive, 2: other
constexpr quint32 WM_COMMENT_LOADED = 0x4AF7;
constexpr quint32 WM_COMMENT_WRITTEN = 0x52DC;

using WParam = quintptr;
using LParam = qintptr;

// The record a text-carrying message points to. Only ever sent (never posted): the
// sender owns it and frees it after sendMessage returns.
struct TTextMessage
{
    qint32 value;
    qint32 size; // byte size of the text buffer
    const char16_t *text;
};

namespace detail {
class MessagePort;
}

// Mixin for any window (QWidget or not) that receives messages. A target binds to the
// thread that constructs it and handles every message there.
class MessageTarget
{
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    virtual qintptr handleMessage(quint32 msg, WParam wParam, LParam lParam) = 0;
    // Internal QObject living on the target's thread.
    QObject *messagePort() const;

protected:
    // Stops delivery at once: later and pending messages are dropped, waiting senders
    // get 0. The base destructor does this; a derived class whose destructor may run an
    // event loop calls it first, so no message reaches a half-destroyed object.
    void stopMessages();

private:
    detail::MessagePort *m_port;
};

// Runs the handler on the target's thread and blocks until it returns (a direct call on
// the same thread); returns the handler's result. Returns 0 without waiting forever when
// the target does not exist (any more), is destroyed while the message waits, or its
// thread has finished. The target's thread must run its event loop (or destroy the
// target) for a waiting sender to go on.
qintptr sendMessage(MessageTarget *target, quint32 msg, WParam wParam = 0, LParam lParam = 0);
// Queues the message as a custom QEvent; returns at once. Messages are handled in the
// order they were posted; they are dropped if the target is gone before they are handled.
void postMessage(MessageTarget *target, quint32 msg, WParam wParam = 0, LParam lParam = 0);

} // namespace bc::platform
