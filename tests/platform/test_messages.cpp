/*
 * Tests how messages are delivered to a MessageTarget across threads. sendMessage runs the
 * target's handler on the target's own thread and blocks the caller until the handler answers.
 * From the target's own thread it calls the handler directly. postMessage queues messages and
 * keeps their order. Sends and posts to a destroyed target, to a null target, or to a target whose
 * thread has ended come to nothing, and sendMessage then returns 0. Each test's Window writes what
 * it received into a shared Log that outlives the window. The main thread's event loop runs only
 * inside QTRY_* waits or processEvents, so queued handlers run only at those points.
 */
#include "core/platform/messages.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace bc::platform;

namespace {

// One handled message, together with whether the sender was still blocked at that moment and the
// thread the handler ran on.
struct Received
{
    quint32 msg;
    WParam wParam;
    LParam lParam;
    bool senderWaiting;
    Qt::HANDLE thread;
};

// What a test's window saw; kept outside the target so it outlives it.
struct Log
{
    QList<Received> received;
    // Set and cleared by the sending worker and read by the handler on the main thread, hence
    // atomic.
    std::atomic<bool> senderWaiting{false};
    // Lets a test make the handler slow, so that a returning sender proves it waited.
    int handlerDelayMs = 0;
};

class Window : public MessageTarget
{
public:
    explicit Window(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    // Plain messages answer wParam × 10, so 7 gives 70. That lets each test check that the
    // handler's result reached the sender.
    qintptr handleMessage(quint32 msg, WParam wParam, LParam lParam) override
    {
        if (m_log->handlerDelayMs)
            QThread::msleep(m_log->handlerDelayMs);
        m_log->received.append(
            {msg, wParam, lParam, m_log->senderWaiting.load(), QThread::currentThreadId()});
        if (msg == WM_PROGRESS_TEXT) {
            // Here lParam points to a TTextMessage whose text is null-terminated UTF-16. The
            // answer is its length in characters plus value: "Файл.txt" is 8, plus 5 gives 13.
            const auto *text = reinterpret_cast<const TTextMessage *>(lParam);
            return QString::fromUtf16(text->text).size() + text->value;
        }
        return qintptr(wParam) * 10;
    }

private:
    std::shared_ptr<Log> m_log;
};

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // The handler runs on the main thread during QTRY's event processing and sleeps 50 ms. It logs
    // senderWaiting as true, and the entry already exists when sendMessage returns, so the send
    // blocked until the handler finished.
    void sendFromAWorkerWaitsForTheHandler()
    {
        auto log = std::make_shared<Log>();
        log->handlerDelayMs = 50;
        Window window(log);
        qintptr result = -1;
        int seenRightAfter = -1;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            log->senderWaiting = true;
            result = sendMessage(&window, WM_LIST_FILE, 7, 8);
            log->senderWaiting = false;
            seenRightAfter = int(log->received.size());
        }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(result, qintptr(70));
        QCOMPARE(seenRightAfter, 1);
        QCOMPARE(log->received.size(), 1);
        const Received got = log->received.front();
        QCOMPARE(got.msg, WM_LIST_FILE);
        QCOMPARE(got.wParam, WParam(7));
        QCOMPARE(got.lParam, LParam(8));
        QVERIFY(got.senderWaiting);
        QCOMPARE(got.thread, QThread::currentThreadId());
    }

    void sendCarriesTextRecords()
    {
        auto log = std::make_shared<Log>();
        Window window(log);
        const std::u16string text = u"Файл.txt";
        // The second field is the text's size in bytes including the terminator: (8 + 1) × 2 = 18.
        // The record stays alive because the sender blocks until it is answered.
        TTextMessage record{5, qint32((text.size() + 1) * 2), text.c_str()};
        qintptr result = 0;
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { result = sendMessage(&window, WM_PROGRESS_TEXT, 0, LParam(&record)); }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(result, qintptr(8 + 5));
    }

    void sendOnTheTargetsThreadIsADirectCall()
    {
        auto log = std::make_shared<Log>();
        Window window(log);
        // No event processing happens between the call and the check, so the handler must already
        // have run inline.
        QCOMPARE(sendMessage(&window, WM_SAY_TEXT, 3), qintptr(30));
        QCOMPARE(log->received.size(), 1);
    }

    // The first 50 posts come from the main thread and the next 50 from the worker after them.
    // worker->wait processes no events, so nothing is handled until QTRY runs the loop; then all
    // 100 arrive in order 0 to 99.
    void postIsAsynchronousAndOrdered()
    {
        auto log = std::make_shared<Log>();
        Window window(log);
        for (int i = 0; i < 50; ++i)
            postMessage(&window, WM_PROGRESS_POS, WParam(i));
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 50; i < 100; ++i)
                postMessage(&window, WM_PROGRESS_POS, WParam(i));
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QVERIFY(log->received.isEmpty());
        QTRY_COMPARE(log->received.size(), 100);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(log->received[i].wParam, WParam(i));
    }

    void messagesToADestroyedTargetAreDropped()
    {
        auto log = std::make_shared<Log>();
        auto window = std::make_unique<Window>(log);
        // This post is already queued when the target is destroyed, and it must not be delivered
        // afterwards.
        postMessage(window.get(), WM_LIST_DONE, 1);
        // Kept as a number: the address is only compared, never followed.
        volatile quintptr goneAddress = reinterpret_cast<quintptr>(window.get());
        window.reset();
        auto *gone = reinterpret_cast<MessageTarget *>(goneAddress);
        QCoreApplication::processEvents();
        QCOMPARE(log->received.size(), 0);
        postMessage(gone, WM_LIST_DONE);
        QCOMPARE(sendMessage(gone, WM_LIST_DONE), qintptr(0));
        QCoreApplication::processEvents();
        QCOMPARE(log->received.size(), 0);
        QCOMPARE(sendMessage(nullptr, WM_LIST_DONE), qintptr(0));
    }

    // This thread spins without an event loop while the worker blocks on a queued send. After 100
    // ms the send has still not returned; destroying the window must then wake it with 0 and drop
    // the queued message.
    void senderWakesWhenTheTargetIsDestroyedWhileItWaits()
    {
        auto log = std::make_shared<Log>();
        auto window = std::make_unique<Window>(log);
        MessageTarget *target = window.get();
        std::atomic<bool> returned{false};
        qintptr result = -1;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            log->senderWaiting = true;
            result = sendMessage(target, WM_NEED_PASSWORD, 1);
            returned = true;
        }));
        worker->start();
        // The message is queued, but this thread runs no event loop until the window is gone.
        while (!log->senderWaiting)
            QThread::msleep(1);
        QThread::msleep(100);
        QVERIFY(!returned);
        window.reset();
        QVERIFY(worker->wait(5000));
        QCOMPARE(result, qintptr(0));
        QCoreApplication::processEvents();
        QCOMPARE(log->received.size(), 0);
    }

    // The owner thread makes the target and ends without running an event loop. A send to it stays
    // blocked (at least 200 ms) until that thread ends, then returns 0.
    void senderWakesWhenTheTargetsThreadEnds()
    {
        auto log = std::make_shared<Log>();
        std::unique_ptr<Window> window;
        QSemaphore created;
        QSemaphore mayEnd;
        // A thread that makes a target and ends without ever running an event loop.
        std::unique_ptr<QThread> owner(QThread::create([&] {
            window = std::make_unique<Window>(log);
            created.release();
            mayEnd.acquire();
        }));
        owner->start();
        created.acquire();
        qintptr result = -1;
        MessageTarget *target = window.get();
        std::unique_ptr<QThread> sender(
            QThread::create([&] { result = sendMessage(target, WM_TEST_ERROR, 1); }));
        sender->start();
        QVERIFY(!sender->wait(200));
        mayEnd.release();
        QVERIFY(owner->wait(5000));
        QVERIFY(sender->wait(5000));
        QCOMPARE(result, qintptr(0));
        // Once the thread is over, sending returns at once.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(sendMessage(window.get(), WM_TEST_ERROR, 1), qintptr(0));
        postMessage(window.get(), WM_TEST_ERROR, 1);
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(log->received.size(), 0);
        // The window outlives its thread and is destroyed here on the main thread.
        window.reset();
    }

    // The handler destroys its own target before returning, yet the sender still receives 42 and
    // the target is gone afterwards.
    void aHandlerThatDestroysItsTargetStillAnswers()
    {
        struct SelfDestroying : MessageTarget
        {
            std::unique_ptr<SelfDestroying> *owner = nullptr;
            qintptr handleMessage(quint32, WParam, LParam) override
            {
                QThread::msleep(120); // longer than the sender's check interval
                owner->reset();
                return 42;
            }
        };
        auto target = std::make_unique<SelfDestroying>();
        target->owner = &target;
        MessageTarget *raw = target.get();
        qintptr result = -1;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = sendMessage(raw, WM_PROGRESS_DONE); }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(result, qintptr(42));
        QVERIFY(!target);
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
