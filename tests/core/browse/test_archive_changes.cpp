/*
 * Checks that ArchiveModel's in-place deletes and renames leave it exactly as a fresh listing of
 * the changed archive would be. Each test lists an archive from short text items through list()
 * and addEntry(), then applies removeEntries or renameFile. compareWithFreshListing then builds a
 * second model from the expected items and compares what shown() renders of both: every folder
 * with its id, parent and date, and the rows of a FolderView for it. File ids are checked
 * separately, because a window keeps rows by id. Deletes may renumber folders, but surviving files
 * keep their ids, and renames keep every id in order. A last group stresses stored names that
 * leave Latin-1 or are longer than a name block.
 */
#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/list_entries.h"

#include <QtTest>

using namespace bc;

namespace {

// Base time of every listing. Entry dates are whole seconds after it, so both models in a
// comparison get equal dates only when they are listed from the same text.
const QDateTime kArchiveDate(QDate(2024, 3, 1), QTime(12, 0));

// One listed entry: "d:path" is a folder's own entry with a date, "u:path" one without a
// date, anything else a file, "path=size" with a chosen size. Size and date follow from
// the text, so the same entry listed twice is equal in both listings.
void addEntry(ArchiveModel &model, const QString &item)
{
    // A "u:" item goes through addFolderEntry with an empty date instead of addListEntry. The
    // folder then has its own entry but no time.
    if (item.startsWith(u"u:")) {
        model.addFolderEntry(item.mid(2), {});
        return;
    }
    console::ListEntry e;
    e.isFolder = item.startsWith(u"d:");
    // A file's path ends at the first '=', so "docs/a.txt=5" gives path "docs/a.txt". A folder
    // only drops its "d:" prefix.
    e.path = e.isFolder ? item.mid(2) : item.section(u'=', 0, 0);
    // Without a chosen size, the size comes from the path length: "docs/c.txt" has 10 characters,
    // so 10 * 10 + 1 = 101. The + 1 keeps even an empty name above zero.
    e.size = e.isFolder            ? 0
             : item.contains(u'=') ? item.section(u'=', 1).toLongLong()
                                   : qint64(e.path.size()) * 10 + 1;
    // Dates differ per entry: a 101-byte file is dated 101 s after the base and folder "top" 3 s
    // after it, so a date moved onto the wrong row shows in shown().
    e.date = kArchiveDate.addSecs(e.isFolder ? e.path.size() : e.size);
    addListEntry(model, e);
}

void list(ArchiveModel &model, const QStringList &entries)
{
    // startListing comes before any entry, with the same base time for the model under test and
    // the fresh one.
    model.startListing(kArchiveDate);
    for (const QString &item : entries)
        addEntry(model, item);
}

// Everything the window can show of the model: each folder in the model's order with
// its id, parent and date, then the rows of its view.
QStringList shown(ArchiveModel &model)
{
    FileTypeCache types;
    QStringList out;
    // The count is read once, so folders created while views are filled are not shown here.
    // compareWithFreshListing catches them by comparing folder counts afterwards.
    const size_t count = model.folderList().size();
    for (size_t i = 0; i < count; ++i) {
        const ArchiveFolder &f = *model.folderList()[i];
        // A negative parent marks a top folder, printed with "-" in place of a parent path.
        out << QStringLiteral("folder #%1 [%2] in [%3] %4")
                   .arg(f.id)
                   .arg(f.fullPath,
                        f.parent < 0 ? QStringLiteral("-") : model.folder(f.parent).fullPath,
                        f.modified.toString(Qt::ISODate));
        FolderView view;
        view.fillFromArchive(model, f.fullPath, types);
        // Rows come in the view's own order, including any ".." row, so sorting and parent rows
        // are compared too.
        for (const auto &row : view.filesFlat())
            out << QStringLiteral("  %1 %2 %3 %4")
                       .arg(row->isFolder ? u'd' : u'f')
                       .arg(row->name)
                       .arg(row->size)
                       .arg(row->date.toString(Qt::ISODate));
    }
    return out;
}

// "path#id" of every file, to see that survivors keep their ids.
QSet<QString> fileIds(const ArchiveModel &model)
{
    QSet<QString> out;
    for (qsizetype i = 0; i < model.fileList().size(); ++i) {
        const ArchiveFileEntry file = model.fileList().entry(i);
        // Paths are joined with ArchiveModel::childPath, so a key reads "docs/c.txt#<id>" whatever
        // the folder's id is. Two entries with one path stay apart through their ids.
        out << ArchiveModel::childPath(model.folder(file.folder).fullPath, file.name) + u'#' +
                   QString::number(file.id);
    }
    return out;
}

// The changed model must equal a fresh listing of the changed archive, folder ids and
// the folder index included.
void compareWithFreshListing(ArchiveModel &model, const QStringList &changedArchive)
{
    ArchiveModel fresh;
    list(fresh, changedArchive);
    // Comparing rendered text puts folder ids, parents, dates and view rows into one readable
    // difference.
    QCOMPARE(shown(model), shown(fresh));
    // Showing must not have created anything: the path index found every folder.
    QCOMPARE(model.folderList().size(), fresh.folderList().size());
    // folderId() is compared too, so the model's folder numbering equals a fresh one's, not only
    // its content.
    QCOMPARE(model.folderId(), fresh.folderId());
}

} // namespace

class TestArchiveChanges : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives an archive, the file and folder paths to delete, and the archive as it is
    // afterwards, which is listed fresh and must match.
    void deleteFollowsTheArchive_data()
    {
        QTest::addColumn<QStringList>("archive");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("changedArchive");

        QTest::newRow("file at the root")
            << QStringList{"a.txt", "b.txt", "docs/c.txt"} << QStringList{"a.txt"} << QStringList{}
            << QStringList{"b.txt", "docs/c.txt"};
        QTest::newRow("file in a subfolder, same name at the root stays")
            << QStringList{"docs/c.txt", "docs/d.txt", "c.txt"} << QStringList{"docs/c.txt"}
            << QStringList{} << QStringList{"docs/d.txt", "c.txt"};
        // Removing "top" takes its own entry, the implied "top/sub" and the dated "top/sub/deep".
        // The folders listed after it must then carry the ids a fresh listing gives them.
        QTest::newRow("folder with nested subfolders; later folders renumbered")
            << QStringList{"d:top",          "top/a.txt",          "top/sub/b.txt",
                           "d:top/sub/deep", "top/sub/deep/c.txt", "other/x.txt",
                           "root.txt",       "other/more/y.txt"}
            << QStringList{} << QStringList{"top"}
            << QStringList{"other/x.txt", "root.txt", "other/more/y.txt"};
        // Folder removal matches whole path parts: "doc" takes "doc/in/c.txt" but neither
        // "docs/b.txt" nor the file "doc.txt". The next row checks the reverse.
        QTest::newRow("doc leaves docs")
            << QStringList{"doc/a.txt", "docs/b.txt", "doc.txt", "doc/in/c.txt"} << QStringList{}
            << QStringList{"doc"} << QStringList{"docs/b.txt", "doc.txt"};
        QTest::newRow("docs leaves doc")
            << QStringList{"doc/a.txt", "docs/b.txt", "docs/in/c.txt", "doc.txt"} << QStringList{}
            << QStringList{"docs"} << QStringList{"doc/a.txt", "doc.txt"};
        // A file "doc" is removed as a file only and is no prefix for "docs/a.txt".
        QTest::newRow("file named like a folder's prefix")
            << QStringList{"doc", "docs/a.txt"} << QStringList{"doc"} << QStringList{}
            << QStringList{"docs/a.txt"};
        // A folder that exists only because paths pass through it vanishes with its last file, as
        // a fresh listing would not make it. A folder with a "d:" or "u:" entry stays.
        QTest::newRow("last file of a folder the archive holds no entry for")
            << QStringList{"lone/x.txt", "y.txt"} << QStringList{"lone/x.txt"} << QStringList{}
            << QStringList{"y.txt"};
        QTest::newRow("last file of a folder with its own entry")
            << QStringList{"d:kept", "kept/x.txt", "y.txt"} << QStringList{"kept/x.txt"}
            << QStringList{} << QStringList{"d:kept", "y.txt"};
        QTest::newRow("own entry without a date keeps the folder too")
            << QStringList{"u:bare", "bare/x.txt"} << QStringList{"bare/x.txt"} << QStringList{}
            << QStringList{"u:bare"};
        // Deleting the only file empties "a/b/c" and "a/b", which vanish, up to "a", which is kept
        // by its own entry.
        QTest::newRow("emptied chain up to the first folder with an entry")
            << QStringList{"d:a", "a/b/c/x.txt", "z.txt"} << QStringList{"a/b/c/x.txt"}
            << QStringList{} << QStringList{"d:a", "z.txt"};
        // Here "a" still holds "a/y.txt", so only "a/b/c" and "a/b" go.
        QTest::newRow("emptied chain stops at a folder with other content")
            << QStringList{"a/b/c/x.txt", "a/y.txt"} << QStringList{"a/b/c/x.txt"} << QStringList{}
            << QStringList{"a/y.txt"};
        QTest::newRow("last subfolder of an implied folder")
            << QStringList{"p/q/x.txt", "r.txt"} << QStringList{} << QStringList{"p/q"}
            << QStringList{"r.txt"};
        // The files are given in reverse listing order. Both go, and "p" goes with its two
        // subfolders.
        QTest::newRow("two files emptying one implied folder")
            << QStringList{"p/a/x.txt", "p/b/y.txt", "r.txt"}
            << QStringList{"p/b/y.txt", "p/a/x.txt"} << QStringList{} << QStringList{"r.txt"};
        QTest::newRow("blanks and non-ASCII letters")
            << QStringList{"my docs/über file.txt", "my docs/Ärger.txt", " lead.txt",
                           "my docsß/x.txt"}
            << QStringList{"my docs/über file.txt", " lead.txt"} << QStringList{}
            << QStringList{"my docs/Ärger.txt", "my docsß/x.txt"};
        QTest::newRow("folder with blanks and non-ASCII letters")
            << QStringList{"d:Überblick 2", "Überblick 2/a b.txt", "Überblick/c.txt"}
            << QStringList{} << QStringList{"Überblick 2"} << QStringList{"Überblick/c.txt"};
        QTest::newRow("files and folders at once")
            << QStringList{"a.txt", "b/c.txt", "d/e.txt", "d/f/g.txt"}
            << QStringList{"a.txt", "d/e.txt"} << QStringList{"d"} << QStringList{"b/c.txt"};
        // Deleting a path removes every entry listed under it, here both copies.
        QTest::newRow("a path held twice loses both")
            << QStringList{"dup.txt", "z.txt", "dup.txt"} << QStringList{"dup.txt"} << QStringList{}
            << QStringList{"z.txt"};
        // Matching is case-sensitive: "a.txt" names no root file, so "A.TXT" stays, and removing
        // "Docs" leaves "docs".
        QTest::newRow("names differing in case are different entries")
            << QStringList{"Docs/a.txt", "docs/a.txt", "A.TXT"} << QStringList{"a.txt"}
            << QStringList{"Docs"} << QStringList{"docs/a.txt", "A.TXT"};
        // Missing paths, a folder given as a file, a file given as a folder, trailing slashes and
        // empty paths all leave the model as listed.
        QTest::newRow("paths the archive does not hold change nothing")
            << QStringList{"d:x", "x/y.txt", "z.txt"}
            << QStringList{"ghost/y.txt", "x", "x/", "x/y.txt/", ""}
            << QStringList{"ghost", "", "x/y.txt", "z.txt"}
            << QStringList{"d:x", "x/y.txt", "z.txt"};
    }
    void deleteFollowsTheArchive()
    {
        QFETCH(QStringList, archive);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, changedArchive);
        ArchiveModel model;
        list(model, archive);
        // Ids are taken before the delete. Every surviving path#id must be among them, so no
        // survivor gets a new id or another file's id.
        const QSet<QString> idsBefore = fileIds(model);

        model.removeEntries(files, folders);

        compareWithFreshListing(model, changedArchive);
        // A row the window remembers by id still names the same file.
        for (const QString &survivor : fileIds(model))
            QVERIFY2(idsBefore.contains(survivor), qPrintable(survivor));
    }

    // Deletes one after another, as the user makes them, keep the model sound.
    void successiveDeletes()
    {
        ArchiveModel model;
        list(model, {"a/b/x.txt", "a/c/y.txt", "d:e", "e/f/z.txt", "w.txt"});
        // These deletes empty "a" and "e/f" in steps. "e" survives through its own entry, while
        // "a" must vanish once its second file goes.
        model.removeEntries({"a/b/x.txt"}, {});
        model.removeEntries({}, {"e/f"});
        model.removeEntries({"a/c/y.txt"}, {});
        compareWithFreshListing(model, {"d:e", "w.txt"});
        if (QTest::currentTestFailed())
            return;
        // The folder index still finds and files new entries where a listing would.
        model.addArchiveFile(model.FindOrAddFolder(QStringLiteral("e/g"), {}), "n.txt",
                             kArchiveDate.addSecs(71), 71);
        // "e/g/n.txt=71" lists with size 71 and a date 71 s after the base, matching the call
        // above. FindOrAddFolder must also make "e/g" under the kept "e" as a listing would.
        compareWithFreshListing(model, {"d:e", "w.txt", "e/g/n.txt=71"});
    }

    // Each row gives the archive, the file path, the new name, the expected result and the archive
    // afterwards. On any result but Renamed, the archive stays as listed.
    void renameFollowsTheArchive_data()
    {
        QTest::addColumn<QStringList>("archive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<ArchiveModel::RenameResult>("result");
        QTest::addColumn<QStringList>("changedArchive");
        using R = ArchiveModel::RenameResult;

        // The renamed file keeps its place, size and date: "a.txt=5" becomes "z.txt=5", still
        // listed first and still dated 5 s after the base.
        QTest::newRow("file at the root keeps its place")
            << QStringList{"a.txt=5", "b.txt", "c/a.txt"} << "a.txt"
            << "z.txt" << R::Renamed << QStringList{"z.txt=5", "b.txt", "c/a.txt"};
        QTest::newRow("file in a subfolder stays there")
            << QStringList{"docs/a.txt=5", "docs/b.txt", "a.txt"} << "docs/a.txt"
            << "n.txt" << R::Renamed << QStringList{"docs/n.txt=5", "docs/b.txt", "a.txt"};
        QTest::newRow("case only") << QStringList{"a.txt=5"} << "a.txt"
                                   << "A.txt" << R::Renamed << QStringList{"A.txt=5"};
        QTest::newRow("blanks and non-ASCII letters")
            << QStringList{"my docs/über file.txt=7", "x.txt"} << "my docs/über file.txt"
            << " naïve – ß.txt " << R::Renamed << QStringList{"my docs/ naïve – ß.txt =7", "x.txt"};
        // Renaming a path held twice renames both entries, and each keeps its own size.
        QTest::newRow("a path held twice renames both")
            << QStringList{"dup.txt=3", "dup.txt=4"} << "dup.txt"
            << "one.txt" << R::Renamed << QStringList{"one.txt=3", "one.txt=4"};
        // A new name taken by a file or subfolder in the same folder gives NameTaken and no
        // change. The same name in another folder does not count.
        QTest::newRow("onto another file")
            << QStringList{"a.txt", "b.txt"} << "a.txt"
            << "b.txt" << R::NameTaken << QStringList{"a.txt", "b.txt"};
        QTest::newRow("onto a subfolder") << QStringList{"a.txt", "b/x.txt"} << "a.txt"
                                          << "b" << R::NameTaken << QStringList{"a.txt", "b/x.txt"};
        QTest::newRow("same name elsewhere is no obstacle")
            << QStringList{"d/a.txt=5", "b.txt"} << "d/a.txt"
            << "b.txt" << R::Renamed << QStringList{"d/b.txt=5", "b.txt"};
        // An unknown path and a folder path both give NotFound, because renameFile acts on files
        // only.
        QTest::newRow("unknown file") << QStringList{"a.txt", "d/b.txt"} << "d/a.txt"
                                      << "c.txt" << R::NotFound << QStringList{"a.txt", "d/b.txt"};
        QTest::newRow("a folder is no file") << QStringList{"d/b.txt"} << "d"
                                             << "e" << R::NotFound << QStringList{"d/b.txt"};
        // Each of these new names gives InvalidName: empty, blanks only, "." and "..", one with a
        // slash, and ones with a newline or DEL. The row name is percent-encoded so these
        // characters print.
        for (const QString &bad :
             {QString(), QStringLiteral("  "), QStringLiteral("."), QStringLiteral(".."),
              QStringLiteral("sub/x.txt"), QStringLiteral("a\nb"), QStringLiteral("a\x7f")})
            QTest::addRow("new name %s", qPrintable(bad.toUtf8().toPercentEncoding()))
                << QStringList{"a.txt", "sub/y.txt"} << "a.txt" << bad << R::InvalidName
                << QStringList{"a.txt", "sub/y.txt"};
    }
    void renameFollowsTheArchive()
    {
        QFETCH(QStringList, archive);
        QFETCH(QString, path);
        QFETCH(QString, newName);
        QFETCH(ArchiveModel::RenameResult, result);
        QFETCH(QStringList, changedArchive);
        ArchiveModel model;
        list(model, archive);
        // Ids are recorded in file-list order. After the call, the same ids must appear in the
        // same order, whatever the result.
        std::vector<qint32> idsBefore;
        for (qsizetype i = 0; i < model.fileList().size(); ++i)
            idsBefore.push_back(model.fileList().at(i).id);

        QCOMPARE(model.renameFile(path, newName), result);

        compareWithFreshListing(model, changedArchive);
        std::vector<qint32> idsAfter;
        for (qsizetype i = 0; i < model.fileList().size(); ++i)
            idsAfter.push_back(model.fileList().at(i).id);
        QCOMPARE(idsAfter, idsBefore);
    }

    // Names are kept packed, a byte a character while they fit Latin-1: each must come back
    // exactly, and only an exact name may match it.
    void storedNamesComeBackExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ASCII") << QStringLiteral("report.txt");
        QTest::newRow("Latin-1 up to U+00FF") << QStringLiteral("caf\u00e9 \u00ff\u00a0x");
        QTest::newRow("first character past Latin-1") << QStringLiteral("a\u0100b");
        QTest::newRow("control characters and NUL")
            << (QStringLiteral("ctl\x01\t\x1b[31m") + QChar(0) + QStringLiteral("\x7f.txt"));
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600 smile \U0001D11E.txt");
        QTest::newRow("lone high surrogate") << (QStringLiteral("half") + QChar(0xD800));
        QTest::newRow("lone low surrogate") << (QChar(0xDC00) + QStringLiteral("half"));
        QTest::newRow("CJK") << QStringLiteral("\u6587\u4ef6.txt");
        // 70000 Latin-1 and 40000 wider characters, both longer than a name block, so a name
        // spread over blocks must come back whole.
        QTest::newRow("longer than a name block, Latin-1") << QString(70000, u'\u00e9');
        QTest::newRow("longer than a name block, UTF-16") << QString(40000, u'\u0436');
    }
    void storedNamesComeBackExactly()
    {
        QFETCH(QString, name);
        ArchiveModel model;
        // Neighbours on both sides, so a name written over another one shows.
        list(model, {"d/before.txt", "d/" + name, "d/after\u0436.txt"});
        FileTypeCache types;
        FolderView view;
        view.fillFromArchive(model, QStringLiteral("d"), types);
        QStringList rows;
        for (const auto &row : view.filesFlat())
            rows << row->name;
        // The view must show the name exactly, between its neighbours and after the ".." row. A
        // name written over a neighbour or cut short changes a row.
        QCOMPARE(rows, (QStringList{"..", "before.txt", name, "after\u0436.txt"}));
        // Entry 1 is the middle file, so the model's own copy is checked apart from the view.
        QCOMPARE(model.fileList().entry(1).name, name);

        // holdsName must accept the exact name and reject it with a character added or the last
        // one dropped.
        QVERIFY(model.holdsName(QStringLiteral("d"), name));
        QVERIFY(!model.holdsName(QStringLiteral("d"), name + u'x'));
        QVERIFY(!model.holdsName(QStringLiteral("d"), name.chopped(1)));
        QString changed = name;
        // XOR with 0x100 changes only the last code unit, keeping the length: 't' (U+0074) becomes
        // U+0174 and 'é' (U+00E9) becomes U+01E9, across the Latin-1 boundary.
        changed[changed.size() - 1] = QChar(changed.back().unicode() ^ 0x100);
        QVERIFY(!model.holdsName(QStringLiteral("d"), changed));
    }

    // Renames store a new name and deletes pack the names again: in any order the model
    // must equal a fresh listing. Steps: "rm:path" deletes a file, "rmdir:path" a folder,
    // "mv:path>name" renames a file.
    void namesSurviveChanges_data()
    {
        QTest::addColumn<QStringList>("archive");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("changedArchive");
        // Names far longer than a block: 70000 Latin-1 characters, and 30000 characters that do
        // not fit Latin-1.
        const QString longLatin1(70000, u'L');
        const QString longWide(30000, u'\u0436');
        const QString control = QStringLiteral("ctl\x01\t\x1b.txt");

        QTest::newRow("rename growing a name past a block, then a delete")
            << QStringList{"a=1", "b=2", "c=3"} << QStringList{"mv:a>" + longLatin1, "rm:b"}
            << QStringList{longLatin1 + "=1", "c=3"};
        // The first rename makes the name wide, and the second brings it back to one Latin-1
        // character. The delete then repacks the names around it.
        QTest::newRow("grow to UTF-16, then shrink to Latin-1")
            << QStringList{"a=1", "b=2"}
            << QStringList{"mv:a>" + longWide, "mv:" + longWide + ">\u00e9", "rm:b"}
            << QStringList{"\u00e9=1"};
        QTest::newRow("delete, then rename into the freed name")
            << QStringList{"a=1", "b=2", "c=3"} << QStringList{"rm:b", "mv:c>b"}
            << QStringList{"a=1", "b=3"};
        QTest::newRow("rename, then delete the renamed file")
            << QStringList{"a=1", "b=2"} << QStringList{"mv:a>z", "rm:z"} << QStringList{"b=2"};
        QTest::newRow("rename, delete a folder, rename again")
            << QStringList{"k/a=1", "g/x=2", "k/b=3"}
            << QStringList{"mv:k/a>\U0001F600", "rmdir:g", "mv:k/b>\U0001F600\U0001F600"}
            << QStringList{"k/\U0001F600=1", "k/\U0001F600\U0001F600=3"};
        QTest::newRow("non-BMP, surrogate and control names outlive a delete")
            << QStringList{"e/\U0001D11E=1", "e/" + control + "=2",
                           "e/lone" + QString(QChar(0xD800)) + "=3", "e/gone=4"}
            << QStringList{"rm:e/gone"}
            << QStringList{"e/\U0001D11E=1", "e/" + control + "=2",
                           "e/lone" + QString(QChar(0xD800)) + "=3"};
        QTest::newRow("a path held twice keeps one new name through a delete")
            << QStringList{"dup=1", "x=2", "dup=3"} << QStringList{"mv:dup>one", "rm:x"}
            << QStringList{"one=1", "one=3"};
        // "x/=5" lists a file with an empty name in folder "x". After "x/y" goes, renaming "x/"
        // gives it a name, and "x" keeps it.
        QTest::newRow("an empty name")
            << QStringList{"x/=5", "x/y=6"} << QStringList{"rm:x/y", "mv:x/>named"}
            << QStringList{"x/named=5"};
    }
    void namesSurviveChanges()
    {
        QFETCH(QStringList, archive);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, changedArchive);
        ArchiveModel model;
        list(model, archive);
        for (const QString &step : steps) {
            // section(':', 1) keeps everything after the first colon, so "mv:a>b" gives "a>b".
            // "rmdir:" is never taken as "rm:", because its third character is no colon.
            const QString what = step.section(u':', 1);
            if (step.startsWith(u"rm:")) {
                model.removeEntries({what}, {});
            } else if (step.startsWith(u"rmdir:")) {
                model.removeEntries({}, {what});
            } else {
                // The new name begins after the last '>', so "mv:x/>named" renames "x/" to
                // "named". Every step in these rows must succeed.
                const qsizetype to = what.lastIndexOf(u'>');
                QCOMPARE(model.renameFile(what.left(to), what.mid(to + 1)),
                         ArchiveModel::RenameResult::Renamed);
            }
        }
        compareWithFreshListing(model, changedArchive);
    }
};

QTEST_GUILESS_MAIN(TestArchiveChanges)
#include "test_archive_changes.moc"
