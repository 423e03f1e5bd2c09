// The grid's "Names encoding" menu on zips whose names are stored in a code page, made
// byte for byte in the test: the listing redraws with the page picked, and extraction and
// the information window use the same page.
#include "common/grid_selection.h"
#include "common/window_under_test.h"
#include "core/charset/code_pages.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/extract/extract_dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace bc;
using bc::sevenzip::testing::decodedFrom;
using bc::sevenzip::testing::encodedIn;
using bc::sevenzip::testing::filesBelow;
using bc::sevenzip::testing::makeRawNameZip;
using bc::sevenzip::testing::RawZipEntry;
using bc::sevenzip::testing::readFile;
using bc::sevenzip::testing::writeFile;

namespace {

// The names of a zip made on a system of each code page, in that page.
struct LegacyArchive
{
    int codePage;
    QStringList names; // files; a folder only through the files in it
};

} // namespace

Q_DECLARE_METATYPE(LegacyArchive)

class TestNamesEncoding : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WindowUnderTest> m_ui;
    test::RecordingPrompts *m_prompts = nullptr;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QString m_dir;

    // Each file holds its own name as UTF-8, so the data shows which entry landed where.
    bool makeZip(const QString &name, const QList<RawZipEntry> &entries) const
    {
        return writeFile(m_dir + u'/' + name, makeRawNameZip(entries));
    }
    bool makeLegacyZip(const QString &name, const LegacyArchive &archive) const
    {
        QList<RawZipEntry> entries;
        for (const QString &entry : archive.names)
            entries.append({encodedIn(entry, archive.codePage), entry.toUtf8(), false});
        return makeZip(name, entries);
    }

    void open(const QString &name)
    {
        QVERIFY2(test::openArchiveByName(*w, *grid, m_dir, name), qPrintable(name));
    }

    QStringList rowNames() const
    {
        QStringList names = test::shownRowNames(*w);
        names.removeAll(QStringLiteral(".."));
        return names;
    }

    // Right-clicks the grid as the user does and returns the menu that opens.
    QMenu *openGridMenu()
    {
        const QPoint at(20, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &click);
        auto *menu = w->findChild<QMenu *>(QStringLiteral("pmGrid"));
        return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000) ? menu : nullptr;
    }

    // The "Names encoding" entry of the open grid menu, when it is shown.
    static QAction *encodingEntry(QMenu *menu)
    {
        for (QAction *item : menu->actions())
            if (item->menu() && item->isVisible() &&
                item->text() == QLatin1String("Names encoding"))
                return item;
        return nullptr;
    }

    // Picks the page in the grid's menu, as the user does, and waits for the new listing.
    void pickPage(int codePage)
    {
        QMenu *menu = openGridMenu();
        QVERIFY(menu);
        QAction *entry = encodingEntry(menu);
        QVERIFY2(entry, "the menu offers Names encoding");
        QMenu *pages = entry->menu();
        // The submenu opens under the entry, and the page is clicked in it.
        menu->setActiveAction(entry);
        QVERIFY(QTest::qWaitFor([pages] { return pages->isVisible(); }, 5000));
        QAction *page = nullptr;
        for (QAction *item : pages->actions())
            if (item->data().toInt() == codePage)
                page = item;
        QVERIFY(page);
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->actionGeometry(page).center());
        QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 5000));
        QVERIFY(QTest::qWaitFor([this] { return !w->isListing(); }, 30000));
        QVERIFY(!w->isFileSystemView());
    }

    // The pages the menu offers, as shown, and the one checked.
    QPair<QStringList, QString> offeredPages()
    {
        QMenu *menu = openGridMenu();
        if (!menu)
            return {};
        QAction *entry = encodingEntry(menu);
        QPair<QStringList, QString> result;
        if (entry) {
            for (QAction *item : entry->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                result.first << item->text();
                if (item->isChecked())
                    result.second = item->text();
            }
        }
        menu->hide();
        return result;
    }

    // Runs the Extract command into `destination`, the dialog confirmed as the user would.
    void extractInto(const QString &destination)
    {
        ExtractDialog *dialog = w->findChild<ExtractDialog *>();
        bool driven = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (dialog->isVisible() && !driven) {
                driven = true;
                dialog->edArchName->setText(destination);
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        driver.start(10);
        w->action(QStringLiteral("ExtractArch"))->trigger();
        QVERIFY(driven);
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY(m_ui->start());
        w = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        grid = m_ui->grid;
    }

    void cleanup() { m_ui.reset(); }

    // The grid shows the decoded names, and the extracted files carry them.
    void legacyNamesShowAndExtract_data()
    {
        QTest::addColumn<LegacyArchive>("archive");
        QTest::addColumn<QStringList>("root");
        QTest::newRow("cp866") << LegacyArchive{866, {"Документы/Отчёт.txt", "Привет.txt"}}
                               << QStringList{"Документы", "Привет.txt"};
        QTest::newRow("cp1251") << LegacyArchive{1251,
                                                 {"Бухгалтерия/Счёт.pdf", "Договор аренды.docx"}}
                                << QStringList{"Бухгалтерия", "Договор аренды.docx"};
        QTest::newRow("cp437 umlauts")
            << LegacyArchive{437, {"Übersicht/Größe.txt", "Grüße aus Köln.jpg"}}
            << QStringList{"Grüße aus Köln.jpg", "Übersicht"};
        QTest::newRow("cp932") << LegacyArchive{932, {"会議資料/見積書.pdf", "表計算.xlsx"}}
                               << QStringList{"会議資料", "表計算.xlsx"};
    }
    void legacyNamesShowAndExtract()
    {
        QFETCH(LegacyArchive, archive);
        QFETCH(QStringList, root);
        QVERIFY(makeLegacyZip("legacy.zip", archive));
        open("legacy.zip");
        QCOMPARE(rowNames(), root);
        QCOMPARE(w->namesEncoding().detectedCodePage, archive.codePage);

        // The menu names the page found, checked.
        const auto [pages, checked] = offeredPages();
        const QString found =
            QStringLiteral("%1 (detected)").arg(charset::codePageLabel(archive.codePage));
        QCOMPARE(checked, found);
        QVERIFY(pages.contains(QStringLiteral("UTF-8")));

        QVERIFY(test::selectRowsByName(*w, *grid, root));
        const QString out = m_ui->filePath(QStringLiteral("out"));
        extractInto(out);
        QStringList expected = archive.names;
        expected.sort();
        QCOMPARE(filesBelow(out), expected);
        for (const QString &name : archive.names)
            QCOMPARE(readFile(out + u'/' + name), name.toUtf8());
    }

    // A zip of ASCII names, and one whose only non-ASCII names are flagged UTF-8, have no
    // choice to make: the menu does not offer it.
    void noChoiceWithoutLegacyNames_data()
    {
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QStringList>("root");
        QTest::newRow("ascii") << false << QStringList{"b.txt", "docs"};
        QTest::newRow("utf-8 flagged") << true << QStringList{"b.txt", "docs", "Юникод.txt"};
    }
    void noChoiceWithoutLegacyNames()
    {
        QFETCH(bool, flagged);
        QFETCH(QStringList, root);
        QList<RawZipEntry> entries{{"docs/a.txt", "a"}, {"b.txt", "b"}};
        if (flagged)
            entries.append({QStringLiteral("Юникод.txt").toUtf8(), "c", true});
        QVERIFY(makeZip("plain.zip", entries));
        open("plain.zip");
        QCOMPARE(rowNames(), root);
        QMenu *menu = openGridMenu();
        QVERIFY(menu);
        QVERIFY(!encodingEntry(menu));
        menu->hide();
    }

    // Picking another page redraws the grid in the folder the user is in; extraction, the
    // test's information window and a later delete read the names the same way.
    void pickedPageReachesEveryOperation()
    {
        const LegacyArchive archive{866, {"Отчёты/Итоги.txt", "Отчёты/План.txt", "Привет.txt"}};
        QVERIFY(makeLegacyZip("legacy.zip", archive));
        open("legacy.zip");
        QVERIFY(test::selectRowsByName(*w, *grid, {QStringLiteral("Отчёты")}));
        w->openCurrentRow();
        QCOMPARE(rowNames(), (QStringList{"Итоги.txt", "План.txt"}));

        pickPage(1251);
        auto in1251 = [](const QString &name) { return decodedFrom(encodedIn(name, 866), 1251); };
        // The folder's name changed with the page: the grid is back at the root.
        QCOMPARE(w->currentFolderText(), QString());
        QStringList root{in1251("Отчёты"), in1251("Привет.txt")};
        root.sort();
        QCOMPARE(rowNames(), root);
        QCOMPARE(offeredPages().second, charset::codePageLabel(1251));

        // Extraction writes the names the grid shows.
        QVERIFY(test::selectRowsByName(*w, *grid, {in1251("Привет.txt")}));
        const QString out = m_ui->filePath(QStringLiteral("out"));
        extractInto(out);
        QCOMPARE(filesBelow(out), QStringList{in1251("Привет.txt")});
        QCOMPARE(readFile(out + u'/' + in1251("Привет.txt")),
                 QStringLiteral("Привет.txt").toUtf8());

        // The information window after a test names the page.
        QString shown;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            auto *info = w->findChild<PackInfoDialog *>();
            if (info && info->isVisible()) {
                shown = info->lblNamesEncoding->isVisible() ? info->lblNamesEncoding->text()
                                                            : QStringLiteral("(no row)");
                info->accept();
            }
        });
        closer.start(20);
        w->action(QStringLiteral("TestArch"))->trigger();
        QCOMPARE(shown, charset::codePageLabel(1251));

        // Back to the page found: the original names again.
        pickPage(866);
        QCOMPARE(rowNames(), (QStringList{"Отчёты", "Привет.txt"}));
    }

    // The folder the user is in stays when it exists under the new page's names as well.
    void folderStaysWhenPresent()
    {
        QVERIFY(
            makeZip("mixed.zip", {{"docs/", "", false},
                                  {QByteArray("docs/") + encodedIn("Привет.txt", 866), "a", false},
                                  {"docs/readme.txt", "b", false}}));
        open("mixed.zip");
        QVERIFY(test::selectRowsByName(*w, *grid, {QStringLiteral("docs")}));
        w->openCurrentRow();
        QCOMPARE(rowNames(), (QStringList{"readme.txt", "Привет.txt"}));
        pickPage(1251);
        QCOMPARE(w->currentFolderText(), QStringLiteral("docs"));
        QCOMPARE(rowNames(),
                 (QStringList{"readme.txt", decodedFrom(encodedIn("Привет.txt", 866), 1251)}));
    }

    // A UTF-8-flagged entry among legacy ones keeps its name whatever page is picked; the
    // choice is forgotten when another archive opens.
    void flaggedNamesIgnoreThePageAndChoiceIsPerArchive()
    {
        QVERIFY(makeZip("mixed.zip", {{QStringLiteral("Юникод.txt").toUtf8(), "a", true},
                                      {encodedIn("Привет.txt", 866), "b", false},
                                      {encodedIn("Отчёт за май.doc", 866), "c", false}}));
        QVERIFY(makeLegacyZip("other.zip", LegacyArchive{866, {"Привет.txt"}}));
        open("mixed.zip");
        QCOMPARE(rowNames(), (QStringList{"Отчёт за май.doc", "Привет.txt", "Юникод.txt"}));
        pickPage(1251);
        QVERIFY(rowNames().contains(QStringLiteral("Юникод.txt")));
        QVERIFY(rowNames().contains(decodedFrom(encodedIn("Привет.txt", 866), 1251)));

        w->returnToFileSystem();
        open("other.zip");
        QCOMPARE(rowNames(), QStringList{"Привет.txt"});
        QCOMPARE(w->namesEncoding().codePage, 866);
    }
};

QTEST_MAIN(TestNamesEncoding)
#include "test_names_encoding.moc"
