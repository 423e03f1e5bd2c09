/*
 * Tests the add dialog's archive-type and naming rules without a window. A selection of names,
 * with a trailing '/' for folders, picks a short or full list of archive types, and index helpers
 * translate between the two lists. AddOptionSwitch turns compression and encryption options on or
 * off per type while remembering what it turned off. Other helpers propose or rename the archive
 * path when the selection, type or chosen file changes. Type indexes follow the full list order
 * 7z, zip, rar, arc, bzip2, gzip, tar, wim, xz, and the last test plans a .zip work name beside a
 * requested .rar on real files.
 */
#include "core/engine/add/add_archive_names.h"
#include "core/engine/add/add_type_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;

namespace {

// A selection from "name" (file) and "name/" (folder) entries.
OwningList<ViewRow> selection(const QStringList &names)
{
    OwningList<ViewRow> list;
    for (const QString &name : names) {
        auto entry = std::make_unique<ViewRow>();
        // The slash only marks the kind; chopped(1) keeps it out of the name that the naming rules
        // later see.
        entry->isFolder = name.endsWith(u'/');
        entry->name = entry->isFolder ? name.chopped(1) : name;
        list.push_back(std::move(entry));
    }
    return list;
}

// Writes the bytes to the path; true only when the file opened and every byte was written.
bool touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestAddLogic : public QObject
{
    Q_OBJECT
private slots:
    void listTypeBySelection_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("types");
        // Only a single file may go into bzip2, gzip or xz, which are missing from the short list;
        // two entries or any folder give the short list.
        const QStringList full{"7z", "zip", "rar", "arc", "bzip2", "gzip", "tar", "wim", "xz"};
        const QStringList shortList{"7z", "zip", "rar", "arc", "tar", "wim"};
        QTest::newRow("one file") << QStringList{"a.txt"} << full;
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << shortList;
        QTest::newRow("one folder") << QStringList{"docs/"} << shortList;
        QTest::newRow("file and folder") << QStringList{"a.txt", "docs/"} << shortList;
    }
    void listTypeBySelection()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, types);
        QCOMPARE(archTypeTexts(archiveTypeListFor(selection(names))), types);
    }

    void shortIndexesMapToTheFullList()
    {
        const QStringList full = archTypeTexts(ArchiveTypeList::Full);
        const QStringList shortList = archTypeTexts(ArchiveTypeList::Short);
        // Every short index must round-trip: it maps to the full index with the same text and back
        // again.
        for (int i = 0; i < shortList.size(); ++i) {
            const int f = fullTypeIndex(ArchiveTypeList::Short, i);
            QCOMPARE(full.at(f), shortList.at(i));
            QCOMPARE(shownTypeIndex(ArchiveTypeList::Short, f), i);
        }
        // The single-stream types have no place in the short list and map to -1.
        for (const char *single : {"bzip2", "gzip", "xz"})
            QCOMPARE(shownTypeIndex(ArchiveTypeList::Short, int(full.indexOf(single))), -1);
        // -1, meaning nothing chosen, stays -1; on the full list an index maps to itself.
        QCOMPARE(fullTypeIndex(ArchiveTypeList::Short, -1), -1);
        QCOMPARE(fullTypeIndex(ArchiveTypeList::Full, 5), 5);
    }

    void optionStatesByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("compression");
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("encryption");
        // Compression is on for 7z, zip, rar, arc, bzip2 and gzip; name encryption only for 7z,
        // zip and arc; encryption for 7z, rar and arc.
        QTest::newRow("7z") << "7z" << true << true << true;
        QTest::newRow("zip") << "zip" << true << true << false;
        QTest::newRow("rar") << "rar" << true << false << true;
        QTest::newRow("arc") << "arc" << true << true << true;
        QTest::newRow("bzip2") << "bzip2" << true << false << false;
        QTest::newRow("gzip") << "gzip" << true << false << false;
        QTest::newRow("tar") << "tar" << false << false << false;
        QTest::newRow("wim") << "wim" << false << false << false;
        QTest::newRow("xz") << "xz" << false << false << false;
    }
    void optionStatesByType()
    {
        QFETCH(QString, type);
        QFETCH(bool, compression);
        QFETCH(bool, names);
        QFETCH(bool, encryption);
        AddOptionValues values;
        // Name encryption starts true, so the check below shows it kept where names stay on and
        // cleared where they go off.
        values.encryptNames = true;
        AddOptionSwitch options;
        // apply takes an index into the full type list, looked up here from the type text.
        options.apply(values, int(archTypeTexts(ArchiveTypeList::Full).indexOf(type)));
        QCOMPARE(values.compressionOn, compression);
        QCOMPARE(values.encryptNamesOn, names);
        QCOMPARE(values.encryptionOn, encryption);
        // An option turned off holds no value; one left on keeps it.
        QCOMPARE(values.compression, compression ? AddOptionValues::kCompressionBest : -1);
        QCOMPARE(values.encryption, encryption ? AddOptionValues::kEncryptionStandard : -1);
        QCOMPARE(values.encryptNames, names);
    }

    void tarTurnsEverythingOffAndBackRestoresTheValues()
    {
        AddOptionSwitch options;
        AddOptionValues values;
        values.compression = 1;
        values.encryption = 0;
        values.encryptNames = true;
        // Tar turns all three off; the values become -1 and false, and compression 1, encryption 0
        // and names true are remembered.
        options.apply(values, 6); // tar
        // The six values pair each option's value with its on flag: compression, encryption, then
        // name encryption.
        QCOMPARE(values, (AddOptionValues{-1, false, -1, false, false, false}));
        options.apply(values, 7); // wim: still off, the remembered values stay
        options.apply(values, 0); // 7z
        // Back on 7z, all three return with the values remembered at tar.
        QCOMPARE(values, (AddOptionValues{1, true, 0, true, true, true}));

        // Through zip (encryption off, the rest on) and rar (names off): each option
        // comes back with the value it had when it was turned off.
        options.apply(values, 1);
        QCOMPARE(values.encryption, -1);
        // Compression stays on through zip, so a change made now is what later types keep.
        values.compression = 5;
        options.apply(values, 2);
        // Rar restores the encryption 0 saved when zip turned it off, and turns names off.
        QCOMPARE(values, (AddOptionValues{5, true, 0, true, false, false}));
        options.apply(values, 3);
        // Arc brings names back as true; compression keeps 5.
        QCOMPARE(values, (AddOptionValues{5, true, 0, true, true, true}));
    }

    void proposedNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // One file has its extension replaced by the type text, so report.txt becomes report.7z.
        QTest::newRow("one file") << QStringList{"report.txt"} << ""
                                  << "7z"
                                  << "report.7z";
        // Blanks around the type text are dropped.
        QTest::newRow("one file, type with blanks") << QStringList{"report.txt"} << ""
                                                    << " zip "
                                                    << "report.zip";
        // A name without a dot just gains the extension.
        QTest::newRow("file without extension") << QStringList{"README"} << ""
                                                << "arc"
                                                << "README.arc";
        // A leading dot does not start an extension, so .profile keeps its whole name.
        QTest::newRow("hidden file") << QStringList{".profile"} << ""
                                     << "7z"
                                     << ".profile.7z";
        // A single-stream type keeps the file's own extension and appends the type.
        QTest::newRow("one file, single stream") << QStringList{"report.txt"} << ""
                                                 << "gzip"
                                                 << "report.txt.gzip";
        // A folder's dot is kept: my.docs becomes my.docs.7z.
        QTest::newRow("one folder") << QStringList{"my.docs/"} << ""
                                    << "7z"
                                    << "my.docs.7z";
        // Several entries are named after the last folder of the base path /home/u/work/, giving
        // work.zip.
        QTest::newRow("several") << QStringList{"a.txt", "b/"} << ""
                                 << "zip"
                                 << "work.zip";
        // Several entries with a single-stream type fall back to arc and the first entry's name,
        // a.txt giving a.arc.
        QTest::newRow("several, single stream") << QStringList{"a.txt", "b.txt"} << ""
                                                << "xz"
                                                << "a.arc";
        // A prefix replaces the base folder and is joined to the name with one slash, added when
        // missing and not doubled when present.
        QTest::newRow("prefix") << QStringList{"a.txt"} << "/data/out"
                                << "7z"
                                << "/data/out/a.7z";
        QTest::newRow("prefix with separator") << QStringList{"a.txt", "b"} << "/data/out/"
                                               << "tar"
                                               << "/data/out/work.tar";
    }
    void proposedNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, prefix);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(proposedArchiveName(selection(names), "/home/u/work/", prefix, type), expected);
    }

    void typeChangeRenames_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("expected");
        // Switching to a single-stream type rebuilds the name from the source name file.txt plus
        // the type, keeping the folder part.
        QTest::newRow("to single stream") << "file.7z"
                                          << "7z"
                                          << "gzip"
                                          << "file.txt.gzip";
        QTest::newRow("keeps the folder") << "/out/dir/file.7z"
                                          << "7z"
                                          << "xz"
                                          << "/out/dir/file.txt.xz";
        // Between single-stream types only the last extension changes.
        QTest::newRow("between single streams") << "file.txt.gzip"
                                                << "gzip"
                                                << "bzip2"
                                                << "file.txt.bzip2";
        // Leaving a single-stream type drops both extensions from the file part only; the dot in
        // the folder a.b is left alone.
        QTest::newRow("leaving single stream") << "file.txt.gzip"
                                               << "gzip"
                                               << "7z"
                                               << "file.7z";
        QTest::newRow("leaving, folder with dot") << "/a.b/file.txt.xz"
                                                  << "xz"
                                                  << "zip"
                                                  << "/a.b/file.zip";
        // Between archive types the extension is swapped; with none yet it is appended.
        QTest::newRow("archive to archive") << "/out/file.7z"
                                            << "7z"
                                            << "zip"
                                            << "/out/file.zip";
        QTest::newRow("no extension yet") << "/out/file"
                                          << "7z"
                                          << "arc"
                                          << "/out/file.arc";
        // An empty edit stays empty whatever the types.
        QTest::newRow("empty edit stays empty") << ""
                                                << "7z"
                                                << "zip"
                                                << "";
    }
    void typeChangeRenames()
    {
        QFETCH(QString, edit);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QString, expected);
        // file.txt is the selection's name that single-stream names are built from.
        QCOMPARE(archiveNameForTypeChange(edit, "file.txt", previous, next), expected);
    }

    void typeAfterBrowse_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        // The chosen suffix matches the current type in any letter case and keeps it; another type
        // must match its text exactly, so a.zip gives 1 but a.ZIP gives -1, as does an unknown
        // suffix.
        QTest::newRow("same type, other case") << "/x/A.7Z" << 0 << 0;
        QTest::newRow("other type") << "/x/a.zip" << 0 << 1;
        QTest::newRow("unknown") << "/x/a.doc" << 1 << -1;
        QTest::newRow("case differs from another type") << "/x/a.ZIP" << 0 << -1;
    }
    void typeAfterBrowse()
    {
        QFETCH(QString, chosen);
        QFETCH(int, current);
        QFETCH(int, expected);
        // Indexes here are into the short list.
        QCOMPARE(typeIndexAfterBrowse(chosen, archTypeTexts(ArchiveTypeList::Short), current),
                 expected);
    }

    void archivePathFromEditText()
    {
        // The edit text is trimmed; a relative path is joined to the folder with one slash whether
        // or not the folder ends in one, and an absolute path is kept as typed.
        QCOMPARE(archivePathFromEdit("  x.7z ", "/home/u/work"), QString("/home/u/work/x.7z"));
        QCOMPARE(archivePathFromEdit("sub/x.7z", "/home/u/work/"),
                 QString("/home/u/work/sub/x.7z"));
        QCOMPARE(archivePathFromEdit("/tmp/x.7z", "/home/u/work"), QString("/tmp/x.7z"));
    }

    void rarDetourNeverTakesAnExistingZip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString rar = dir.filePath("x.rar");
        const QString zip = dir.filePath("x.zip");

        // With neither file present, the work name is the .rar path with .zip, and nothing needs
        // moving first.
        RarDetour plan = planRarDetour(rar);
        QCOMPARE(plan.workName, zip);
        QVERIFY(!plan.moveUserFileFirst);

        // Once the requested .rar exists, the plan asks to move the user's file first.
        QVERIFY(touch(rar));
        plan = planRarDetour(rar);
        QCOMPARE(plan.workName, zip);
        QVERIFY(plan.moveUserFileFirst);

        // An existing .zip beside it is not reused: the work name is another .zip in the same
        // folder that does not exist yet.
        QVERIFY(touch(zip));
        plan = planRarDetour(rar);
        QVERIFY(plan.workName != zip);
        QVERIFY(plan.workName.endsWith(".zip"));
        QCOMPARE(QFileInfo(plan.workName).absolutePath(), QFileInfo(rar).absolutePath());
        QVERIFY(!QFileInfo::exists(plan.workName));

        // The user asked for the .zip name itself: the work name must differ from it.
        plan = planRarDetour(zip);
        QVERIFY(plan.workName != zip);
        // x.zip exists from the step above, so it must be moved first.
        QVERIFY(plan.moveUserFileFirst);
    }
};

// Runs without a GUI; the .moc include is needed for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestAddLogic)
#include "test_add_logic.moc"
