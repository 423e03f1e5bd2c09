/*
 * Checks that text records reach a MessageTarget through SendTextRecordMessage and
 * SendTwoTextRecordMessages. When the sender is a worker thread, the handler runs on the test's
 * own thread while the worker stays blocked in the send, and the handler's return value comes back
 * to the sender; from the same thread the send is a direct call. RecordingTarget copies each
 * record into a SeenRecord inside handleMessage, so the checks made after the send read those
 * copies. A record's size is four bytes per character of its text plus four.
 */
#include "core/util/text_messages.h"

#include <QThread>
#include <QtTest>

#include <atomic>

using namespace bc;
using platform::TTextMessage;

namespace {

// Plain copy of one record's fields, taken while the handler runs.
struct SeenRecord
{
    qint32 value = 0;
    qint32 size = 0;
    QString text;
    bool terminated = false; // the buffer holds a NUL right after the text
};

SeenRecord copyRecord(const TTextMessage *r)
{
    SeenRecord s;
    s.value = r->value;
    s.size = r->size;
    s.text = TextOfRecord(r);
    // Reads the character at the text's length, so for an empty text this is index 0.
    s.terminated = r->text[s.text.size()] == u'\0';
    return s;
}

// Records what a window would see; lives on the test's (UI) thread.
class RecordingTarget : public platform::MessageTarget
{
public:
    quint32 msg = 0;
    platform::WParam wParam = 0;
    SeenRecord first;
    SeenRecord second;
    Qt::HANDLE handlerThread = nullptr;
    // Written by the worker and read by the handler on the other thread, so it is atomic.
    std::atomic<bool> senderWaiting{false};
    bool senderWasWaiting = false;

    qintptr handleMessage(quint32 m, platform::WParam w, platform::LParam l) override
    {
        msg = m;
        wParam = w;
        handlerThread = QThread::currentThreadId();
        senderWasWaiting = senderWaiting.load();
        // WM_LIST_FILE carries two records, the first in wParam and the second in lParam; the
        // other messages carry one record in lParam and a plain number in wParam.
        if (m == platform::WM_LIST_FILE) {
            first = copyRecord(reinterpret_cast<const TTextMessage *>(w));
            second = copyRecord(reinterpret_cast<const TTextMessage *>(l));
        } else {
            first = copyRecord(reinterpret_cast<const TTextMessage *>(l));
        }
        // A distinctive value, so the tests can tell that the handler's result was passed back to
        // the sender.
        return 42;
    }
};

} // namespace

class TestTextMessages : public QObject
{
    Q_OBJECT

private slots:
    void recordFromWorker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("archive/folder/file.txt");
        QTest::newRow("empty") << QString();
        QTest::newRow("non-ASCII") << QStringLiteral("Папка/файл ✓ 𝄞.txt");
        // 70000 characters, more than a 16-bit length could hold.
        QTest::newRow("long") << QString(70000, u'x');
    }

    void recordFromWorker()
    {
        QFETCH(QString, text);
        RecordingTarget target;
        qintptr result = 0;
        std::atomic<bool> done{false};
        // The lambda captures locals by reference; they outlive the thread because the test waits
        // for it before returning.
        QThread *worker = QThread::create([&] {
            target.senderWaiting = true;
            result = SendTextRecordMessage(&target, platform::WM_PROGRESS_TEXT, 7, -5, text);
            target.senderWaiting = false;
            done = true;
        });
        worker->start();
        // The QTRY macro keeps this thread's event loop running while it waits, which is what lets
        // the handler run here; blocking in wait() first would leave the send unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
        // done is set just before the thread function returns, so wait() makes sure the thread has
        // finished before it is deleted.
        worker->wait();
        delete worker;

        QCOMPARE(result, qintptr(42));
        QCOMPARE(target.msg, platform::WM_PROGRESS_TEXT);
        QCOMPARE(target.wParam, platform::WParam(7));
        QCOMPARE(target.handlerThread, QThread::currentThreadId()); // ran on the UI thread
        QVERIFY(target.senderWasWaiting); // while the worker was blocked in the send
        QCOMPARE(target.first.value, -5);
        QCOMPARE(target.first.text, text);
        // For "archive/folder/file.txt", 23 characters: 23 * 4 + 4 = 96.
        QCOMPARE(target.first.size, qint32(text.size() * 4 + 4));
        QVERIFY(target.first.terminated);
    }

    void twoRecordsFromWorker()
    {
        RecordingTarget target;
        std::atomic<bool> done{false};
        QThread *worker = QThread::create([&] {
            SendTwoTextRecordMessages(&target, platform::WM_LIST_FILE, 0,
                                      QStringLiteral("2024-01-02 10:11:12"), 123456,
                                      QStringLiteral("docs/readme.txt"));
            done = true;
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
        worker->wait();
        delete worker;

        QCOMPARE(target.first.value, 0);
        QCOMPARE(target.first.text, QStringLiteral("2024-01-02 10:11:12"));
        // 19 characters give 19 * 4 + 4 = 80; the 15 characters below give 64.
        QCOMPARE(target.first.size, qint32(19 * 4 + 4));
        QCOMPARE(target.second.value, 123456);
        QCOMPARE(target.second.text, QStringLiteral("docs/readme.txt"));
        QCOMPARE(target.second.size, qint32(15 * 4 + 4));
        QVERIFY(target.first.terminated && target.second.terminated);
    }

    // With no second thread and no event loop running, the handler's result still comes back.
    void sameThreadIsADirectCall()
    {
        RecordingTarget target;
        QCOMPARE(
            SendTextRecordMessage(&target, platform::WM_SAY_TEXT, 0, 1500, QStringLiteral("Done")),
            qintptr(42));
        QCOMPARE(target.first.text, QStringLiteral("Done"));
        QCOMPARE(target.first.value, 1500);
    }

    // A null record gives an empty string instead of a read.
    void textOfNullRecord() { QCOMPARE(TextOfRecord(nullptr), QString()); }
};

QTEST_GUILESS_MAIN(TestTextMessages)
#include "test_text_messages.moc"
