#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/list_entries.h"

#include <QtTest>

using namespace bc;

namespace {

const QDateTime kArchiveDate(QDate(2024, 3, 1), QTime(12, 0));

// One listed entry: "d:path" is a folder's own entry with a date, "u:path" one without a
// date, anything else a file, "path=size" with a chosen size. Size and date follow from
// the text, so the same entry listed twice is equal in both listings.
void addEntry(ArchiveModel &model, const QString &item)
{
    if (item.startsWith(u"u:")) {
        model.addFolderEntry(item.mid(2), {});
        return;
    }
    console::ListEntry e;
    e.isFolder = item.startsWith(u"d:");
    e.path = e.isFolder ? item.mid(2) : item.section(u'=', 0, 0);
    e.size = e.isFolder            ? 0
             : item.contains(u'=') ? item.section(u'=', 1).toLongLong()
                                   : qint64(e.path.size()) * 10 + 1;
    e.date = kArchiveDate.addSecs(e.isFolder ? e.path.size() : e.size);
    addListEntry(model, e);
}

void list(ArchiveModel &model, const QStringList &entries)
{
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
    const size_t count = model.folderList().size();
    for (size_t i = 0; i < count; ++i) {
        const ArchiveFolder &f = *model.folderList()[i];
        out << QStringLiteral("folder #%1 [%2] in [%3] %4")
                   .arg(f.id)
                   .arg(f.fullPath,
                        f.parent < 0 ? QStringLiteral("-") : model.folder(f.parent).fullPath,
                        f.modified.toString(Qt::ISODate));
        FolderView view;
        view.fillFromArchive(model, f.fullPath, types);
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
    QCOMPARE(shown(model), shown(fresh));
    // Showing must not have created anything: the path index found every folder.
    QCOMPARE(model.folderList().size(), fresh.folderList().size());
    QCOMPARE(model.folderId(), fresh.folderId());
}

} // namespace

class TestArchiveChanges : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("folder with nested subfolders; later folders renumbered")
            << QStringList{"d:top",          "top/a.txt",          "top/sub/b.txt",
                           "d:top/sub/deep", "top/sub/deep/c.txt", "other/x.txt",
                           "root.txt",       "other/more/y.txt"}
            << QStringList{} << QStringList{"top"}
            << QStringList{"other/x.txt", "root.txt", "other/more/y.txt"};
        QTest::newRow("doc leaves docs")
            << QStringList{"doc/a.txt", "docs/b.txt", "doc.txt", "doc/in/c.txt"} << QStringList{}
            << QStringList{"doc"} << QStringList{"docs/b.txt", "doc.txt"};
        QTest::newRow("docs leaves doc")
            << QStringList{"doc/a.txt", "docs/b.txt", "docs/in/c.txt", "doc.txt"} << QStringList{}
            << QStringList{"docs"} << QStringList{"doc/a.txt", "doc.txt"};
        QTest::newRow("file named like a folder's prefix")
            << QStringList{"doc", "docs/a.txt"} << QStringList{"doc"} << QStringList{}
            << QStringList{"docs/a.txt"};
        QTest::newRow("last file of a folder the archive holds no entry for")
            << QStringList{"lone/x.txt", "y.txt"} << QStringList{"lone/x.txt"} << QStringList{}
            << QStringList{"y.txt"};
        QTest::newRow("last file of a folder with its own entry")
            << QStringList{"d:kept", "kept/x.txt", "y.txt"} << QStringList{"kept/x.txt"}
            << QStringList{} << QStringList{"d:kept", "y.txt"};
        QTest::newRow("own entry without a date keeps the folder too")
            << QStringList{"u:bare", "bare/x.txt"} << QStringList{"bare/x.txt"} << QStringList{}
            << QStringList{"u:bare"};
        QTest::newRow("emptied chain up to the first folder with an entry")
            << QStringList{"d:a", "a/b/c/x.txt", "z.txt"} << QStringList{"a/b/c/x.txt"}
            << QStringList{} << QStringList{"d:a", "z.txt"};
        QTest::newRow("emptied chain stops at a folder with other content")
            << QStringList{"a/b/c/x.txt", "a/y.txt"} << QStringList{"a/b/c/x.txt"} << QStringList{}
            << QStringList{"a/y.txt"};
        QTest::newRow("last subfolder of an implied folder")
            << QStringList{"p/q/x.txt", "r.txt"} << QStringList{} << QStringList{"p/q"}
            << QStringList{"r.txt"};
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
        QTest::newRow("a path held twice loses both")
            << QStringList{"dup.txt", "z.txt", "dup.txt"} << QStringList{"dup.txt"} << QStringList{}
            << QStringList{"z.txt"};
        QTest::newRow("names differing in case are different entries")
            << QStringList{"Docs/a.txt", "docs/a.txt", "A.TXT"} << QStringList{"a.txt"}
            << QStringList{"Docs"} << QStringList{"docs/a.txt", "A.TXT"};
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
        model.removeEntries({"a/b/x.txt"}, {});
        model.removeEntries({}, {"e/f"});
        model.removeEntries({"a/c/y.txt"}, {});
        compareWithFreshListing(model, {"d:e", "w.txt"});
        if (QTest::currentTestFailed())
            return;
        // The folder index still finds and files new entries where a listing would.
        model.addArchiveFile(model.FindOrAddFolder(QStringLiteral("e/g"), {}), "n.txt",
                             kArchiveDate.addSecs(71), 71);
        compareWithFreshListing(model, {"d:e", "w.txt", "e/g/n.txt=71"});
    }

    void renameFollowsTheArchive_data()
    {
        QTest::addColumn<QStringList>("archive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<ArchiveModel::RenameResult>("result");
        QTest::addColumn<QStringList>("changedArchive");
        using R = ArchiveModel::RenameResult;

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
        QTest::newRow("a path held twice renames both")
            << QStringList{"dup.txt=3", "dup.txt=4"} << "dup.txt"
            << "one.txt" << R::Renamed << QStringList{"one.txt=3", "one.txt=4"};
        QTest::newRow("onto another file")
            << QStringList{"a.txt", "b.txt"} << "a.txt"
            << "b.txt" << R::NameTaken << QStringList{"a.txt", "b.txt"};
        QTest::newRow("onto a subfolder") << QStringList{"a.txt", "b/x.txt"} << "a.txt"
                                          << "b" << R::NameTaken << QStringList{"a.txt", "b/x.txt"};
        QTest::newRow("same name elsewhere is no obstacle")
            << QStringList{"d/a.txt=5", "b.txt"} << "d/a.txt"
            << "b.txt" << R::Renamed << QStringList{"d/b.txt=5", "b.txt"};
        QTest::newRow("unknown file") << QStringList{"a.txt", "d/b.txt"} << "d/a.txt"
                                      << "c.txt" << R::NotFound << QStringList{"a.txt", "d/b.txt"};
        QTest::newRow("a folder is no file") << QStringList{"d/b.txt"} << "d"
                                             << "e" << R::NotFound << QStringList{"d/b.txt"};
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
};

QTEST_GUILESS_MAIN(TestArchiveChanges)
#include "test_archive_changes.moc"
