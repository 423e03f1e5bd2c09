/*
 * Tests of the add dialog's in-process path and of its saved profile, using the same fixture. For
 * each type written this way, pressing OK must yield one archive that 7zz tests cleanly. Its
 * sorted entry list comes from listed(), and single-stream results are extracted and compared with
 * the source. Other slots cover the compact progress when started from the file manager, untrimmed
 * passwords, a failed and a cancelled add, adding into an open archive via presetAddIntoArchive,
 * and saving and loading an add profile kept in the favorites file.
 */
#include "add_dialog_fixture.h"

#include "gui/add/add_profile.h"
#include "gui/app/main_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace bc;
using namespace bc::test;

namespace {

// Paths of the entries `7zz l -slt` lists, folders with a trailing "/".
QStringList listed(const QString &archive, const QString &password = QString())
{
    // -slt prints one "Key = value" line per property for each entry, after a dashed separator
    // that ends the archive's own block.
    QStringList args{"l", "-slt", archive};
    // A null password adds no switch; an empty but non-null one adds a bare -p.
    if (!password.isNull())
        args << "-p" + password;
    const ToolRun run = sevenZip(args);
    QStringList names;
    bool entries = false; // past the archive's own block
    for (const QString &raw : run.out.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith("----------"))
            entries = true;
        else if (entries && line.startsWith("Path = "))
            names << line.mid(7);
        else if (entries && !names.isEmpty() &&
                 (line == "Folder = +" || line.startsWith("Attributes = D")) &&
                 !names.last().endsWith('/'))
            names.last() += '/';
    }
    // Sorted so comparisons do not depend on the order in which 7zz lists entries.
    names.sort();
    return names;
}

} // namespace

class TestAddLibrary : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AddDialogFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<AddDialogFixture>();
        QVERIFY(f->ok);
    }
    void cleanup() { f.reset(); }

    void libraryTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("stored");
        // tree selects a file and a folder; withFolders is what listed must return, with folders
        // marked by a trailing slash.
        const QStringList tree{"a.txt", "docs/"};
        const QStringList withFolders{"a.txt", "docs/", "docs/c.txt", "docs/deep/",
                                      "docs/deep/d.txt"};
        QTest::newRow("7z") << "7z" << tree << withFolders;
        QTest::newRow("zip") << "zip" << tree << withFolders;
        QTest::newRow("wim") << "wim" << tree << withFolders;
        // tar is handed files only: no folder entries of their own.
        QTest::newRow("tar") << "tar" << tree
                             << QStringList{"a.txt", "docs/c.txt", "docs/deep/d.txt"};
        QTest::newRow("gzip") << "gzip" << QStringList{"b.bin"} << QStringList{"b.bin"};
        // bzip2 and xz pass an empty stored list, which skips the listing comparison; only the
        // integrity test and the extracted content are checked.
        QTest::newRow("bzip2") << "bzip2" << QStringList{"b.bin"} << QStringList{};
        QTest::newRow("xz") << "xz" << QStringList{"b.bin"} << QStringList{};
    }
    void libraryTypes()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        QFETCH(QStringList, stored);
        f->open(names);
        f->chooseType(type);
        // The archive is named out.<type>, so work must afterwards hold exactly that one file.
        const QString archive = f->work + "/out." + type;
        f->form->edArchName->setText(archive);
        f->clickOk();
        QVERIFY2(f->prompts->errors.isEmpty(), qPrintable(f->prompts->errors.join('\n')));
        QVERIFY(!f->form->isVisible());
        QVERIFY(!f->progress()->isVisible());
        // Compared with the fixed value this path sets; fromTheShellTheProgressIsCompact expects a
        // different one when started from the file manager.
        QCOMPARE(f->progress()->displayCase, 9);
        QCOMPARE(QDir(f->work).entryList(QDir::Files), QStringList{"out." + type});
        const ToolRun test = sevenZip({"t", archive});
        QVERIFY2(test.exitCode == 0, qPrintable(test.out));
        if (!stored.isEmpty())
            QCOMPARE(listed(archive), stored);
        // Single-stream results hold the file itself.
        if (names == QStringList{"b.bin"}) {
            QCOMPARE(sevenZip({"e", "-o" + f->work + "/x", archive}).exitCode, 0);
            const QStringList extracted = QDir(f->work + "/x").entryList(QDir::Files);
            QCOMPARE(extracted.size(), 1);
            QCOMPARE(readFile(f->work + "/x/" + extracted.first()), readFile(f->src + "/b.bin"));
        }
    }

    void fromTheShellTheProgressIsCompact()
    {
        // Set before open, so the add runs as one started from the file manager.
        f->form->startedFromFileManager = true;
        f->open({"a.txt", "docs/"});
        f->form->edArchName->setText(f->work + "/shell.7z");
        f->clickOk();
        QCOMPARE(f->progress()->displayCase, 12);
        QVERIFY(!f->form->isVisible());
        QCOMPARE(sevenZip({"t", f->work + "/shell.7z"}).exitCode, 0);
    }

    void libraryGetsThePasswordAsTyped()
    {
        f->open({"a.txt", "docs/"});
        const QString archive = f->work + "/locked.7z";
        f->form->edArchName->setText(archive);
        // Leading spaces are kept. Unlike the console add, the library receives the password
        // untrimmed, so "-p  pw" opens the archive and -ppw does not.
        f->form->edPassword->setText("  pw");
        f->form->edPassword2->setText("  pw");
        f->form->chkFileNameEncryption->setChecked(true);
        f->clickOk();
        QVERIFY(f->prompts->errors.isEmpty());
        QCOMPARE(sevenZip({"t", "-p  pw", archive}).exitCode, 0);
        QVERIFY(sevenZip({"t", "-ppw", archive}).exitCode != 0);
        // Encrypted names: nothing is listed without the password.
        QVERIFY(listed(archive, "").isEmpty());
    }

    void failedLibraryAddTellsAndClosesTheProgress()
    {
        const QString archive = f->work + "/enc.7z";
        // -mhe=on encrypts the headers as well, so an add with the wrong password cannot even read
        // the archive.
        const ToolRun made = sevenZip({"a", "-mhe=on", "-psecret", archive, f->src + "/a.txt"});
        QVERIFY2(made.exitCode == 0, qPrintable(made.out));
        const QByteArray before = readFile(archive);

        f->open({"b.bin"});
        f->form->edArchName->setText(archive);
        f->form->edPassword->setText("wrong");
        f->form->edPassword2->setText("wrong");
        f->clickOk();
        auto *panel = f->window->findChild<QLabel *>("pnlMsg");
        QVERIFY(panel);
        // The message is matched loosely, so its wording or language may vary.
        QVERIFY2(panel->text().contains("password", Qt::CaseInsensitive) ||
                     panel->text().contains(QString::fromUtf8("парол")),
                 qPrintable(panel->text()));
        QVERIFY(!f->progress()->isVisible());
        QVERIFY(!f->form->isVisible());
        QCOMPARE(readFile(archive), before);
        // The failed add leaves the archive unchanged and no temporary file in work.
        QCOMPARE(QDir(f->work).entryList(QDir::Files), QStringList{"enc.7z"});

        // The next add runs normally: no late message of the failed one closes it.
        f->open({"a.txt", "docs/"});
        f->form->edArchName->setText(f->work + "/next.7z");
        f->clickOk();
        QCOMPARE(sevenZip({"t", f->work + "/next.7z"}).exitCode, 0);
    }

    void presetAddsIntoTheOpenArchive()
    {
        const QString archive = f->work + "/open.7z";
        QCOMPARE(sevenZip({"a", archive, f->src + "/a.txt"}).exitCode, 0);
        // Sets the fields as open would, but presetAddIntoArchive takes the place of
        // proposeArchiveName: it fixes the target archive and the inner folder inside it.
        f->form->createsNewArchive = true;
        f->form->sourceFolder = f->src;
        f->form->sourceRows = entries(f->src, {"docs/"});
        f->form->presetAddIntoArchive(archive, "inner", QString());
        f->form->show();
        QCOMPARE(f->form->cbArchType->currentText(), QString("7z"));
        // Every target and option control must be locked while adding into an existing archive.
        for (QWidget *w :
             QList<QWidget *>{f->form->edArchName, f->form->btnBrowse, f->form->cbArchType,
                              f->form->edPassword, f->form->edPassword2, f->form->cbCompression,
                              f->form->cbEncryption, f->form->chkFileNameEncryption})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

        // The main window shows it modally; OK ends with the accepted result.
        QTimer::singleShot(0, f->form->btnOK, &QPushButton::click);
        // The zero-delay timer fires inside exec's own event loop and clicks OK there.
        QCOMPARE(f->form->exec(), int(QDialog::Accepted));
        QVERIFY(f->prompts->errors.isEmpty());
        // docs lands under inner, while a.txt from the earlier 7zz add stays at the root.
        QCOMPARE(listed(archive), (QStringList{"a.txt", "inner/", "inner/docs/", "inner/docs/c.txt",
                                               "inner/docs/deep/", "inner/docs/deep/d.txt"}));

        // Closing unlocks everything and forgets the inner folder.
        QVERIFY(f->form->folderInArchive.isEmpty());
        // edPassword2 and chkFileNameEncryption are left out of this check.
        for (QWidget *w :
             QList<QWidget *>{f->form->edArchName, f->form->btnBrowse, f->form->cbArchType,
                              f->form->edPassword, f->form->cbCompression, f->form->cbEncryption})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    void cancelStopsTheLibraryAdd()
    {
        // 24 MB of random data at compression index 5 keeps the add busy long enough to cancel.
        QVERIFY(writeRandomFile(f->src + "/big.bin", 24, 11));
        f->prompts->yesNoAnswer = true;
        ProgressDialog *progress = f->progress();
        QTimer canceller;
        // Cancels as soon as the progress appears; stopping first keeps another timeout from
        // cancelling again during the confirmation.
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (progress->isVisible()) {
                canceller.stop();
                progress->cancelOperation();
            }
        });
        canceller.start(5);
        f->open({"big.bin"});
        f->chooseType("7z");
        f->form->cbCompression->setCurrentIndex(5);
        f->form->edArchName->setText(f->work + "/big.7z");
        f->clickOk();
        QCOMPARE(f->prompts->yesNoAsked.size(), 1);
        // The progress records that the add ended as aborted after the one confirmation.
        QCOMPARE(progress->MyResult, int(ProgressDialog::kAborted));
        // The form waited for the thread: nothing half-written is left.
        QCOMPARE(QDir(f->work).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void profileKeepsTheFavorites()
    {
        const QString favorites = f->window->favoritesFile();
        // Favorites content that saving the profile must keep; the Home path is checked
        // afterwards.
        const QByteArray fav = "<?xml version=\"1.0\"?>\n<root><FavoritesItems>"
                               "<Item><Name>Home</Name><Path>/home/u</Path></Item>"
                               "</FavoritesItems></root>\n";
        QVERIFY(writeFile(favorites, fav));

        f->prompts->yesNoAnswer = true;
        QStringList notices;
        // showNotice is replaced, so notices are recorded instead of shown.
        f->form->showNotice = [&](QWidget *, const QString &caption, const QString &text) {
            notices << caption + ": " + text;
        };
        f->open({"a.txt", "b.bin"});
        // No profile yet: the button says so.
        f->form->btnLoadProfile->click();
        QCOMPARE(notices, QStringList{"Brindlecap - add: Profile not saved"});

        f->chooseType("zip");
        f->form->cbAddType->setCurrentIndex(1);
        f->form->cbCompression->setCurrentIndex(2);
        f->form->chkPasswordShow->click();
        f->form->chkFileNameEncryption->setChecked(true);
        // Saved twice: each save asks one yes/no question, counted by caption, yet the file holds
        // a single AddProfile block.
        f->form->btnSaveProfile->click();
        f->form->btnSaveProfile->click();
        QCOMPARE(f->prompts->yesNoCaptions.size(), 2);
        QCOMPARE(f->prompts->yesNoCaptions.first(), QString("Brindlecap - Save profile"));

        const QString saved = QString::fromUtf8(readFile(favorites));
        QCOMPARE(saved.count("<AddProfile>"), 1);
        QVERIFY2(saved.contains("<Path>/home/u</Path>"), qPrintable(saved));
        // The stored profile must match the form state set just above.
        QCOMPARE(loadAddProfile(favorites), (AddProfile{1, 1, 2, -1, true, true}));

        // Another state, then the button brings the profile back.
        f->chooseType("7z");
        f->form->cbAddType->setCurrentIndex(3);
        f->form->cbCompression->setCurrentIndex(0);
        f->form->chkPasswordShow->click();
        f->form->btnLoadProfile->click();
        QCOMPARE(f->form->cbArchType->currentText(), QString("zip"));
        QCOMPARE(f->form->cbAddType->currentIndex(), 1);
        QCOMPARE(f->form->cbCompression->currentIndex(), 2);
        QVERIFY(f->form->chkPasswordShow->isChecked());
        QVERIFY(!f->form->edPassword2->isVisible());
        // Loading the type does not rename the archive.
        QCOMPARE(f->form->edArchName->text(), QString("src.7z"));
    }

    void profileLoadsAtFirstActivationWhenAsked()
    {
        const QString favorites = f->window->favoritesFile();
        // A profile holding only an add type and a compression index.
        QVERIFY(writeFile(favorites, "<root><FavoritesItems/><AddProfile>"
                                     "<AddTypeItem>2</AddTypeItem>"
                                     "<CompressionItem>1</CompressionItem>"
                                     "</AddProfile></root>"));
        // With loading at first activation enabled, showing the form through open loads the
        // profile.
        f->settings()->chkLoadAddProfile->setChecked(true);
        // Set before open to show that fields absent from the profile are not overwritten.
        f->form->cbEncryption->setCurrentIndex(3);
        f->open({"a.txt", "b.bin"});
        QCOMPARE(f->form->cbAddType->currentIndex(), 2);
        QCOMPARE(f->form->cbCompression->currentIndex(), 1);
        // Values the profile does not hold stay as they were.
        QCOMPARE(f->form->cbEncryption->currentIndex(), 3);
        QCOMPARE(f->form->cbArchType->currentText(), QString("7z"));

        // Only the first activation loads it.
        f->form->cbAddType->setCurrentIndex(0);
        f->form->hide();
        f->open({"a.txt", "b.bin"});
        // The second open leaves the add type as the test set it, so the profile was not loaded
        // again.
        QCOMPARE(f->form->cbAddType->currentIndex(), 0);
    }
};

QTEST_MAIN(TestAddLibrary)
#include "test_add_library.moc"
