// The one table that picks the engine for every operation and archive type.
#include "core/engine/engine_table.h"

#include <QTest>

using namespace bc::engine;

// Lets an optional Backend sit in a data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(std::optional<bc::engine::Backend>)

namespace {

// Single letters keep each row of the table on one line.
constexpr auto C = Backend::Console;
constexpr auto L = Backend::Library;
// An empty optional: the table names no backend for that operation, as for Comment on every type
// except arc.
constexpr std::optional<Backend> None;

struct Row
{
    // The rows show that the extension's case does not matter ("A.ARC", "a.GZ") and only the last
    // path part counts ("folder.arc/a.zip"). A name with nothing before the dot is not read as
    // that type ("arc" goes to the library, "tar.xz" matches "a.xz").
    const char *name;
    // List, Test, Extract, Add, Delete, Rename, Comment
    std::optional<Backend> expected[7];
};

// Every archive type the program lists, opens or writes, in both cases of extension.
const Row kRows[] = {
    {"a.arc", {C, C, C, C, C, C, C}},          {"A.ARC", {C, C, C, C, C, C, C}},
    {"a.7z", {L, L, L, L, L, L, None}},        {"a.zip", {L, L, L, L, L, L, None}},
    {"a.rar", {L, L, L, C, L, L, None}},       {"a.tar", {L, L, L, L, L, L, None}},
    {"a.wim", {L, L, L, L, L, L, None}},       {"a.gz", {C, L, L, L, L, L, None}},
    {"a.GZ", {C, L, L, L, L, L, None}},        {"a.bz2", {L, C, L, L, L, L, None}},
    {"a.xz", {L, C, C, L, L, L, None}},        {"a.tgz", {L, L, L, L, L, L, None}},
    {"a.tar.gz", {L, L, L, L, L, L, None}},    {"a.iso", {L, L, L, L, L, L, None}},
    {"a.TAR.GZ", {L, L, L, L, L, L, None}},    {"a.tar.bz2", {L, L, L, L, L, L, None}},
    {"a.tbz2", {L, L, L, L, L, L, None}},      {"a.tar.xz", {L, L, L, L, L, L, None}},
    {"a.txz", {L, L, L, L, L, L, None}},       {"a.tar.zst", {L, L, L, L, L, L, None}},
    {"a.tar.gz.gz", {C, L, L, L, L, L, None}}, {"tar.xz", {L, C, C, L, L, L, None}},
    {"a.cab", {L, L, L, L, L, L, None}},       {"a.arc.zip", {L, L, L, L, L, L, None}},
    {"arc", {L, L, L, L, L, L, None}},         {"folder.arc/a.zip", {L, L, L, L, L, L, None}},
};

// The expected columns follow this order; the test passes only an int index into it.
const ArchiveOperation kOperations[] = {ArchiveOperation::List,    ArchiveOperation::Test,
                                        ArchiveOperation::Extract, ArchiveOperation::Add,
                                        ArchiveOperation::Delete,  ArchiveOperation::Rename,
                                        ArchiveOperation::Comment};
const char *const kOperationNames[] = {"list",   "test",   "extract", "add",
                                       "delete", "rename", "comment"};

} // namespace

class TestEngineTable : public QObject
{
    Q_OBJECT
private slots:
    void backendForEveryOperationAndType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("operation");
        QTest::addColumn<std::optional<Backend>>("expected");
        // 26 types by 7 operations give 182 rows, tagged like "list a.7z".
        for (const Row &row : kRows)
            for (int op = 0; op < 7; ++op)
                QTest::addRow("%s %s", kOperationNames[op], row.name)
                    << QString::fromLatin1(row.name) << op << row.expected[op];
    }
    void backendForEveryOperationAndType()
    {
        QFETCH(QString, name);
        QFETCH(int, operation);
        QFETCH(std::optional<Backend>, expected);
        QCOMPARE(backendFor(kOperations[operation], name), expected);
    }

    void singleStreamTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("nameless");
        // Only gz and bz2 extract whole here; xz and the compressed tars do not, though all five
        // have a nameless stream.
        QTest::newRow("gz") << "a.gz" << true << true;
        QTest::newRow("bz2 upper") << "A.BZ2" << true << true;
        QTest::newRow("xz") << "a.xz" << false << true;
        // A compressed tar is a tree: a selection in it is extracted as selected.
        QTest::newRow("tar.gz") << "a.tar.gz" << false << true;
        QTest::newRow("tar.bz2") << "a.tar.bz2" << false << true;
        // tgz has no nameless stream while tar.gz does, so the two spellings of one format differ
        // here.
        QTest::newRow("tgz") << "a.tgz" << false << false;
        QTest::newRow("zip") << "a.zip" << false << false;
        QTest::newRow("arc") << "a.arc" << false << false;
        // A bare "gz" with no dot is neither.
        QTest::newRow("no extension") << "gz" << false << false;
    }
    void singleStreamTypes()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        QFETCH(bool, nameless);
        QCOMPARE(extractedWhole(name), whole);
        QCOMPARE(hasNamelessStream(name), nameless);
    }

    void compressedTarNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("compressedTar");
        // Two-part and one-part spellings count in any case, including .tar.Z and .taz and a tar
        // inside a folder named like a zip.
        for (const char *name :
             {"a.tar.gz", "A.TGZ", "a.tar.bz2", "a.tbz2", "a.tbz", "a.tar.xz", "a.txz", "a.tar.zst",
              "a.tzst", "a.tar.Z", "a.taz", "folder.zip/a.tar.gz"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // A trailing part after the tar extension, a second .gz, a missing stem, or a near miss
        // like .star.gzip all fail.
        for (const char *name : {"a.gz", "a.tar", "a.xz", "a.tar.gz.part", "a.tar.gz.gz", "tar.gz",
                                 "a.deb", "a.tar.7z", "a.star.gzip"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void compressedTarNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, compressedTar);
        QCOMPARE(isCompressedTar(name), compressedTar);
    }
};

QTEST_GUILESS_MAIN(TestEngineTable)
#include "test_engine_table.moc"
