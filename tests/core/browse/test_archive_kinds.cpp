/*
 * Checks the archive kind helpers against file names. It tests whether an extension counts as
 * updatable with the flag off and on, which type index it maps to, and what name a stream without
 * a stored name gets from the archive's path.
 */
#include "core/browse/archive_kinds.h"
#include "core/engine/sevenzip/workers/library_list_thread.h"

#include <QtTest>

using namespace bc;

class TestArchiveKinds : public QObject
{
    Q_OBJECT
private slots:
    void kindsOfArchiveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("updatable");
        QTest::addColumn<bool>("updatableSingle");
        QTest::addColumn<int>("typeIndex");
        // Extensions match case-sensitively: "a.ARC" is neither updatable nor typed, but "a.arc"
        // is. "xz" and "gzip" count as updatable only with the flag set.
        QTest::newRow("arc") << "a.ARC" << false << false << -1;
        QTest::newRow("arc lower") << "a.arc" << true << true << 3;
        QTest::newRow("gz") << "a.tar.gz" << false << false << -1;
        QTest::newRow("7z") << "a.7z" << true << true << 0;
        QTest::newRow("xz") << "a.xz" << false << true << 8;
        QTest::newRow("gzip") << "a.gzip" << false << true << 5;
        QTest::newRow("none") << "README" << false << false << -1;
    }
    void kindsOfArchiveNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, updatable);
        QFETCH(bool, updatableSingle);
        QFETCH(int, typeIndex);
        QCOMPARE(isUpdatableArchiveExt(name, false), updatable);
        QCOMPARE(isUpdatableArchiveExt(name, true), updatableSingle);
        QCOMPARE(archTypeIndexOfExt(name), typeIndex);
    }

    void namelessStreams()
    {
        QCOMPARE(nameOfNamelessStream(QStringLiteral("/x/data.tar.xz")),
                 QStringLiteral("data.tar"));
        QCOMPARE(nameOfNamelessStream(QStringLiteral("/x/notes.bz2")), QStringLiteral("notes"));
        // Only the last extension is dropped. A name that is nothing but an extension is kept
        // whole.
        QCOMPARE(nameOfNamelessStream(QStringLiteral("/x/.xz")), QStringLiteral(".xz"));
    }
};

QTEST_GUILESS_MAIN(TestArchiveKinds)
#include "test_archive_kinds.moc"
