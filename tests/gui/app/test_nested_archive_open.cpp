// A double-click on an archive inside the open archive opens it in the window: the members
// of a .deb, each a compressed tar, show their trees; going up from the inner archive's top
// shows the outer one again.
#include "common/grid_selection.h"
#include "common/recording_shell_launcher.h"
#include "common/shell_run.h"
#include "common/window_under_test.h"
#include "gui/app/main_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

using namespace bc;

class TestNestedArchiveOpen : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WindowUnderTest> m_ui;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QString m_dir;
    test::RecordingPrompts *m_prompts = nullptr;

    // outer.7z holding sub/inner.zip (with a.txt) and sub/other.txt, opened down to the
    // inner archive's top.
    bool openInnerArchive()
    {
        if (!test::runShell(m_dir,
                            QStringLiteral("mkdir -p in out/sub && printf 'a' > in/a.txt && "
                                           "printf 'o' > out/sub/other.txt && "
                                           "(cd in && 7zz a -bd -tzip ../out/sub/inner.zip a.txt) "
                                           ">/dev/null && (cd out && 7zz a -bd ../outer.7z sub) "
                                           ">/dev/null && rm -r in out")) ||
            !test::openArchiveByName(*w, *grid, m_dir, QStringLiteral("outer.7z")) ||
            !doubleClick(QStringLiteral("sub")) ||
            !QTest::qWaitFor([this] { return rowNames().contains(QStringLiteral("inner.zip")); }) ||
            !doubleClick(QStringLiteral("inner.zip")) || !waitForListing())
            return false;
        return QTest::qWaitFor([this] { return rowNames() == QStringList{"a.txt"}; });
    }

    QString edText() const { return w->findChild<QLineEdit *>(QStringLiteral("ed"))->text(); }

    QStringList rowNames() const { return test::shownEntryNames(*w); }
    bool doubleClick(const QString &name) { return test::doubleClickRow(*w, *grid, name); }

    bool waitForListing()
    {
        return QTest::qWaitFor([this] { return !w->isListing(); }, 30000);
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

    void debMembersOpenAsTheirTrees_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("root");
        QTest::newRow("data.tar.zst") << "data.tar.zst" << QStringList{"usr"};
        QTest::newRow("control.tar.xz") << "control.tar.xz" << QStringList{"control", "md5sums"};
    }
    void debMembersOpenAsTheirTrees()
    {
        QFETCH(QString, member);
        QFETCH(QStringList, root);
        platform::RecordingShellLauncher launcher;
        QVERIFY(test::runShell(
            m_dir, QStringLiteral(
                       "mkdir -p ctl data/usr/share/doc/t && printf 'Package: t\\n' > ctl/control "
                       "&& printf 'x\\n' > ctl/md5sums && printf 'doc' > data/usr/share/doc/t/"
                       "readme && printf '2.0\\n' > debian-binary && "
                       "tar -C ctl -cf - control md5sums | xz > control.tar.xz && "
                       "tar -C data -cf - usr | zstd -q > data.tar.zst && "
                       "ar rc t.deb debian-binary control.tar.xz data.tar.zst && "
                       "rm -r ctl data debian-binary control.tar.xz data.tar.zst")));
        QVERIFY(test::openArchiveByName(*w, *grid, m_dir, QStringLiteral("t.deb")));
        QVERIFY(rowNames().contains(member));

        QVERIFY(doubleClick(member));
        QVERIFY(waitForListing());
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Brindlecap - ") + member);
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(rowNames(), root);
        // Opened in the window, not handed to another program.
        QVERIFY(launcher.calls.isEmpty());
        QVERIFY(m_prompts->errors.isEmpty());

        // Down into the tree by double-clicks too.
        if (root.contains(QStringLiteral("usr"))) {
            QVERIFY(doubleClick(QStringLiteral("usr")));
            QTRY_COMPARE(rowNames(), QStringList{"share"});
        }
    }

    // Backspace at the top of an inner archive goes back into the archive it came from, to
    // the folder that holds it with its row current; from the top of that one, to the
    // folder on disk.
    void upLeavesAnInnerArchiveForTheOuterOne()
    {
        QVERIFY(openInnerArchive());

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backspace);
        QVERIFY(waitForListing());
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Brindlecap - outer.7z"));
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(edText(), QStringLiteral("sub"));
        QCOMPARE(rowNames(), (QStringList{"inner.zip", "other.txt"}));
        const QModelIndex current = grid->currentIndex();
        QVERIFY(current.isValid());
        QCOMPARE(current.siblingAtColumn(0).data().toString(), QStringLiteral("inner.zip"));

        QTest::keyClick(grid, Qt::Key_Backspace);
        QTRY_COMPARE(rowNames(), QStringList{"sub"});
        QTest::keyClick(grid, Qt::Key_Backspace);
        QTRY_VERIFY(w->isFileSystemView());
        QCOMPARE(QDir(edText()).absolutePath(), QDir(m_dir).absolutePath());
        QVERIFY(m_prompts->errors.isEmpty());
    }

    // The inner archive is a copy in the view folder: a delete or rename there would never
    // reach the outer archive, so it is refused, with the reason, before anything is asked.
    void innerArchiveRefusesChanges_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("F2") << int(Qt::Key_F2);
    }
    void innerArchiveRefusesChanges()
    {
        QFETCH(int, key);
        QVERIFY(openInnerArchive());
        const auto bytesOf = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString copy = w->openArchivePath();
        const QByteArray before = bytesOf(copy);
        QVERIFY(!before.isEmpty());
        QVERIFY(test::selectRowsByName(*w, *grid, {QStringLiteral("a.txt")}));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key));
        const auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->text(),
                 QStringLiteral("inner.zip was opened from inside outer.7z: a change "
                                "to it would not reach outer.7z. Extract it to "
                                "change it."));
        QVERIFY(m_prompts->yesNoAsked.isEmpty());
        QCOMPARE(rowNames(), QStringList{"a.txt"});
        QCOMPARE(bytesOf(copy), before);
    }

    // An inner file that only looks like an archive leaves the outer archive on show.
    void brokenInnerArchiveKeepsTheOuterOne()
    {
        QVERIFY(test::runShell(m_dir,
                               QStringLiteral("mkdir -p out && printf 'PK\\003\\004broken' > "
                                              "out/bad.zip && printf 'o' > out/other.txt && "
                                              "(cd out && 7zz a -bd ../outer.7z bad.zip other.txt) "
                                              ">/dev/null && rm -r out")));
        QVERIFY(test::openArchiveByName(*w, *grid, m_dir, QStringLiteral("outer.7z")));
        QVERIFY(doubleClick(QStringLiteral("bad.zip")));
        QVERIFY(waitForListing());
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Brindlecap - outer.7z"));
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(rowNames(), (QStringList{"bad.zip", "other.txt"}));
        // Up from there is the folder on disk: the failed one left nothing to return to.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backspace);
        QTRY_VERIFY(w->isFileSystemView());
        QCOMPARE(QDir(edText()).absolutePath(), QDir(m_dir).absolutePath());
    }

    // Every compressed tar the window can show opens on a double-click in a folder, not
    // only the endings of the archive-type table.
    void compressedTarsOnDiskOpenByDoubleClick_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("compressor");
        QTest::newRow(".tar.zst") << "t.tar.zst"
                                  << "zstd -q";
        QTest::newRow(".tzst") << "t.tzst"
                               << "zstd -q";
        QTest::newRow(".txz") << "t.txz"
                              << "xz";
    }
    void compressedTarsOnDiskOpenByDoubleClick()
    {
        QFETCH(QString, name);
        QFETCH(QString, compressor);
        platform::RecordingShellLauncher launcher;
        QVERIFY(test::runShell(m_dir, "mkdir -p tree/docs && printf 'x' > tree/docs/a.txt && "
                                      "tar -C tree -cf - docs | " +
                                          compressor + " > " + name + " && rm -r tree"));
        w->navigateTo(m_dir);
        QTRY_VERIFY(rowNames().contains(name));
        QVERIFY(doubleClick(name));
        QVERIFY(waitForListing());
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Brindlecap - ") + name);
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(rowNames(), QStringList{"docs"});
        QVERIFY(launcher.calls.isEmpty());
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void otherFilesStillOpenWithTheirProgram()
    {
        platform::RecordingShellLauncher launcher;
        QVERIFY(test::runShell(m_dir, QStringLiteral("printf 'text' > notes.txt && "
                                                     "tar -czf t.tar.gz notes.txt")));
        QVERIFY(test::openArchiveByName(*w, *grid, m_dir, QStringLiteral("t.tar.gz")));
        QCOMPARE(rowNames(), QStringList{"notes.txt"});
        QVERIFY(doubleClick(QStringLiteral("notes.txt")));
        QTRY_COMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls.first().verb, QStringLiteral("open"));
        QVERIFY(launcher.calls.first().args.first().endsWith(QStringLiteral("/notes.txt")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Brindlecap - t.tar.gz"));
    }
};

QTEST_MAIN(TestNestedArchiveOpen)
#include "test_nested_archive_open.moc"
