/*
 * Widget tests of the add dialog, driven through AddDialogFixture. Each slot gets a fresh fixture
 * from init, fills the form with open(), sets controls and presses OK. It then checks the form
 * state, the errors recorded by the fixture's prompts, the summary collected by clickOk, and the
 * files left in work. Console-archiver results are verified with arc, and rar results with 7zz.
 * Failure and cancel cases require that existing archives and other users' files stay byte for
 * byte as they were, with no work file left behind.
 */
#include "add_dialog_fixture.h"

#include "gui/app/main_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace bc;
using namespace bc::test;

class TestAddDialog : public QObject
{
    Q_OBJECT
private:
    // Recreated by init before every slot and destroyed by cleanup, so no dialog state carries
    // over between tests.
    std::unique_ptr<AddDialogFixture> f;

    // Lists only plain and hidden files directly in work, sorted by name. The src folder never
    // appears, so tests can assert that nothing but the expected archive remains, hidden temporary
    // files included.
    QStringList workFiles() const
    {
        return QDir(f->work).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void init()
    {
        f = std::make_unique<AddDialogFixture>();
        // A failing check in init marks the slot failed and skips its body.
        QVERIFY(f->ok);
    }
    void cleanup() { f.reset(); }

    void optionControlsFollowTheType()
    {
        f->open({"a.txt", "b.bin"});
        // Two entries offer six types, while a single file offers nine; gzip is one of the types
        // missing here.
        QCOMPARE(f->form->cbArchType->count(), 6);
        QCOMPARE(f->form->cbArchType->findText("gzip"), -1);
        // Non-default compression, encryption and name-encryption settings are made before
        // switching to tar. Coming back to 7z then shows they were kept, while tar disabled and
        // blanked them.
        f->form->cbCompression->setCurrentIndex(1);
        f->form->cbEncryption->setCurrentIndex(0);
        f->form->chkFileNameEncryption->setChecked(true);
        f->chooseType("tar");
        QVERIFY(!f->form->cbCompression->isEnabled());
        QVERIFY(!f->form->cbEncryption->isEnabled());
        QVERIFY(!f->form->chkFileNameEncryption->isEnabled());
        QCOMPARE(f->form->cbCompression->currentText(), QString());
        QVERIFY(!f->form->chkFileNameEncryption->isChecked());
        QVERIFY(f->form->edPassword->isEnabled());
        QCOMPARE(f->form->edArchName->text(), QString("src.tar"));
        f->chooseType("7z");
        QCOMPARE(f->form->cbCompression->currentIndex(), 1);
        QCOMPARE(f->form->cbEncryption->currentIndex(), 0);
        QVERIFY(f->form->chkFileNameEncryption->isChecked());
        QCOMPARE(f->form->edArchName->text(), QString("src.7z"));

        // One file shows all nine types; leaving a single-stream type renames back.
        f->form->hide();
        f->open({"a.txt"});
        QCOMPARE(f->form->cbArchType->count(), 9);
        // The proposed name uses the single file's base name, so a.txt gives a.7z. gzip appends
        // its suffix to the full name, giving a.txt.gzip.
        QCOMPARE(f->form->edArchName->text(), QString("a.7z"));
        f->chooseType("gzip");
        QCOMPARE(f->form->edArchName->text(), QString("a.txt.gzip"));
        f->chooseType("zip");
        QCOMPARE(f->form->edArchName->text(), QString("a.zip"));

        // A type the next selection's list lacks falls back to "7z".
        f->chooseType("xz");
        f->form->hide();
        f->open({"a.txt", "docs/"});
        // xz is still selected from before, but a file plus a folder does not offer it, so the
        // type falls back and compression is enabled again.
        QCOMPARE(f->form->cbArchType->currentText(), QString("7z"));
        QVERIFY(f->form->cbCompression->isEnabled());
    }

    void zipNamesItsCipherNextToThePassword()
    {
        f->open({"a.txt", "b.bin"});
        // Found by object name; QVERIFY stops the test before a missing label is dereferenced.
        const QLabel *hint = f->form->findChild<QLabel *>("lblZipEncryption");
        QVERIFY(hint);
        QCOMPARE(f->form->cbArchType->currentText(), QString("7z"));
        QVERIFY(!hint->isVisible());
        f->form->cbArchType->setFocus();
        // Typing into the focused combo box selects by keyboard search, the way a user would. The
        // visibility checks rely on the form being shown by open.
        QTest::keyClicks(f->form->cbArchType, "zip");
        QCOMPARE(f->form->cbArchType->currentText(), QString("zip"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QString("Zip archives are encrypted with AES-256."));
        QCOMPARE(f->form->edArchName->text(), QString("src.zip"));
        // Down moves to the next entry, rar, and the hint must hide again.
        QTest::keyClick(f->form->cbArchType, Qt::Key_Down);
        QCOMPARE(f->form->cbArchType->currentText(), QString("rar"));
        QVERIFY(!hint->isVisible());

        // A zip chosen by browsing says it too.
        f->form->chooseArchiveFile = [&](QWidget *, const QString &, const QString &,
                                         const QString &) { return f->work + "/old.zip"; };
        f->form->btnBrowse->click();
        QVERIFY(hint->isVisible());
    }

    void showPasswordHidesTheRetypeBox()
    {
        f->open({"a.txt"});
        QCOMPARE(f->form->edPassword->echoMode(), QLineEdit::Password);
        f->form->chkPasswordShow->click();
        QCOMPARE(f->form->edPassword->echoMode(), QLineEdit::Normal);
        // The retype box and its label hide while the password is shown, and return when the box
        // is unchecked again.
        QVERIFY(!f->form->edPassword2->isVisible());
        QVERIFY(!f->form->lblPassword2->isVisible());
        f->form->chkPasswordShow->click();
        QVERIFY(f->form->edPassword2->isVisible());
    }

    void browseTakesTheChosenFileAndItsType()
    {
        f->open({"a.txt", "b.bin"});
        QString startFile;
        // Captures the start path given to the chooser. A bare name in the edit is resolved
        // against the source folder, giving src/mine.7z.
        f->form->chooseArchiveFile = [&](QWidget *, const QString &, const QString &start,
                                         const QString &) {
            startFile = start;
            return f->work + "/old.zip";
        };
        f->form->edArchName->setText("mine.7z");
        f->form->btnBrowse->click();
        QCOMPARE(startFile, f->src + "/mine.7z");
        // The chosen file replaces the name, and its extension sets the type; zip then disables
        // the encryption choice.
        QCOMPARE(f->form->edArchName->text(), f->work + "/old.zip");
        QCOMPARE(f->form->cbArchType->currentText(), QString("zip"));
        QVERIFY(!f->form->cbEncryption->isEnabled());
    }

    void okChecksTheInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QString>("message");
        // A name of only spaces is rejected as empty. Retyped passwords that differ only in letter
        // case are also rejected.
        QTest::newRow("empty name") << "   "
                                    << ""
                                    << ""
                                    << "Please set archive name";
        QTest::newRow("passwords differ") << "x.7z"
                                          << "secret"
                                          << "secreT"
                                          << "Please set correct password";
    }
    void okChecksTheInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, retyped);
        QFETCH(QString, message);
        // Each row must stop at validation: the form stays open, there is no summary, src is
        // unchanged and nothing is written to work.
        f->open({"a.txt", "docs/"});
        f->form->edArchName->setText(name);
        f->form->edPassword->setText(password);
        f->form->edPassword2->setText(retyped);
        f->clickOk();
        QCOMPARE(f->prompts->errors, QStringList{message});
        QVERIFY(f->form->isVisible());
        QVERIFY(!f->summary);
        // QDir::Files leaves out the docs folder, so only the two top-level files are expected.
        QCOMPARE(QDir(f->src).entryList(QDir::Files), (QStringList{"a.txt", "b.bin"}));
        QVERIFY(workFiles().isEmpty());
    }

    void consoleAddAsArc_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("stored");
        // stored holds names that must appear in the arc listing; the folder rows check that
        // nested files keep their docs/ paths.
        QTest::newRow("files") << QStringList{"a.txt", "b.bin"} << QStringList{"a.txt", "b.bin"};
        QTest::newRow("folder") << QStringList{"docs/"}
                                << QStringList{"docs/c.txt", "docs/deep/d.txt"};
        QTest::newRow("file and folder")
            << QStringList{"b.bin", "docs/"} << QStringList{"b.bin", "docs/deep/d.txt"};
    }
    void consoleAddAsArc()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, stored);
        f->open(names);
        f->chooseType("arc");
        const QString archive = f->work + "/out.arc";
        f->form->edArchName->setText(archive);
        f->clickOk();
        // On failure, QVERIFY2 prints every recorded error, one per line.
        QVERIFY2(f->prompts->errors.isEmpty(), qPrintable(f->prompts->errors.join('\n')));
        QVERIFY(!f->form->isVisible());
        QCOMPARE(f->form->result(), int(QDialog::Accepted));
        QVERIFY(f->summary);
        QCOMPARE(f->summary->archiveName, archive);
        QVERIFY(!f->summary->outputFiles.isEmpty());
        // -y answers any question, so a prompt cannot stall the two-minute wait.
        const ToolRun test = arc({"t", archive, "-y"});
        QVERIFY2(test.exitCode == 0, qPrintable(test.out));
        const ToolRun list = arc({"l", archive});
        for (const QString &name : stored)
            QVERIFY2(list.out.contains(name), qPrintable(list.out));
        // Only out.arc remains, so any work file of the console add was removed.
        QCOMPARE(workFiles(), QStringList{"out.arc"});
    }

    void consoleAddTrimsThePassword()
    {
        f->open({"a.txt", "docs/"});
        f->chooseType("arc");
        const QString archive = f->work + "/locked.arc";
        f->form->edArchName->setText(archive);
        // Both boxes have leading spaces. The console add trims them, so the archive opens with
        // secret and not with the spaced text.
        f->form->edPassword->setText("  secret");
        f->form->edPassword2->setText("  secret");
        // With the summary hidden, summary stays empty here even on success.
        f->settings()->chkHideInform->setChecked(true);
        f->clickOk();
        QVERIFY(f->prompts->errors.isEmpty());
        QVERIFY(!f->summary);
        QCOMPARE(arc({"t", archive, "-psecret", "-y"}).exitCode, 0);
        QVERIFY(arc({"t", archive, "-p  secret", "-y"}).exitCode != 0);
    }

    void consoleAddAsRarGoesThroughZip_data()
    {
        QTest::addColumn<bool>("zipExists");
        QTest::newRow("no zip of that name") << false;
        QTest::newRow("x.zip exists") << true;
    }
    void consoleAddAsRarGoesThroughZip()
    {
        QFETCH(bool, zipExists);
        // With zipExists, a file named x.zip is already in work. Per the test name, the rar add
        // goes through zip, so that file must end up kept byte for byte, neither overwritten nor
        // removed.
        const QByteArray foreign("not ours, keep it");
        if (zipExists)
            QVERIFY(writeFile(f->work + "/x.zip", foreign));
        f->open({"a.txt", "docs/"});
        f->chooseType("rar");
        f->form->edArchName->setText(f->work + "/x.rar");
        f->clickOk();
        QVERIFY2(f->prompts->errors.isEmpty(), qPrintable(f->prompts->errors.join('\n')));
        QVERIFY(f->summary);
        QCOMPARE(f->summary->archiveName, f->work + "/x.rar");
        // The expected list depends on the row: x.rar alone, or x.rar next to the user's x.zip.
        QCOMPARE(workFiles(), zipExists ? (QStringList{"x.rar", "x.zip"}) : QStringList{"x.rar"});
        if (zipExists)
            QCOMPARE(readFile(f->work + "/x.zip"), foreign);
        // 7zz must test x.rar cleanly, and its listing must hold the nested docs/deep/d.txt.
        const ToolRun test = sevenZip({"t", f->work + "/x.rar"});
        QVERIFY2(test.exitCode == 0, qPrintable(test.out));
        const ToolRun list = sevenZip({"l", f->work + "/x.rar"});
        QVERIFY2(list.out.contains("docs/deep/d.txt"), qPrintable(list.out));
    }

    void failedRarAddGivesTheUsersFileBack()
    {
        // Not an archive: the console archiver refuses to update it.
        const QByteArray mine("my own file named .rar, not a zip at all");
        QVERIFY(writeFile(f->work + "/x.rar", mine));
        f->open({"a.txt"});
        f->chooseType("rar");
        f->form->edArchName->setText(f->work + "/x.rar");
        f->clickOk();
        // Exactly one error is recorded, the archiver's text starting with ERROR:. The user's
        // x.rar must be unchanged, with nothing else left in work.
        QCOMPARE(f->prompts->errors.size(), 1);
        QVERIFY2(f->prompts->errors.first().startsWith("ERROR:"),
                 qPrintable(f->prompts->errors.first()));
        QVERIFY(!f->summary);
        QCOMPARE(workFiles(), QStringList{"x.rar"});
        QCOMPARE(readFile(f->work + "/x.rar"), mine);
    }

    void consoleAddWithoutTheArchivesPasswordFails()
    {
        const QString archive = f->work + "/locked.arc";
        // Creates locked.arc with the console archiver, passing the password secret and naming
        // files relative to src via -dp. The dialog then adds without a password.
        QCOMPARE(arc({"a", archive, "a.txt", "-dp" + f->src, "-hpsecret", "-y"}).exitCode, 0);
        const QByteArray before = readFile(archive);
        f->open({"b.bin"});
        f->chooseType("arc");
        f->form->edArchName->setText(archive);
        f->clickOk();
        QCOMPARE(f->prompts->errors.size(), 1);
        QVERIFY2(f->prompts->errors.first().startsWith("ERROR:"),
                 qPrintable(f->prompts->errors.first()));
        QVERIFY(!f->summary);
        // The failed add must leave the archive byte-identical and no other file in work.
        QCOMPARE(readFile(archive), before);
        QCOMPARE(workFiles(), QStringList{"locked.arc"});
    }

    void cancelledConsoleAddKeepsTheArchive()
    {
        const QString archive = f->work + "/keep.arc";
        QCOMPARE(arc({"a", archive, "a.txt", "-dp" + f->src, "-y"}).exitCode, 0);
        const QByteArray before = readFile(archive);
        // Takes the archiver seconds at the best level.
        QVERIFY(writeRandomFile(f->src + "/big.bin", 6, 7));

        // Answers the cancel confirmation with yes; the test later checks that exactly one
        // question was asked.
        f->prompts->yesNoAnswer = true;
        ProgressDialog *progress = f->progress();
        QTimer canceller;
        // Cancel once the archiver is writing its work file: its percentage follows the
        // blocks written and may first move near the end.
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (progress->isVisible() &&
                !QDir(f->work).entryList({"arcwork*.tmp"}, QDir::Files | QDir::Hidden).isEmpty()) {
                // Stopping first keeps a later timeout from cancelling again while cancelOperation
                // waits on its confirmation.
                canceller.stop();
                progress->cancelOperation();
            }
        });
        // Started before the click, because clickOk returns only after the add, so the 10 ms
        // polling must run during that wait.
        canceller.start(10);
        f->open({"big.bin"});
        f->chooseType("arc");
        f->form->edArchName->setText(archive);
        f->clickOk();
        QCOMPARE(f->prompts->yesNoAsked.size(), 1);
        // MyResult records that the operation ended as aborted.
        QCOMPARE(progress->MyResult, int(ProgressDialog::kAborted));
        QVERIFY(!f->summary);
        QCOMPARE(readFile(archive), before);
        // keep.arc is byte-identical and the work file is gone, so cancelling restored the earlier
        // archive.
        QCOMPARE(workFiles(), QStringList{"keep.arc"});
        QVERIFY(!f->form->isActive());
    }

    void addSingleFileAddsIntoAnArcArchive()
    {
        const QString archive = f->work + "/one.arc";
        QCOMPARE(arc({"a", archive, "a.txt", "-dp" + f->src, "-y"}).exitCode, 0);
        // Adds c.txt from src/docs into the existing archive under inner, without showing the
        // form, and expects kFinished.
        QCOMPARE(f->form->addSingleFile(archive, "c.txt", QString(), f->src + "/docs", "inner"),
                 int(ProgressDialog::kFinished));
        const ToolRun list = arc({"l", archive});
        QVERIFY2(list.out.contains("inner/c.txt"), qPrintable(list.out));
        QVERIFY(!f->form->isVisible());

        // A missing file: the archiver's error is told and the outcome says so.
        QVERIFY(writeFile(f->work + "/broken.arc", "no archive"));
        // broken.arc holds plain text, so the archiver fails. The call returns kRetry, and exactly
        // one error is recorded.
        QCOMPARE(f->form->addSingleFile(f->work + "/broken.arc", "a.txt", QString(), f->src, ""),
                 int(ProgressDialog::kRetry));
        QCOMPARE(f->prompts->errors.size(), 1);
    }
};

QTEST_MAIN(TestAddDialog)
#include "test_add_dialog.moc"
