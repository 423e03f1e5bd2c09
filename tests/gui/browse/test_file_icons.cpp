/*
 * Builds a small icon theme of its own in a temporary folder, holding a few generic MIME names,
 * one specific name and a folder icon, and makes it the current theme; the fallback theme name is
 * one that does not exist. It then creates sample files and a folder in a second temporary folder.
 * Each data row fills a FolderView from that folder, wraps it in a GridModel, and checks two
 * things: the theme name chosen from the row's FileType icon names, and the icon the model returns
 * for the row's DecorationRole.
 */
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "gui/browse/file_icons.h"
#include "gui/browse/grid_model.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;

// Icon themes hold only some of the names a file type could use; a row must still show
// what its file is. The theme here is made by the test, so installed themes do not matter.
class TestFileIcons : public QObject
{
    Q_OBJECT
private:
    // Both folders are deleted when the test object is destroyed; m_themes holds the theme and
    // m_files the sample files.
    QTemporaryDir m_themes;
    QTemporaryDir m_files;

    void writeIcon(const QString &folder, const QString &name)
    {
        // Only the file's presence at the theme path matters, not the pixels; saving fails unless
        // initTestCase has already made the folder.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_themes.filePath("bc-test/16x16/" + folder + "/" + name + ".png")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_themes.isValid() && m_files.isValid());
        QDir themes(m_themes.path());
        QVERIFY(themes.mkpath("bc-test/16x16/mimetypes"));
        QVERIFY(themes.mkpath("bc-test/16x16/places"));
        QFile index(m_themes.filePath("bc-test/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // The index lists both folders as fixed 16-pixel sizes, matching the written PNGs; an icon
        // theme looks only in the folders its index names.
        index.write("[Icon Theme]\nName=bc-test\nDirectories=16x16/mimetypes,16x16/places\n\n"
                    "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n"
                    "[16x16/places]\nSize=16\nType=Fixed\n");
        index.close();
        // Generic names only, as many themes have, and one specific name.
        for (const char *name : {"package-x-generic", "text-x-generic", "image-x-generic",
                                 "application-x-compressed-tar"})
            writeIcon("mimetypes", QLatin1String(name));
        writeIcon("places", "folder");
        QIcon::setThemeSearchPaths({m_themes.path()});
        // A fallback theme that does not exist keeps installed themes from supplying icons the
        // test theme lacks.
        QIcon::setFallbackThemeName("bc-no-such-theme");
        QIcon::setThemeName("bc-test");

        // The files are created empty, so only their names can tell their types apart.
        for (const char *name : {"backup.zip", "notes.txt", "photo.png", "run.sh", "archive.tar.gz",
                                 "blob.qqqzz", "music.arc"}) {
            QFile f(m_files.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(m_files.path()).mkdir("Documents"));
    }

    void rowsShowWhatTheirFilesAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon"); // empty: the style's plain file icon
        QTest::newRow("zip: the type's generic icon") << "backup.zip"
                                                      << "package-x-generic";
        QTest::newRow("text: the generic icon") << "notes.txt"
                                                << "text-x-generic";
        QTest::newRow("image: the generic icon") << "photo.png"
                                                 << "image-x-generic";
        // A shell script gets the text icon because its MIME type's parent is plain text.
        QTest::newRow("script: its parent type's icon") << "run.sh"
                                                        << "text-x-generic";
        QTest::newRow("the specific icon wins where the theme has it")
            << "archive.tar.gz"
            << "application-x-compressed-tar";
        // The .arc extension is unknown to the MIME database, yet the row still gets the archive
        // icon.
        QTest::newRow("archive the MIME database does not know") << "music.arc"
                                                                 << "package-x-generic";
        QTest::newRow("folder") << "Documents"
                                << "folder";
        QTest::newRow("unknown type: the plain file icon") << "blob.qqqzz" << QString();
    }
    void rowsShowWhatTheirFilesAre()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        FileTypeCache types;
        FolderView view;
        QVERIFY(view.fillFromFileSystem(m_files.path(), types));
        GridModel model(view, types);
        const int row = view.rowOfName(name);
        QVERIFY(row >= 0);
        const FileType *type = view.row(row)->fileType;
        // themeIconName picks, from the type's candidate names, the one the theme holds; for
        // photo.png that is image-x-generic, and for blob.qqqzz none matches, so the result is
        // empty.
        QCOMPARE(themeIconName(types.iconNames(type->iconIndex)), icon);
        const auto shown = model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        // Every row must show some icon, even when the theme has none for its type.
        QVERIFY(!shown.isNull());
        if (!icon.isEmpty()) // the style names its own plain icon as it likes
            QCOMPARE(shown.name(), icon);
    }
};

QTEST_MAIN(TestFileIcons)
#include "test_file_icons.moc"
