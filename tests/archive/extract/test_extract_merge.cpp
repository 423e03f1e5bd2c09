/*
 * Exercises the staging flow that finishes an extraction. PrepareStagingFolder makes a folder
 * whose name starts with a dot, an engine's output is written into it, and FinishGeneralExtraction
 * merges it into the destination under FinishOptions and removes it. Trees are maps from
 * slash-separated relative paths to contents, written and read with the tree_fixture helpers, so
 * each test compares the whole destination before and after. The cases cover overwrite modes,
 * entries of another type in the way, answers from a ConflictResolver, stopped runs, flattening,
 * lifting an inner folder and refused destinations.
 */
#include "app/util/conflict_resolver.h"
#include "archive/extract/staging_merge.h"
#include "tree_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::writeTree;

namespace {

// Answers conflicts from a script and records what was asked.
class ScriptedResolver : public ConflictResolver
{
public:
    // Records the name of the existing entry, then returns the next scripted answer; once the
    // script is empty it answers Cancel, so a resolver with no answers cancels at its first
    // conflict.
    ConflictAnswer askConflict(const QString &, const QString &existingTarget) override
    {
        asked << QFileInfo(existingTarget).fileName();
        if (answers.isEmpty())
            return {ConflictChoice::Cancel, false};
        return answers.takeFirst();
    }
    QList<ConflictAnswer> answers;
    QStringList asked;
};

} // namespace

class TestExtractMerge : public QObject
{
    Q_OBJECT
private:
    // Extracts `extracted` (as if written by an engine) into a destination holding `before`.
    Tree extractInto(const Tree &before, const Tree &extracted, const FinishOptions &options,
                     bool *ok, QString *error = nullptr, bool stopped = false)
    {
        // The temporary directory is removed when this helper returns, so every call starts from
        // an empty tree.
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("dest"));
        // With an empty before, dest does not exist yet and the staging flow has to create it.
        if (!before.isEmpty())
            writeTree(dest, before);
        StagingFolder staging;
        // A refused preparation reports failure with an empty tree, and nothing is extracted.
        if (!PrepareStagingFolder(dest, &staging)) {
            *ok = false;
            return {};
        }
        writeTree(staging.path, extracted);
        *ok = FinishGeneralExtraction(staging, options, stopped, error);
        // This check runs whatever FinishGeneralExtraction returned, so a leftover staging folder
        // fails even a merge that reported success.
        if (QFileInfo::exists(staging.path))
            *ok = false; // the staging folder must be gone in every case
        // A destination that no longer exists yields the single entry <gone>, which no real tree
        // in these tests contains.
        return QFileInfo::exists(dest) ? readTree(dest) : Tree{{QStringLiteral("<gone>"), {}}};
    }

private slots:
    void mergeModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Tree>("before");
        QTest::addColumn<Tree>("extracted");
        QTest::addColumn<Tree>("after");

        // extracted clashes with before on a.txt and sub/b.txt, adds c.txt and a new nested
        // folder, and leaves keep.txt and sub/own.txt alone, so each mode must also keep entries
        // it did not write.
        const Tree before{{"a.txt", "old a"},
                          {"keep.txt", "mine"},
                          {"sub/b.txt", "old b"},
                          {"sub/own.txt", "own"}};
        const Tree extracted{{"a.txt", "new a"},
                             {"c.txt", "new c"},
                             {"sub/b.txt", "new b"},
                             {"sub/deep/d.txt", "new d"}};
        QTest::newRow("overwrite replaces only conflicting files")
            << int(OverwriteMode::Overwrite) << before << extracted
            << Tree{{"a.txt", "new a"},     {"keep.txt", "mine"},   {"c.txt", "new c"},
                    {"sub/b.txt", "new b"}, {"sub/own.txt", "own"}, {"sub/deep/d.txt", "new d"}};
        QTest::newRow("skip keeps the old bytes")
            << int(OverwriteMode::Skip) << before << extracted
            << Tree{{"a.txt", "old a"},     {"keep.txt", "mine"},   {"c.txt", "new c"},
                    {"sub/b.txt", "old b"}, {"sub/own.txt", "own"}, {"sub/deep/d.txt", "new d"}};
        // Rename keeps the existing file and gives the incoming one a " (n)" suffix before the
        // extension, starting at 0: the new a.txt becomes a (0).txt.
        QTest::newRow("rename numbers from zero, in subfolders too")
            << int(OverwriteMode::Rename) << before << extracted
            << Tree{{"a.txt", "old a"},     {"a (0).txt", "new a"},     {"keep.txt", "mine"},
                    {"c.txt", "new c"},     {"sub/b.txt", "old b"},     {"sub/b (0).txt", "new b"},
                    {"sub/own.txt", "own"}, {"sub/deep/d.txt", "new d"}};
        // a (0).txt is already taken, so the incoming a.txt moves on to a (1).txt and neither
        // older file changes.
        QTest::newRow("rename takes the next free number")
            << int(OverwriteMode::Rename) << Tree{{"a.txt", "1"}, {"a (0).txt", "2"}}
            << Tree{{"a.txt", "3"}} << Tree{{"a.txt", "1"}, {"a (0).txt", "2"}, {"a (1).txt", "3"}};
        // With no destination at all, the result is exactly the extracted tree.
        QTest::newRow("into a new folder")
            << int(OverwriteMode::Skip) << Tree{} << extracted << extracted;
    }

    void mergeModes()
    {
        QFETCH(int, mode);
        QFETCH(Tree, before);
        QFETCH(Tree, extracted);
        QFETCH(Tree, after);
        FinishOptions options;
        // Modes are kept as int in the data table and cast back here.
        options.overwrite = OverwriteMode(mode);
        bool ok = false;
        QString error;
        QCOMPARE(extractInto(before, extracted, options, &ok, &error), after);
        // The merge's error text becomes the failure message.
        QVERIFY2(ok, qPrintable(error));
    }

    void entriesOfAnotherTypeInTheWayAreKept_data()
    {
        QTest::addColumn<Tree>("before");
        QTest::addColumn<Tree>("extracted");
        // Even under Overwrite, an existing entry of the other kind, a folder where a file goes or
        // a file where a folder goes, must survive.
        QTest::newRow("a folder where a file goes")
            << Tree{{"a.txt/inner", "i"}} << Tree{{"a.txt", "new"}};
        QTest::newRow("a file where a folder goes")
            << Tree{{"sub", "a file"}} << Tree{{"sub/x", "x"}};
    }

    void entriesOfAnotherTypeInTheWayAreKept()
    {
        QFETCH(Tree, before);
        QFETCH(Tree, extracted);
        FinishOptions options;
        options.overwrite = OverwriteMode::Overwrite;
        bool ok = true;
        QString error;
        // The destination must still equal before, and the merge must report failure with a
        // message.
        QCOMPARE(extractInto(before, extracted, options, &ok, &error), before);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
    }

    void queryAsksPerConflict()
    {
        ScriptedResolver resolver;
        // The two conflicts get these answers in order: a.txt is overwritten and sub/b.txt is
        // skipped. n has no conflict and is copied without a question, so exactly two questions
        // are asked.
        resolver.answers = {{ConflictChoice::Overwrite, false}, {ConflictChoice::Skip, false}};
        FinishOptions options;
        options.overwrite = OverwriteMode::Query;
        options.resolver = &resolver;
        bool ok = false;
        const Tree after =
            extractInto({{"a.txt", "old a"}, {"sub/b.txt", "old b"}},
                        {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"n", "n"}}, options, &ok);
        QVERIFY(ok);
        QCOMPARE(resolver.asked.size(), 2);
        QCOMPARE(after, (Tree{{"a.txt", "new a"}, {"sub/b.txt", "old b"}, {"n", "n"}}));
    }

    void cancelledQueryLeavesTheDestinationAsItWas()
    {
        ScriptedResolver resolver; // no answers: cancel
        FinishOptions options;
        options.resolver = &resolver;
        bool ok = true;
        const Tree before{{"a.txt", "old a"}, {"z.txt", "z"}};
        // The Cancel answer makes the merge fail, and both a.txt and z.txt stay as they were.
        const Tree after = extractInto(before, {{"a.txt", "new a"}}, options, &ok);
        QVERIFY(!ok);
        QCOMPARE(after, before);
    }

    void stoppedExtractionRemovesOnlyItsStagingFolder()
    {
        bool ok = false;
        const Tree before{{"a.txt", "old a"}, {".hidden/x", "x"}};
        // With stopped set, FinishGeneralExtraction still reports success but merges nothing, and
        // it leaves the existing destination, hidden folder included, untouched.
        QCOMPARE(extractInto(before, {{"a.txt", "new"}, {"b", "b"}}, {}, &ok, nullptr, true),
                 before);
        QVERIFY(ok);
        // A destination made for this extraction goes away again.
        QCOMPARE(extractInto({}, {{"a.txt", "new"}}, {}, &ok, nullptr, true),
                 (Tree{{"<gone>", {}}}));
        QVERIFY(ok);
    }

    void missingParentsAreCreatedAndRemovedAgain()
    {
        QTemporaryDir dir;
        QVERIFY(writeTree(dir.path(), {{"x/own", "o"}}));
        StagingFolder staging;
        // The parents x/new/deeper do not exist yet. Preparing creates them, and
        // DiscardStagingFolder removes them again while keeping the existing x/own.
        QVERIFY(PrepareStagingFolder(dir.filePath("x/new/deeper/dest"), &staging));
        QVERIFY(QFileInfo(staging.path).isDir());
        QVERIFY(QFileInfo(staging.path).fileName().startsWith(u'.'));
        QVERIFY(writeTree(staging.path, {{"a", "a"}}));
        DiscardStagingFolder(staging);
        QCOMPARE(readTree(dir.path()), (Tree{{"x/own", "o"}}));
    }

    void withoutPathFlattensWithNumbersFromOne()
    {
        FinishOptions options;
        // WithoutPath drops folders. The top-level a.txt keeps its name, later same-named files
        // get numbers from 1 (x/a.txt gives a (1).txt, x/y/a.txt gives a (2).txt), and the unique
        // b is just moved up.
        options.pathMode = PathMode::WithoutPath;
        options.overwrite = OverwriteMode::Skip;
        bool ok = false;
        const Tree after =
            extractInto({{"old.txt", "o"}},
                        {{"a.txt", "top"}, {"x/a.txt", "x"}, {"x/y/a.txt", "xy"}, {"x/y/b", "b"}},
                        options, &ok);
        QVERIFY(ok);
        QCOMPARE(after, (Tree{{"old.txt", "o"},
                              {"a.txt", "top"},
                              {"a (1).txt", "x"},
                              {"a (2).txt", "xy"},
                              {"b", "b"}}));
    }

    void innerFolderIsLifted_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<Tree>("extracted");
        QTest::addColumn<Tree>("after");
        // innerFolder names a folder in the extracted tree whose contents become the destination's
        // top level.
        QTest::newRow("one level")
            << "docs" << Tree{{"docs/a", "a"}, {"docs/s/b", "b"}} << Tree{{"a", "a"}, {"s/b", "b"}};
        // Backslashes and a trailing separator are accepted, and a two-level path lifts everything
        // below docs/2024.
        QTest::newRow("two levels, backslashes")
            << "docs\\2024\\" << Tree{{"docs/2024/a", "a"}} << Tree{{"a", "a"}};
        // Only the named folder is stripped: docs/docs/a becomes docs/a and docs/b becomes b.
        QTest::newRow("an entry named like the first component")
            << "docs" << Tree{{"docs/docs/a", "a"}, {"docs/b", "b"}}
            << Tree{{"docs/a", "a"}, {"b", "b"}};
        // An inner folder that does not exist leaves the extracted tree unchanged, and the merge
        // still succeeds.
        QTest::newRow("nothing below it") << "other" << Tree{{"a", "a"}} << Tree{{"a", "a"}};
    }

    void innerFolderIsLifted()
    {
        QFETCH(QString, inner);
        QFETCH(Tree, extracted);
        QFETCH(Tree, after);
        FinishOptions options;
        options.overwrite = OverwriteMode::Skip;
        options.innerFolder = inner;
        bool ok = false;
        // Each row also expects the pre-existing keep file, which lifting must not touch.
        after.insert(QStringLiteral("keep"), "k");
        QCOMPARE(extractInto({{"keep", "k"}}, extracted, options, &ok), after);
        QVERIFY(ok);
    }

    void innerFolderOutsideTheStagingFolderIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(writeTree(dir.path(), {{"outside/a", "a"}, {"stage/x", "x"}}));
        QString error;
        // A relative path that climbs out of the staging folder with .. fails with an error, and
        // both trees stay as they were.
        QVERIFY(!LiftInnerFolder(dir.filePath("stage"), QStringLiteral("../outside"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readTree(dir.path()), (Tree{{"outside/a", "a"}, {"stage/x", "x"}}));
    }

    void aFileInTheWayOfTheDestinationIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(writeTree(dir.path(), {{"dest", "a file"}}));
        StagingFolder staging;
        // A plain file at the destination path makes preparation fail without touching that file.
        QVERIFY(!PrepareStagingFolder(dir.filePath("dest"), &staging));
        QCOMPARE(readTree(dir.path()), (Tree{{"dest", "a file"}}));
    }
};

QTEST_GUILESS_MAIN(TestExtractMerge)
#include "test_extract_merge.moc"
