// The main window's Virus scan command: the selected entries of an open archive are
// extracted into a private folder of their own and checked in the scan window, against
// the local fake of the scanning service.
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "common/window_under_test.h"
#include "core/settings/working_paths.h"
#include "core/vscan/task_list.h"
#include "fake_service.h"
#include "gui/app/main_window.h"
#include "gui/vscan/scan_tree_model.h"
#include "gui/vscan/scan_window.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace bc;
using bc::test::FakeService;
using vscan::ScanTaskPtr;
namespace service = bc::test::service;

namespace {

// Each site lookup requests this prefix followed by the file's SHA-256 in hex; countTo and
// requestsTo match requests by it.
const QByteArray kSiteReport = "/ru/file/upload/?sha256=";

// QByteArray::toHex gives lower-case hex, the same form as the text after the '=' in each request.
QByteArray sha256Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

// QtTest runs init before and cleanup after every test function, so each test gets a fresh main
// window, fake service and work folder.
class TestScanFromArchive : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WindowUnderTest> m_ui;
    std::unique_ptr<FakeService> m_fake;
    // The three raw pointers are borrowed from m_ui and become dangling once cleanup resets it.
    MainWindow *m_window = nullptr;
    test::RecordingPrompts *m_prompts = nullptr;
    QTreeView *m_grid = nullptr;
    QString m_dir;

    // A failing QVERIFY returns only from this helper; the calling test carries on and fails on
    // its next check.
    void pressVirusScan()
    {
        auto *button = m_window->findChild<QToolButton *>(QStringLiteral("btnVScan"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ScanWindow *scanWindow() const
    {
        // Null until the first Virus scan command creates the window as a child of the main
        // window.
        return m_window->findChild<ScanWindow *>(QStringLiteral("frmVScan"));
    }
    QLabel *mainNotice() const
    {
        return m_window->centralWidget()->findChild<QLabel *>(QStringLiteral("pnlMsg"));
    }

    // A ".arc" name is built by the archiver named in BC_ARC, run in m_dir with the source folder
    // given in its -dp argument; any other name is built by 7zz, run inside src. Both archives
    // hold a.txt, other.txt and docs. Returns an empty path when the tool fails.
    QString makeArchive(const QString &name)
    {
        const QString path = m_dir + u'/' + name;
        if (name.endsWith(QLatin1String(".arc"))) {
            if (!test::runProgram(
                    m_dir, qEnvironmentVariable("BC_ARC"),
                    {"a", name, "a.txt", "other.txt", "docs", "-dp" + m_dir + "/src", "-y"}))
                return {};
        } else if (!test::runProgram(m_dir + QStringLiteral("/src"), QStringLiteral("7zz"),
                                     {"a", "-bd", path, "a.txt", "other.txt", "docs"})) {
            return {};
        }
        return path;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_fake = std::make_unique<FakeService>();
        // Every GET under the site-report prefix gets the same canned answer, whatever hash it
        // carries.
        m_fake->on("GET", kSiteReport, {service::siteKnown(0, 70, "2024-01-31 09:05:00")});
        // Both addresses point at the fake before start(), so no scan traffic goes anywhere else.
        qputenv("BRINDLECAP_VSCAN_API", m_fake->root().toUtf8());
        qputenv("BRINDLECAP_VSCAN_SITE", m_fake->root().toUtf8());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(test::writeTree(
            m_dir + QStringLiteral("/src"),
            {{"a.txt", "alpha"}, {"other.txt", "not chosen"}, {"docs/c.txt", "gamma"}}));
        QVERIFY(m_ui->start());
        m_window = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        m_grid = m_ui->grid;
        m_window->resize(900, 600);
    }
    void cleanup()
    {
        // The main window and its scan window go before the fake service.
        m_ui.reset();
        m_fake.reset();
    }

    // The same test runs once for each archive format.
    void scansTheSelectedEntries_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("7z") << "s.7z";
        QTest::newRow("arc") << "s.arc";
    }
    void scansTheSelectedEntries()
    {
        QFETCH(QString, archive);
        QVERIFY(!makeArchive(archive).isEmpty());
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, archive));
        QVERIFY(test::selectRowsByName(*m_window, *m_grid,
                                       {QStringLiteral("a.txt"), QStringLiteral("docs")}));
        pressVirusScan();
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));

        ScanWindow *window = scanWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->parent(), m_window);
        // Selecting the docs folder scans the one file inside it, so two tasks come from two
        // selected rows.
        QCOMPARE(window->model()->fileCount(), 2);

        // The files lie in a new folder of the private view folder, as in the archive.
        const QString view = viewFolder(m_window->workingFolder());
        const QList<ScanTaskPtr> tasks = window->taskList()->tasks();
        // The folder created for this scan: the parent of the first task's file.
        const QFileInfo folder(QFileInfo(tasks[0]->fileName()).absolutePath());
        QCOMPARE(folder.absolutePath(), QDir(view).absolutePath());
        QVERIFY(folder.fileName().startsWith(QLatin1String("Tmp$")));
        // The extraction folder may have no group-read, other-read or other-write permission bits.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QStringList names;
        for (const ScanTaskPtr &task : tasks)
            names << QDir(folder.absoluteFilePath()).relativeFilePath(task->fileName());
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("a.txt"), QStringLiteral("docs/c.txt")}));

        // Both files are asked about, the one left unselected never.
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->countTo(kSiteReport) == 2, 30000);
        QStringList asked;
        for (const auto &request : m_fake->requestsTo(kSiteReport))
            asked << QString::fromLatin1(request.target.mid(kSiteReport.size()));
        asked.sort();
        QStringList wanted{QString::fromLatin1(sha256Of("alpha")),
                           QString::fromLatin1(sha256Of("gamma"))};
        wanted.sort();
        QCOMPARE(asked, wanted);
        QTRY_COMPARE_WITH_TIMEOUT(window->model()->index(0, 1).data().toString(),
                                  QStringLiteral("complete"), 30000);

        // A second scan adds its files to the same window, from another folder.
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {QStringLiteral("other.txt")}));
        pressVirusScan();
        // The same window object is reused; its count grows from 2 to 3, and the new file lies
        // outside the first scan's folder.
        QCOMPARE(scanWindow(), window);
        QCOMPARE(window->model()->fileCount(), 3);
        QVERIFY(QFileInfo(window->taskList()->tasks().last()->fileName()).absolutePath() !=
                folder.absoluteFilePath());
    }

    // A plain folder is not an archive: the command only shows a notice, opens no window and sends
    // no request.
    void browsingFoldersStartsNothing()
    {
        m_window->navigateTo(m_dir + QStringLiteral("/src"));
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {QStringLiteral("a.txt")}));
        pressVirusScan();
        QVERIFY(mainNotice()->isVisible());
        QCOMPARE(mainNotice()->text(), QStringLiteral("For files in archive only"));
        QVERIFY(!scanWindow());
        // Gives any request that the command might have started time to reach the fake before the
        // count is checked.
        QTest::qWait(100);
        QCOMPARE(m_fake->requests().size(), 0);
    }

    void nothingSelectedInAnArchive()
    {
        QVERIFY(!makeArchive(QStringLiteral("s.7z")).isEmpty());
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, QStringLiteral("s.7z")));
        m_grid->selectionModel()->clearSelection();
        pressVirusScan();
        QVERIFY(mainNotice()->isVisible());
        QCOMPARE(mainNotice()->text(), QStringLiteral("Select any item"));
        // The window comes up, but nothing is scanned.
        QVERIFY(scanWindow() && scanWindow()->isVisible());
        // The window exists but has no task list, because no task was added.
        QVERIFY(!scanWindow()->taskList());
    }
};

QTEST_MAIN(TestScanFromArchive)
#include "test_scan_from_archive.moc"
