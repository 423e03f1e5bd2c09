// Archive comments as a user meets them: the panel under the grid when a ".arc" archive
// opens, and the Comment command (Alt+M) with its dialog, which writes what was changed.
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "common/window_under_test.h"
#include "core/settings/strings.h"
#include "gui/app/main_window.h"
#include "gui/comment/comment_dialog.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace bc;

// Each test writes src/a.txt, a two-line comment file and a file to load a comment from. It then
// builds c.arc with that comment, plain.arc without a comment, enc.arc with the password "secret",
// and z.zip, and starts the window.
class TestCommentCommand : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WindowUnderTest> m_ui;
    MainWindow *m_window = nullptr;
    test::RecordingPrompts *m_prompts = nullptr;
    QTreeView *m_grid = nullptr;
    QString m_dir;

    // Read on every call; initTestCase fails at once if BC_ARC is empty.
    static QString arc() { return qEnvironmentVariable("BC_ARC"); }

    bool runArc(const QStringList &args) const { return test::runProgram(m_dir, arc(), args); }

    // The comment arc reads back from the archive.
    QString commentOf(const QString &archive) const
    {
        const QString out = m_dir + QStringLiteral("/read-back.txt");
        // The old output file is removed first, so a file left over from an earlier read cannot
        // pass for this one.
        QFile::remove(out);
        // "(not readable)" tells a failed archiver run apart from an empty comment.
        if (!runArc({"cw", archive, out, "-y"}))
            return QStringLiteral("(not readable)");
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Combines a SHA-256 hash of the contents with the modification time to the millisecond, so
    // rewriting the same bytes still changes the result; a missing file gives an empty value.
    QByteArray stateOf(const QString &archive) const
    {
        QFile file(m_dir + u'/' + archive);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) +
               QFileInfo(file).lastModified().toString(Qt::ISODateWithMs).toUtf8();
    }

    QPlainTextEdit *panelMemo() const
    {
        return m_window->findChild<QPlainTextEdit *>(QStringLiteral("memo"));
    }
    bool panelShown() const
    {
        const auto *caption = m_window->findChild<QLabel *>(QStringLiteral("pnlCommentCaption"));
        // The panel counts as shown only when both its caption and its text box are visible.
        return caption->isVisible() && panelMemo()->isVisible();
    }
    QString notice() const
    {
        const auto *panel = m_window->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        // Empty whenever the message panel is missing or hidden.
        return panel && panel->isVisible() ? panel->text() : QString();
    }

    // Presses Alt+M in the grid; `inDialog` runs once the comment dialog is up and must
    // close it. Returns whether the dialog came up.
    bool pressAltM(const std::function<void(CommentDialog &)> &inDialog)
    {
        bool shown = false;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] {
            // Only a modal CommentDialog counts; any other modal widget is ignored.
            auto *dialog = qobject_cast<CommentDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The timer stops before inDialog runs, so the dialog's own event loop cannot fire
            // this handler a second time.
            timer.stop();
            shown = true;
            inDialog(*dialog);
            // Rejects a dialog that inDialog left open, so the key press always returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        timer.start();
        m_grid->setFocus();
        QTest::keyClick(m_grid, Qt::Key_M, Qt::AltModifier);
        // A read that shows nothing ends before the key returns; give a stray dialog the
        // chance to appear all the same.
        QTest::qWait(50);
        timer.stop();
        return shown;
    }

    bool openInWindow(const QString &archive)
    {
        // Returning to m_dir first puts the archive's row in the grid, whatever folder or archive
        // is open.
        m_window->navigateTo(m_dir);
        return test::openArchiveByName(*m_window, *m_grid, m_dir, archive);
    }

    // QTRY_COMPARE polls because the comment is filled in only after the archive has opened.
    void waitForPanelText(const QString &text) { QTRY_COMPARE(panelMemo()->toPlainText(), text); }

private slots:
    void initTestCase() { QVERIFY2(!arc().isEmpty(), "BC_ARC names the archiver"); }

    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(test::writeTree(m_dir, {{"src/a.txt", "a"},
                                        {"old-comment.txt", "First line\nВторая строка"},
                                        {"loaded.txt", "Loaded from a file"}}));
        QVERIFY(runArc({"a", "c.arc", "a.txt", "-dp" + m_dir + "/src", "-y"}));
        // Gives c.arc the text of old-comment.txt as its comment; the tests below expect exactly
        // that text.
        QVERIFY(runArc({"ch", "c.arc", "-z" + m_dir + "/old-comment.txt", "-y"}));
        QVERIFY(runArc({"a", "plain.arc", "a.txt", "-dp" + m_dir + "/src", "-y"}));
        QVERIFY(runArc({"a", "enc.arc", "a.txt", "-dp" + m_dir + "/src", "-hpsecret", "-y"}));
        QVERIFY(test::runProgram(m_dir + QStringLiteral("/src"), QStringLiteral("7zz"),
                                 {"a", "-bd", "-tzip", "../z.zip", "a.txt"}));
        QVERIFY(m_ui->start());
        m_window = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        m_grid = m_ui->grid;
    }
    void cleanup() { m_ui.reset(); }

    void openingArcShowsItsCommentUnderTheGrid()
    {
        QVERIFY(openInWindow(QStringLiteral("c.arc")));
        waitForPanelText(QStringLiteral("First line\nВторая строка"));
        QVERIFY(panelShown());

        // Back in the folders, no archive is open: no panel.
        m_window->returnToFileSystem();
        QVERIFY(!panelShown());

        // An archive without a comment shows no empty panel.
        QVERIFY(openInWindow(QStringLiteral("plain.arc")));
        // A fixed wait, since the absence of a panel gives nothing to poll for.
        QTest::qWait(200);
        QVERIFY(panelMemo()->toPlainText().isEmpty());
        QVERIFY(!panelShown());
    }

    void panelFollowsTheSetting()
    {
        auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("chkShowComment"));
        QVERIFY(box);
        // With the setting off, the comment is still read into the text box, but the panel stays
        // hidden.
        box->setChecked(false);
        QVERIFY(openInWindow(QStringLiteral("c.arc")));
        waitForPanelText(QStringLiteral("First line\nВторая строка"));
        QVERIFY(!panelShown());
    }

    void encryptedArcOpensWithoutCommentQuestions()
    {
        // The recorded prompt answers with the password enc.arc was built with.
        m_prompts->answer = QStringLiteral("secret");
        QVERIFY(openInWindow(QStringLiteral("enc.arc")));
        QTest::qWait(300);
        // Opening asked the password once, for the listing; the comment read that cannot
        // work on such an archive stays silent.
        QCOMPARE(m_prompts->passwordAsked, QStringList{"enc.arc"});
        QVERIFY(m_prompts->errors.isEmpty());
        QVERIFY(!panelShown());

        // Asked for, the comment of an encrypted archive is refused with the reason.
        QVERIFY(!pressAltM([](CommentDialog &) {}));
        QCOMPARE(m_prompts->errors, QStringList{strings().strlNoComment});
    }

    void commentCommandWritesTheChangedComment()
    {
        QVERIFY(openInWindow(QStringLiteral("c.arc")));
        waitForPanelText(QStringLiteral("First line\nВторая строка"));
        QString shownInDialog;
        QString caption;
        QVERIFY(pressAltM([&](CommentDialog &dialog) {
            shownInDialog = dialog.Memo->toPlainText();
            caption = dialog.windowTitle();
            dialog.Memo->setFocus();
            // Ctrl+A selects the old comment, so the typed text replaces it.
            QTest::keyClick(dialog.Memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog.Memo, QStringLiteral("New comment"));
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        }));
        QCOMPARE(shownInDialog, QStringLiteral("First line\nВторая строка"));
        QCOMPARE(caption, QStringLiteral("Archive c.arc comment"));
        // The archiver reads the comment back from the file, apart from the window.
        QCOMPARE(commentOf(QStringLiteral("c.arc")), QStringLiteral("New comment"));
        QCOMPARE(panelMemo()->toPlainText(), QStringLiteral("New comment"));
        QVERIFY(panelShown());
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void commentLoadedFromFileIsWritten()
    {
        // From the folder view, with the archive selected.
        m_window->navigateTo(m_dir);
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {"plain.arc"}));
        QString startFolder;
        QVERIFY(pressAltM([&](CommentDialog &dialog) {
            QVERIFY(dialog.Memo->toPlainText().isEmpty());
            // Replacing the file chooser keeps a real dialog from opening and records the folder
            // it would start in, which must be the selected archive's folder.
            dialog.chooseCommentFile = [&](QWidget *, const QString &, const QString &folder,
                                           const QString &) {
                startFolder = folder;
                return m_dir + QStringLiteral("/loaded.txt");
            };
            QTest::mouseClick(dialog.btnLoad, Qt::LeftButton);
            QCOMPARE(dialog.Memo->toPlainText(), QStringLiteral("Loaded from a file"));
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        }));
        // The start folder is the one holding plain.arc.
        QCOMPARE(startFolder, m_dir);
        QCOMPARE(commentOf(QStringLiteral("plain.arc")), QStringLiteral("Loaded from a file"));
        // No archive is open: the panel stays hidden.
        QVERIFY(!panelShown());
    }

    void unchangedOrCancelledCommentLeavesTheArchiveAlone_data()
    {
        QTest::addColumn<bool>("pressOk");
        // Pressing OK with the text unchanged, and typing then pressing Escape, must both leave
        // c.arc untouched.
        QTest::newRow("OK without a change") << true;
        QTest::newRow("edited, then closed") << false;
    }
    void unchangedOrCancelledCommentLeavesTheArchiveAlone()
    {
        QFETCH(bool, pressOk);
        QVERIFY(openInWindow(QStringLiteral("c.arc")));
        waitForPanelText(QStringLiteral("First line\nВторая строка"));
        const QByteArray before = stateOf(QStringLiteral("c.arc"));
        // stateOf keeps milliseconds, so after 20 ms a rewrite would carry a later time than the
        // saved one.
        QTest::qWait(20); // a rewrite would show in the modification time
        QVERIFY(pressAltM([&](CommentDialog &dialog) {
            if (pressOk) {
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
                return;
            }
            QTest::keyClicks(dialog.Memo, QStringLiteral("typed"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }));
        QCOMPARE(stateOf(QStringLiteral("c.arc")), before);
        // The panel still shows the original comment in both cases.
        QCOMPARE(panelMemo()->toPlainText(), QStringLiteral("First line\nВторая строка"));
    }

    void zipCommentCommandDoesNothing()
    {
        m_window->navigateTo(m_dir);
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {"z.zip"}));
        const QByteArray before = stateOf(QStringLiteral("z.zip"));
        // For a zip archive, the command opens no dialog, records no error, shows no notice and
        // leaves the file unchanged.
        QVERIFY(!pressAltM([](CommentDialog &) {}));
        QCOMPARE(stateOf(QStringLiteral("z.zip")), before);
        QVERIFY(m_prompts->errors.isEmpty());
        QVERIFY(notice().isEmpty());
    }

    void commandWithoutAnArchiveSaysWhy_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("said");
        // An empty selection and a selection of two archives give the same notice; a single file
        // that is not an archive gives another.
        QTest::newRow("nothing selected") << QStringList() << strings().strlNoSelArchive;
        QTest::newRow("two selected")
            << QStringList{"c.arc", "plain.arc"} << strings().strlNoSelArchive;
        QTest::newRow("not an archive") << QStringList{"loaded.txt"} << strings().strlSelNoArchive;
    }
    void commandWithoutAnArchiveSaysWhy()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, said);
        m_window->navigateTo(m_dir);
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, selected));
        QVERIFY(!pressAltM([](CommentDialog &) {}));
        QCOMPARE(notice(), said);
    }
};

QTEST_MAIN(TestCommentCommand)
#include "test_comment_command.moc"
