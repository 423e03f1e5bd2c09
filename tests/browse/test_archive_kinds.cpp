/*
 * Checks how listed entries reach a window as messages from another thread, and how archive names
 * are classified. A Receiver stands in for the window: it records each message id and decodes file
 * and folder entries. The data-driven cases compare, per name, console listing, updatability with
 * the second argument false and true, and type index. A last case checks the name given to a
 * stream that carries none.
 */
#include "core/browse/listing/archive_kinds.h"
#include "core/browse/listing/library_list_thread.h"
#include "core/browse/listing/list_entry_message.h"

#include <QtTest>
#include <thread>

using namespace bc;

namespace {

// Stores what a window would receive.
class Receiver : public platform::MessageTarget
{
public:
    qintptr handleMessage(quint32 msg, platform::WParam wParam, platform::LParam lParam) override
    {
        // Every id is kept, so the order of file and folder messages can be compared apart from
        // the decoded entries.
        messages << msg;
        if (msg == platform::WM_LIST_FILE || msg == platform::WM_LIST_FOLDER)
            entries << readListEntry(wParam, lParam);
        return 0;
    }
    QList<quint32> messages;
    QList<ListEntryMessage> entries;
};

} // namespace

class TestListingMessages : public QObject
{
    Q_OBJECT
private slots:
    void entriesKeepTheirWholeSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("zero") << qint64(0);
        // 3000000000 is above 2147483647, the largest signed 32-bit value. 5 GiB, 5368709120, is
        // above any 32-bit value, so a size cut to 32 bits fails these rows.
        QTest::newRow("3 000 000 000") << qint64(3000000000LL);
        QTest::newRow("5 GiB") << qint64(5LL << 30);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
    }
    void entriesKeepTheirWholeSize()
    {
        QFETCH(qint64, size);
        Receiver window;
        // A leap day with milliseconds, so the date must come back exact to the millisecond.
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
        std::thread worker([&] {
            sendListEntry(&window, false, {QStringLiteral("dir/big.bin"), size, when});
            sendListEntry(&window, true, {QStringLiteral("dir"), 0, {}});
        });
        // Keeps processing events until both entries have arrived or the timeout passes; the
        // worker is joined only after.
        QTRY_COMPARE(window.entries.size(), 2);
        worker.join();
        QCOMPARE(window.messages,
                 (QList<quint32>{platform::WM_LIST_FILE, platform::WM_LIST_FOLDER}));
        QCOMPARE(window.entries[0].size, size);
        QCOMPARE(window.entries[0].path, QStringLiteral("dir/big.bin"));
        QCOMPARE(window.entries[0].date, when);
        // No date: the day the grid shows as none.
        QCOMPARE(window.entries[1].date, QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    }

    void kindsOfArchiveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("console");
        QTest::addColumn<bool>("updatable");
        QTest::addColumn<bool>("updatableSingle");
        QTest::addColumn<int>("typeIndex");
        // Upper-case ARC is still listed by the console, but only the lower-case name is updatable
        // and has a type index.
        QTest::newRow("arc") << "a.ARC" << true << false << false << -1;
        QTest::newRow("arc lower") << "a.arc" << true << true << true << 3;
        QTest::newRow("gz") << "a.tar.gz" << true << false << false << -1;
        QTest::newRow("7z") << "a.7z" << false << true << true << 0;
        // xz and gzip are updatable only with the second argument true; 7z is updatable either
        // way.
        QTest::newRow("xz") << "a.xz" << false << false << true << 8;
        QTest::newRow("gzip") << "a.gzip" << false << false << true << 5;
        QTest::newRow("none") << "README" << false << false << false << -1;
    }
    void kindsOfArchiveNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, console);
        QFETCH(bool, updatable);
        QFETCH(bool, updatableSingle);
        QFETCH(int, typeIndex);
        QCOMPARE(isListedByConsole(name), console);
        QCOMPARE(IsUpdatableArchiveExt(name, false), updatable);
        QCOMPARE(IsUpdatableArchiveExt(name, true), updatableSingle);
        QCOMPARE(ArchTypeIndexOfExt(name), typeIndex);
    }

    void namelessStreams()
    {
        // Only the last extension goes: data.tar.xz gives data.tar, while .xz, a bare extension,
        // is kept whole.
        QCOMPARE(nameOfNamelessStream(QStringLiteral("/x/data.tar.xz")),
                 QStringLiteral("data.tar"));
        QCOMPARE(nameOfNamelessStream(QStringLiteral("/x/notes.bz2")), QStringLiteral("notes"));
        QCOMPARE(nameOfNamelessStream(QStringLiteral("/x/.xz")), QStringLiteral(".xz"));
    }
};

QTEST_GUILESS_MAIN(TestListingMessages)
#include "test_listing_messages.moc"
