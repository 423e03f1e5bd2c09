/*
 * Exercises the last step of a general extraction: an engine writes into a staging folder made by
 * prepareStagingFolder, and finishGeneralExtraction merges it into the destination. The merge
 * follows an overwrite mode, a path mode and an optional inner folder, and the staging folder is
 * removed in every case. Trees are written and read with the fixture's writeTree and readTree,
 * while ScriptedResolver answers conflicts in the query mode. The call order used throughout is
 * prepareStagingFolder, write into staging.path, then finishGeneralExtraction or
 * discardStagingFolder.
 */
#include "common/tree_fixture.h"
#include "core/engine/extract/staging_merge.h"
#include "core/util/conflict_resolver.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bc;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::writeTree;

namespace {

// Answers conflicts from a script and records what was asked.
class ScriptedResolver : public ConflictResolver
{
public:
    // Records the existing target's file name, then hands out answers from the front of the list.
    // Once the list is empty it returns Cancel, so a resolver without answers cancels at the first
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

// Every entry below root without following links: a link shows as "-> target", a folder
// as "/", a file as its bytes.
QMap<QString, QString> shapeOf(const QString &root)
{
    QMap<QString, QString> shape;
    // Hidden and System keep dot names and special entries such as dangling links in the listing.
    // Without FollowSymlinks, a link to a folder is listed but not descended into, so the
    // sentinel's files never appear under the destination.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const QFileInfo info(path);
        // isSymLink must come first, because QFileInfo::isDir follows links and would report a
        // link to a folder as "/".
        if (info.isSymLink())
            shape.insert(rel, QStringLiteral("-> ") + QFile::symLinkTarget(path));
        else if (info.isDir())
            shape.insert(rel, QStringLiteral("/"));
        else {
            QFile file(path);
            shape.insert(rel, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                             : QStringLiteral("<unreadable>"));
        }
    }
    return shape;
}

bool makeLink(const QString &target, const QString &at)
{
    // POSIX symlink stores the target text as given, so a relative target resolves from the link's
    // own folder; it fails if something already exists at the path.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

using Shape = QMap<QString, QString>;

bool setModified(const QString &path, const QDateTime &time)
{
    // UTIME_OMIT leaves the access time untouched, and the second entry sets the modification time
    // to whole seconds; with flags 0 a link's target is changed, not the link itself.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(time.toSecsSinceEpoch()), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class TestExtractMerge : public QObject
{
    Q_OBJECT
private:
    // Extracts `extracted` (as if written by an engine) into a destination holding `before`.
    Tree extractInto(const Tree &before, const Tree &extracted, const FinishOptions &options,
                     bool *ok, QString *error = nullptr, bool stopped = false)
    {
        // The temporary folder is deleted when this helper returns, so the result is read before
        // then. "dest" does not exist until writeTree or the merge creates it.
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("dest"));
        // With an empty before tree, dest stays missing, which exercises creating the destination
        // and removing it again after a stop.
        if (!before.isEmpty())
            writeTree(dest, before);
        StagingFolder staging;
        // A refused staging folder leaves an empty tree and ok false, with nothing written.
        if (!prepareStagingFolder(dest, &staging)) {
            *ok = false;
            return {};
        }
        writeTree(staging.path, extracted);
        *ok = finishGeneralExtraction(staging, options, stopped, error);
        if (QFileInfo::exists(staging.path))
            *ok = false; // the staging folder must be gone in every case
        // "<gone>" marks a destination that no longer exists, so it cannot be confused with an
        // empty one.
        return QFileInfo::exists(dest) ? readTree(dest) : Tree{{QStringLiteral("<gone>"), {}}};
    }

private slots:
    // before and extracted collide on a.txt and sub/b.txt, while keep.txt, sub/own.txt and the new
    // c.txt and deep file show what each mode leaves alone.
    void mergeModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Tree>("before");
        QTest::addColumn<Tree>("extracted");
        QTest::addColumn<Tree>("after");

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
        // Rename gives the incoming file " (0)" before its extension and leaves the old file in
        // place, in subfolders as well.
        QTest::newRow("rename numbers from zero, in subfolders too")
            << int(OverwriteMode::Rename) << before << extracted
            << Tree{{"a.txt", "old a"},     {"a (0).txt", "new a"},     {"keep.txt", "mine"},
                    {"c.txt", "new c"},     {"sub/b.txt", "old b"},     {"sub/b (0).txt", "new b"},
                    {"sub/own.txt", "own"}, {"sub/deep/d.txt", "new d"}};
        // With "a (0).txt" taken, the incoming "a.txt" becomes "a (1).txt".
        QTest::newRow("rename takes the next free number")
            << int(OverwriteMode::Rename) << Tree{{"a.txt", "1"}, {"a (0).txt", "2"}}
            << Tree{{"a.txt", "3"}} << Tree{{"a.txt", "1"}, {"a (0).txt", "2"}, {"a (1).txt", "3"}};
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
        // The mode travels through the table as an int and is cast back here.
        options.overwrite = OverwriteMode(mode);
        bool ok = false;
        QString error;
        QCOMPARE(extractInto(before, extracted, options, &ok, &error), after);
        QVERIFY2(ok, qPrintable(error));
    }

    void entriesOfAnotherTypeInTheWayAreKept_data()
    {
        QTest::addColumn<Tree>("before");
        QTest::addColumn<Tree>("extracted");
        // Even in Overwrite mode, a folder where a file goes, or a file where a folder goes, must
        // stay as it was, and the run must fail with an error.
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
        QCOMPARE(extractInto(before, extracted, options, &ok, &error), before);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
    }

    // Answers are consumed in order: a.txt takes Overwrite and sub/b.txt takes Skip. "n" collides
    // with nothing and is not asked about, hence two questions.
    void queryAsksPerConflict()
    {
        ScriptedResolver resolver;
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

    // Only the resolver is set. With no answers it cancels, and the run fails with the destination
    // unchanged, z.txt included.
    void cancelledQueryLeavesTheDestinationAsItWas()
    {
        ScriptedResolver resolver; // no answers: cancel
        FinishOptions options;
        options.resolver = &resolver;
        bool ok = true;
        const Tree before{{"a.txt", "old a"}, {"z.txt", "z"}};
        const Tree after = extractInto(before, {{"a.txt", "new a"}}, options, &ok);
        QVERIFY(!ok);
        QCOMPARE(after, before);
    }

    // A stopped run brings nothing over yet reports success, and the user's hidden folder stays.
    void stoppedExtractionRemovesOnlyItsStagingFolder()
    {
        bool ok = false;
        const Tree before{{"a.txt", "old a"}, {".hidden/x", "x"}};
        QCOMPARE(extractInto(before, {{"a.txt", "new"}, {"b", "b"}}, {}, &ok, nullptr, true),
                 before);
        QVERIFY(ok);
        // A destination made for this extraction goes away again.
        QCOMPARE(extractInto({}, {{"a.txt", "new"}}, {}, &ok, nullptr, true),
                 (Tree{{"<gone>", {}}}));
        QVERIFY(ok);
    }

    // The destination's parents "new/deeper" do not exist yet. Preparing creates them along with a
    // staging folder whose name starts with a dot. Discarding removes everything it made and
    // leaves only "x/own".
    void missingParentsAreCreatedAndRemovedAgain()
    {
        QTemporaryDir dir;
        QVERIFY(writeTree(dir.path(), {{"x/own", "o"}}));
        StagingFolder staging;
        QVERIFY(prepareStagingFolder(dir.filePath("x/new/deeper/dest"), &staging));
        QVERIFY(QFileInfo(staging.path).isDir());
        QVERIFY(QFileInfo(staging.path).fileName().startsWith(u'.'));
        QVERIFY(writeTree(staging.path, {{"a", "a"}}));
        discardStagingFolder(staging);
        QCOMPARE(readTree(dir.path()), (Tree{{"x/own", "o"}}));
    }

    // Every file lands at the top level, and repeated names are numbered from 1 in the order met:
    // "x/a.txt" becomes "a (1).txt" and "x/y/a.txt" becomes "a (2).txt". Rename mode, by contrast,
    // starts at 0.
    void withoutPathFlattensWithNumbersFromOne()
    {
        FinishOptions options;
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

    // Entries below the inner folder move up to the destination's root. Backslashes and a trailing
    // separator are accepted, only the named levels are stripped, and an inner folder that does
    // not exist leaves the tree as it is.
    void innerFolderIsLifted_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<Tree>("extracted");
        QTest::addColumn<Tree>("after");
        QTest::newRow("one level")
            << "docs" << Tree{{"docs/a", "a"}, {"docs/s/b", "b"}} << Tree{{"a", "a"}, {"s/b", "b"}};
        QTest::newRow("two levels, backslashes")
            << "docs\\2024\\" << Tree{{"docs/2024/a", "a"}} << Tree{{"a", "a"}};
        QTest::newRow("an entry named like the first component")
            << "docs" << Tree{{"docs/docs/a", "a"}, {"docs/b", "b"}}
            << Tree{{"docs/a", "a"}, {"b", "b"}};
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
        // keep.txt was in the destination beforehand and survives under Skip, so it is added to
        // the expected tree.
        after.insert(QStringLiteral("keep"), "k");
        QCOMPARE(extractInto({{"keep", "k"}}, extracted, options, &ok), after);
        QVERIFY(ok);
    }

    // A relative inner folder that climbs out of the staging folder is refused with an error, and
    // nothing on disk moves.
    void innerFolderOutsideTheStagingFolderIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(writeTree(dir.path(), {{"outside/a", "a"}, {"stage/x", "x"}}));
        QString error;
        QVERIFY(!liftInnerFolder(dir.filePath("stage"), QStringLiteral("../outside"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readTree(dir.path()), (Tree{{"outside/a", "a"}, {"stage/x", "x"}}));
    }

    // The destination holds links to a sentinel folder exactly where the staging tree has a folder
    // or a file. The rows give the expected destination shape for each mode and, in the query
    // mode, for each answer.
    void linksInTheDestinationAreNeverWrittenThrough_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");  // the resolver's choice in the query mode
        QTest::addColumn<Shape>("after"); // "@" stands for the sentinel folder

        // Destination: links to the sentinel where the archive has a folder and a file.
        const Shape links{
            {"evil", "-> @"}, {"victim.txt", "-> @/keep.txt"}, {"sub", "/"}, {"sub/inner", "-> @"}};
        // The lambda starts from the links, adds plain.txt, then applies more: a null value would
        // remove a key, and any other value adds or replaces it.
        const auto with = [&links](const Shape &more) {
            Shape shape = links;
            shape.insert(QStringLiteral("plain.txt"), QStringLiteral("p"));
            for (auto it = more.begin(); it != more.end(); ++it) {
                if (it.value().isNull())
                    shape.remove(it.key());
                else
                    shape.insert(it.key(), it.value());
            }
            return shape;
        };
        // The link goes and a real folder takes its place; a file replaces a link itself.
        const Shape replaced = with({{"evil", "/"},
                                     {"evil/file", "x"},
                                     {"victim.txt", "new"},
                                     {"sub/inner", "/"},
                                     {"sub/inner/deep", "/"},
                                     {"sub/inner/deep/f", "y"}});
        const Shape kept = with({});
        const auto renamed = [&with](const QString &n) {
            return with({{"evil (" + n + ")", "/"},
                         {"evil (" + n + ")/file", "x"},
                         {"victim (" + n + ").txt", "new"},
                         {"sub/inner (" + n + ")", "/"},
                         {"sub/inner (" + n + ")/deep", "/"},
                         {"sub/inner (" + n + ")/deep/f", "y"}});
        };
        // -1 marks rows with no scripted answer. Otherwise the resolver gets three identical
        // answers, one for each of the conflicts at evil, victim.txt and sub/inner.
        const int none = -1;
        QTest::newRow("overwrite") << int(OverwriteMode::Overwrite) << none << replaced;
        QTest::newRow("skip") << int(OverwriteMode::Skip) << none << kept;
        QTest::newRow("rename") << int(OverwriteMode::Rename) << none << renamed("0");
        QTest::newRow("query, overwrite")
            << int(OverwriteMode::Query) << int(ConflictChoice::Overwrite) << replaced;
        QTest::newRow("query, skip")
            << int(OverwriteMode::Query) << int(ConflictChoice::Skip) << kept;
        QTest::newRow("query, rename")
            << int(OverwriteMode::Query) << int(ConflictChoice::Rename) << renamed("2");
    }

    void linksInTheDestinationAreNeverWrittenThrough()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(Shape, after);
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("dest"));
        const QString sentinel = dir.filePath(QStringLiteral("sentinel"));
        const Tree sentinelTree{{"keep.txt", "keep"}};
        QVERIFY(writeTree(sentinel, sentinelTree));
        QVERIFY(QDir().mkpath(dest + QStringLiteral("/sub")));
        QVERIFY(makeLink(sentinel, dest + QStringLiteral("/evil")));
        QVERIFY(
            makeLink(sentinel + QStringLiteral("/keep.txt"), dest + QStringLiteral("/victim.txt")));
        QVERIFY(makeLink(sentinel, dest + QStringLiteral("/sub/inner")));
        StagingFolder staging;
        QVERIFY(prepareStagingFolder(dest, &staging));
        QVERIFY(writeTree(staging.path, {{"evil/file", "x"},
                                         {"victim.txt", "new"},
                                         {"sub/inner/deep/f", "y"},
                                         {"plain.txt", "p"}}));
        ScriptedResolver resolver;
        for (int i = 0; answer >= 0 && i < 3; ++i)
            resolver.answers << ConflictAnswer{ConflictChoice(answer), false};
        FinishOptions options;
        options.overwrite = OverwriteMode(mode);
        options.resolver = &resolver;
        QString error;
        // The merge must succeed in every mode; refusing the conflicts is not treated as a failure
        // here.
        QVERIFY2(finishGeneralExtraction(staging, options, false, &error), qPrintable(error));

        // The sentinel's unchanged content proves nothing was written through a link.
        QCOMPARE(readTree(sentinel), sentinelTree);
        for (auto it = after.begin(); it != after.end(); ++it)
            it.value().replace(QLatin1Char('@'), sentinel);
        QCOMPARE(shapeOf(dest), after);
        // Only the query rows consult the resolver; the other modes ignore it even though it is
        // set.
        QCOMPARE(resolver.asked.size(), answer >= 0 ? 3 : 0);
    }

    // An archive's link is recreated in the destination only when its target, resolved through
    // what already exists there, stays inside. For example, "up" to "d/.." goes through d, which
    // points to ".", and lands above dest, so it is refused. In the chain, "a/d" to ".." reaches
    // dest itself and is made, but "a/e" to "d/.." climbs one level higher and is refused.
    void linksFromTheArchiveAreCheckedInTheDestination_data()
    {
        QTest::addColumn<Shape>("destinationLinks"); // already there: name -> target
        QTest::addColumn<Shape>("extractedLinks");   // in the staging folder
        QTest::addColumn<QStringList>("made");       // the extracted links that are made

        QTest::newRow("a link to its folder from an earlier archive, then up")
            << Shape{{"d", "."}} << Shape{{"up", "d/.."}} << QStringList{};
        QTest::newRow("up through a link of the user's to elsewhere")
            << Shape{{"b", "@"}} << Shape{{"a/l", "../b/keep.txt"}} << QStringList{};
        QTest::newRow("flattened up out of the destination")
            << Shape{} << Shape{{"l", "../sentinel"}} << QStringList{};
        QTest::newRow("a chain inside the same archive")
            << Shape{} << Shape{{"a/d", ".."}, {"a/e", "d/.."}} << QStringList{"a/d"};
        QTest::newRow("links that stay inside")
            << Shape{{"d", "."}} << Shape{{"a/l", "../d/a/x"}, {"m", "d"}}
            << QStringList{"a/l", "m"};
    }

    void linksFromTheArchiveAreCheckedInTheDestination()
    {
        QFETCH(Shape, destinationLinks);
        QFETCH(Shape, extractedLinks);
        QFETCH(QStringList, made);
        // The same expectations must hold for each of the int values 0 to 3 cast to OverwriteMode,
        // each with a fresh folder.
        for (int mode = 0; mode < 4; ++mode) {
            QTemporaryDir dir;
            const QString dest = dir.filePath(QStringLiteral("dest"));
            const QString sentinel = dir.filePath(QStringLiteral("sentinel"));
            QVERIFY(writeTree(sentinel, {{"keep.txt", "keep"}}));
            QVERIFY(QDir().mkpath(dest));
            for (auto it = destinationLinks.begin(); it != destinationLinks.end(); ++it)
                QVERIFY(
                    makeLink(QString(it.value()).replace(u'@', sentinel), dest + u'/' + it.key()));
            StagingFolder staging;
            QVERIFY(prepareStagingFolder(dest, &staging));
            // a/x gives the link cases a real folder "a" and a file whose arrival is checked even
            // when a link is refused.
            QVERIFY(writeTree(staging.path, {{"a/x", "x"}}));
            for (auto it = extractedLinks.begin(); it != extractedLinks.end(); ++it)
                QVERIFY(makeLink(it.value(), staging.path + u'/' + it.key()));
            FinishOptions options;
            options.overwrite = OverwriteMode(mode);
            QString error;
            const bool ok = finishGeneralExtraction(staging, options, false, &error);
            // A refused link is reported; the files arrive all the same.
            QCOMPARE(ok, made.size() == extractedLinks.size());
            // The error text is set exactly when the run fails.
            QCOMPARE(error.isEmpty(), ok);
            QCOMPARE(readTree(dest).value(QStringLiteral("a/x")), QByteArray("x"));
            for (auto it = extractedLinks.begin(); it != extractedLinks.end(); ++it) {
                const QFileInfo link(dest + u'/' + it.key());
                QVERIFY2(link.isSymLink() == made.contains(it.key()), qPrintable(it.key()));
            }
            QCOMPARE(readTree(sentinel), (Tree{{"keep.txt", "keep"}}));
        }
    }

    void folderTimesAndModesSurviveTheMerge()
    {
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("dest"));
        StagingFolder staging;
        QVERIFY(prepareStagingFolder(dest, &staging));
        QVERIFY(writeTree(staging.path, {{"new/f.txt", "f"}, {"new/deep/g", "g"}}));
        // The link is made before the times are set, because adding an entry to "new" would change
        // that folder's modification time.
        QVERIFY(makeLink(QStringLiteral("f.txt"), staging.path + QStringLiteral("/new/l")));
        const QDateTime old = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        // Files go first and folders after, deepest first, so that no later step disturbs a time
        // already set.
        for (const char *path : {"new/f.txt", "new/deep/g", "new/deep", "new"})
            QVERIFY(setModified(staging.path + u'/' + QLatin1String(path), old));
        QVERIFY(QFile::setPermissions(staging.path + QStringLiteral("/new/f.txt"),
                                      QFile::ReadOwner | QFile::WriteOwner));
        QString error;
        FinishOptions options;
        options.overwrite = OverwriteMode::Skip;
        QVERIFY2(finishGeneralExtraction(staging, options, false, &error), qPrintable(error));
        for (const char *path : {"new/f.txt", "new/deep", "new"})
            QCOMPARE(QFileInfo(dest + u'/' + QLatin1String(path)).lastModified().toUTC(), old);
        struct stat st
        {};
        // stat reads the raw mode bits; masking with 07777 keeps the setuid, setgid and sticky
        // bits, so any extra bit would fail the 0600 check.
        QCOMPARE(::stat(QFile::encodeName(dest + QStringLiteral("/new/f.txt")).constData(), &st),
                 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QVERIFY(QFileInfo(dest + QStringLiteral("/new/l")).isSymLink());
    }

    // An existing file at the destination's path makes preparation fail, and the file stays
    // untouched.
    void aFileInTheWayOfTheDestinationIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(writeTree(dir.path(), {{"dest", "a file"}}));
        StagingFolder staging;
        QVERIFY(!prepareStagingFolder(dir.filePath("dest"), &staging));
        QCOMPARE(readTree(dir.path()), (Tree{{"dest", "a file"}}));
    }
};

// Expands to a main that runs the tests under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestExtractMerge)
#include "test_extract_merge.moc"
