/*
 * Tests the clipboard file list and the file conflict dialog. copyFilesToClipboard puts both a URI
 * list and the GNOME copied-files format on the clipboard, and fileListFromMimeData reads paths
 * back from either one. For the conflict dialog, answerDialogLater queues a zero-delay callback
 * that runs inside askConflict's modal loop. That callback waits for the message box, can tick
 * "for all", and clicks a button by its object name, and the returned ConflictAnswer is then
 * compared.
 */
#include "core/util/file_list_mime.h"
#include "gui/util/clipboard_files.h"
#include "gui/util/conflict_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace bc;

class TestUtilWidgets : public QObject
{
    Q_OBJECT

private:
    // Clicks `buttonName` in the conflict box once it shows, ticking "for all" first if asked.
    void answerDialogLater(const QString &buttonName, bool forAll)
    {
        // Queued before askConflict blocks, so it runs inside the modal loop that askConflict
        // starts.
        QTimer::singleShot(0, this, [buttonName, forAll] {
            QMessageBox *box = nullptr;
            // Tries up to 200 times, 10 ms apart, which is about two seconds.
            for (int i = 0; i < 200 && !box; ++i) {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    QTest::qWait(10);
            }
            // If no box ever shows, it returns without answering.
            if (!box)
                return;
            if (forAll)
                box->findChild<QCheckBox *>(QStringLiteral("chkForAll"))->setChecked(true);
            box->findChild<QPushButton *>(buttonName)->click();
        });
    }

private slots:
    void clipboardHoldsTheFiles()
    {
        // Covers plain names, blanks, Cyrillic, '#' and '%', plus one empty path.
        const QStringList paths{QStringLiteral("/tmp/plain.txt"),
                                QStringLiteral("/tmp/ with blanks .txt"),
                                QStringLiteral("/tmp/Папка/файл #1%.txt"), QString()};
        copyFilesToClipboard(paths);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QVERIFY(mime->hasFormat(QStringLiteral("text/uri-list")));
        QVERIFY(mime->hasFormat(QString::fromLatin1(kGnomeCopiedFilesMime)));
        const QStringList expected = paths.mid(0, 3); // the empty entry is left out
        QCOMPARE(fileListFromMimeData(mime), expected);

        const QList<QByteArray> gnome =
            mime->data(QString::fromLatin1(kGnomeCopiedFilesMime)).split('\n');
        // The first line is "copy", then one URI for each of the three non-empty paths; the empty
        // path adds no line and there is no trailing newline.
        QCOMPARE(gnome.size(), 4);
        QCOMPARE(gnome.first(), QByteArray("copy"));
        // Blanks are percent-encoded in the URI.
        QCOMPARE(gnome.at(2), QByteArray("file:///tmp/%20with%20blanks%20.txt"));
        // Decoding the URI gives back the exact non-ASCII path.
        QCOMPARE(QUrl::fromEncoded(gnome.at(3)).toLocalFile(), paths.at(2));
    }

    void gnomeListAlone()
    {
        QMimeData mime;
        // Only the GNOME format is present, with no URI list; "%20" decodes to a blank.
        mime.setData(QString::fromLatin1(kGnomeCopiedFilesMime),
                     "copy\nfile:///a/b.txt\nfile:///c%20d");
        QCOMPARE(fileListFromMimeData(&mime),
                 (QStringList{QStringLiteral("/a/b.txt"), QStringLiteral("/c d")}));
        // A null pointer yields an empty list.
        QCOMPARE(fileListFromMimeData(nullptr), QStringList());
    }

    void conflictDialogAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<int>("choice");
        // The choice is stored as an int so the data column can hold it.
        QTest::newRow("overwrite") << "btnOverwrite" << false << int(ConflictChoice::Overwrite);
        QTest::newRow("skip for all") << "btnSkip" << true << int(ConflictChoice::Skip);
        QTest::newRow("rename for all") << "btnRename" << true << int(ConflictChoice::Rename);
        QTest::newRow("cancel") << "btnCancel" << false << int(ConflictChoice::Cancel);
    }

    void conflictDialogAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, forAll);
        QFETCH(int, choice);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        // The paths only name the files and neither file is created.
        const QString b = dir.filePath(QStringLiteral("b/a.txt"));
        QWidget parent;
        ConflictDialogResolver resolver(&parent);
        answerDialogLater(button, forAll);
        const ConflictAnswer answer = resolver.askConflict(a, b);
        QCOMPARE(int(answer.choice), choice);
        // The answer's forAll reflects whether the box was ticked.
        QCOMPARE(answer.forAll, forAll);
    }

    void conflictDialogClosedMeansCancel()
    {
        ConflictDialogResolver resolver;
        // Closes whichever modal widget shows first, without using any button.
        QTimer::singleShot(0, this, [] {
            for (int i = 0; i < 200; ++i) {
                if (QWidget *w = QApplication::activeModalWidget()) {
                    w->close();
                    return;
                }
                QTest::qWait(10);
            }
        });
        const ConflictAnswer answer =
            resolver.askConflict(QStringLiteral("/x/a.txt"), QStringLiteral("/y/a.txt"));
        // Closing the dialog counts as Cancel.
        QCOMPARE(answer.choice, ConflictChoice::Cancel);
    }
};

// QTEST_MAIN creates a QApplication, which the clipboard and the dialogs need.
QTEST_MAIN(TestUtilWidgets)
#include "test_util_widgets.moc"
