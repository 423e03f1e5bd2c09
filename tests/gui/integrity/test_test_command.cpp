/*
 * Qt Test suite that runs TestDialog::testArchive from a hidden main window on archives that shell
 * commands build in a scratch folder. It then checks what the recording prompts captured: errors,
 * password questions, answers. It also checks which PackInfoDialog summary appeared. Every test
 * goes through the private test() helper, which polls with a 20 ms timer for a visible
 * PackInfoDialog and accepts it. A QTimer only fires while events are processed, so the summary is
 * caught during testArchive's own waiting. init() builds a fresh window and source files for each
 * test function, and cleanup() destroys it, so no state carries between tests.
 */
#include "common/shell_run.h"
#include "common/window_under_test.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/integrity/test_dialog.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace bc;

namespace {

// Flips bytes in the middle of a file.
bool damage(const QString &path)
{
    // A file that cannot be opened for read and write gives false, so the calling QVERIFY fails
    // instead of testing an intact archive.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // The 16 bytes start at half the size, e.g. bytes 500 to 515 of a 1000-byte file. Near the end
    // of a small file read returns fewer bytes, and only those are inverted.
    const qint64 middle = f.size() / 2;
    f.seek(middle);
    QByteArray bytes = f.read(16);
    // Each byte is inverted, so every one of them is sure to differ from before.
    for (char &c : bytes)
        c = char(~c);
    // The read moved the position past the bytes, so it goes back to overwrite the same ones.
    // Success means every read byte was written.
    f.seek(middle);
    return f.write(bytes) == bytes.size();
}

} // namespace

class TestTestCommand : public QObject
{
    Q_OBJECT
private:
    // Owns the window and its prompts for one test function; reset in cleanup().
    std::unique_ptr<test::WindowUnderTest> m_ui;
    QString m_dir;
    MainWindow *m_window = nullptr;
    test::RecordingPrompts *m_prompts = nullptr;
    // Set by the closer timer from the shown dialog's summary; empty when no summary appeared.
    std::optional<console::OperationSummary> m_summary;
    QStringList m_shown; // archives whose summary was shown, in order
    // Answers still to give; answerPasswords() fills it and each password question consumes one.
    QStringList m_answers;

    // Runs the Test command on one archive of the folder; a summary shown meanwhile is
    // read and closed as the user would.
    void test(const QString &name)
    {
        // Cleared first so a summary from an earlier run cannot pass for this one.
        m_summary.reset();
        m_shown.clear();
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [this] {
            // The dialog is looked up anew on each tick and only read when visible, so a hidden
            // one is left alone.
            PackInfoDialog *info = m_window->findChild<PackInfoDialog *>();
            if (info->isVisible()) {
                m_summary = info->summary;
                m_shown << info->summary.archiveName;
                // Accepting closes the summary as the user would, letting testArchive go on.
                info->accept();
            }
        });
        closer.start(20);
        // Blocks until the test ends; the timer above does its work during this call.
        m_window->findChild<TestDialog *>()->testArchive(m_dir, name, QString());
    }

    // Password questions answered in turn; once the answers run out the user cancels.
    void answerPasswords(const QStringList &answers)
    {
        m_answers = answers;
        // Replaces the prompt's password callback. With {"wrong"}, the first question gets "wrong"
        // and the second gets nullopt, which counts as a cancel.
        m_prompts->passwordAnswer = [this](const QString &) -> std::optional<QString> {
            if (m_answers.isEmpty())
                return std::nullopt;
            return m_answers.takeFirst();
        };
    }

    QString centreMessage() const
    {
        const auto *panel = m_window->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        // Empty when the window has no label named pnlMsg.
        return panel ? panel->text() : QString();
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/src/sub")));
        // Source tree under work: src/a.bin with 200000 random bytes and src/sub/b.txt with the
        // numbers 1 to 20000.
        QVERIFY(test::runShell(m_dir, QStringLiteral("head -c 200000 /dev/urandom > src/a.bin; "
                                                     "seq 1 20000 > src/sub/b.txt")));
        QVERIFY(m_ui->start(test::WindowUnderTest::Show::Hidden));
        m_window = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
    }

    void cleanup() { m_ui.reset(); }

    // Each row gives the archive name, the shell command that builds it in m_dir, and the expected
    // outputFiles text. The arc row uses the archiver named by BC_ARC and holds a.bin and
    // sub/b.txt, so "2". The bz2 and xz rows compress one file, so "1".
    void consoleTests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("files");
        const QString arc = qEnvironmentVariable("BC_ARC");
        QTest::newRow("arc") << "t.arc" << arc + " a t.arc a.bin sub -dp\"$PWD/src\" -y >/dev/null"
                             << "2";
        QTest::newRow("bz2") << "b.txt.bz2"
                             << "bzip2 -c src/sub/b.txt > b.txt.bz2"
                             << "1";
        QTest::newRow("xz") << "b.txt.xz"
                            << "xz -c src/sub/b.txt > b.txt.xz"
                            << "1";
    }
    void consoleTests()
    {
        QFETCH(QString, name);
        QFETCH(QString, make);
        QFETCH(QString, files);
        QVERIFY(test::runShell(m_dir, make));
        test(name);
        QVERIFY(m_prompts->errors.isEmpty());
        QVERIFY(m_summary);
        QCOMPARE(m_summary->outputFiles, files);
        // Only the suffix is checked, so the number format of the size is left open.
        QVERIFY(m_summary->inputSize.endsWith(QLatin1String(" bytes")));
        QCOMPARE(m_summary->archiveName, m_dir + u'/' + name);

        // The same archive damaged: an error box, no summary.
        QVERIFY(damage(m_dir + u'/' + name));
        test(name);
        QVERIFY(!m_summary);
        // Exactly one error box, and it must name the archive.
        QCOMPARE(m_prompts->errors.size(), 1);
        QVERIFY2(m_prompts->errors.first().contains(name), qPrintable(m_prompts->errors.first()));
    }

    void passwordProtectedArcAsksThenTests()
    {
        const QString arc = qEnvironmentVariable("BC_ARC");
        // Archive made with the BC_ARC tool and password switch -hpsecret; the prompt answers
        // "secret".
        QVERIFY(test::runShell(m_dir, arc + " a locked.arc a.bin -dp" + m_dir +
                                          "/src -hpsecret -y >/dev/null"));
        m_prompts->answer = QStringLiteral("secret");
        test(QStringLiteral("locked.arc"));
        QCOMPARE(m_prompts->passwordAsked, QStringList{"locked.arc"});
        QVERIFY(m_summary);
        QCOMPARE(m_summary->outputFiles, QStringLiteral("1"));

        // Cancel at the prompt: no summary, nothing else.
        m_prompts->answer.reset();
        m_prompts->passwordAsked.clear();
        test(QStringLiteral("locked.arc"));
        QCOMPARE(m_prompts->passwordAsked, QStringList{"locked.arc"});
        QVERIFY(!m_summary);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    // The names are readable without the password, but testing decodes the data, so the
    // test asks; a wrong password asks again and never passes.
    void libraryTestOfEncryptedDataAsks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("passes");
        const QStringList rightAfterWrong{"wrong", "secret"};
        const QStringList wrongThenCancel{"wrong"};
        // Three archive kinds times two answer lists give six rows. Both zip rows write enc.zip,
        // but each row runs in its own fresh folder.
        for (const auto &[label, name, options] :
             {std::tuple{"7z", "enc.7z", ""},
              {"zip ZipCrypto", "enc.zip", "-tzip -mem=ZipCrypto"},
              {"zip AES-256", "enc.zip", "-tzip -mem=AES256"}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, right after wrong").arg(label)))
                << name << options << rightAfterWrong << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, wrong then cancel").arg(label)))
                << name << options << wrongThenCancel << false;
        }
    }
    void libraryTestOfEncryptedDataAsks()
    {
        QFETCH(QString, name);
        QFETCH(QString, options);
        QFETCH(QStringList, answers);
        QFETCH(bool, passes);
        QVERIFY(test::runShell(m_dir, "cd src && 7zz a -bd -psecret " + options + " ../" + name +
                                          " a.bin sub >/dev/null"));
        answerPasswords(answers);
        test(name);
        // Questions expected are answers.size() + 1 - passes. {"wrong","secret"} passing gives 2 +
        // 1 - 1 = 2. {"wrong"} failing gives 1 + 1 - 0 = 2, the second question being cancelled.
        QCOMPARE(m_prompts->passwordAsked, QStringList(answers.size() + 1 - int(passes), name));
        QVERIFY(m_prompts->errors.isEmpty());
        QCOMPARE(bool(m_summary), passes);
        if (passes) {
            QCOMPARE(m_summary->archiveName, m_dir + u'/' + name);
            QCOMPARE(m_summary->outputFiles, QStringLiteral("2"));
        }
    }

    // Headers intact, the data of one entry spoilt: no summary, the centre message names
    // the archive and the entry.
    void libraryTestOfDamagedData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        QTest::newRow("7z") << "bad.7z"
                            << "-m0=Copy -ms=off";
        QTest::newRow("zip") << "bad.zip"
                             << "-tzip -mx0";
    }
    void libraryTestOfDamagedData()
    {
        QFETCH(QString, name);
        QFETCH(QString, options);
        const QString path = m_dir + u'/' + name;
        // c.txt starts with a marker line. The 7-Zip options store data without compression, so
        // the marker text appears as is in the archive file.
        QVERIFY(test::runShell(m_dir, "{ echo BADDATA-MARKER; seq 1 500; } > src/sub/c.txt && "
                                      "cd src && 7zz a -bd " +
                                          options + " ../" + name + " a.bin sub >/dev/null"));
        test(name);
        QVERIFY(m_summary);
        // a.bin, sub/b.txt and sub/c.txt, checked intact before damaging.
        QCOMPARE(m_summary->outputFiles, QStringLiteral("3"));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The marker sits in the data area, after the archive's start, so at > 0. Changing its
        // first byte to 'X' spoils only that entry's data and leaves its recorded checksum wrong.
        const qsizetype at = bytes.indexOf(QByteArray("BADDATA-MARKER"));
        QVERIFY(at > 0);
        bytes[at] = 'X';
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        test(name);
        QVERIFY(!m_summary);
        QVERIFY(m_prompts->passwordAsked.isEmpty());
        const QString message = centreMessage();
        // The centre message must carry the full archive path and the entry's CRC error.
        QVERIFY2(message.contains(path) && message.contains(QLatin1String("sub/c.txt: CRC error")),
                 qPrintable(message));
    }

    // The console test leaves the main window usable; a second Test meanwhile does
    // nothing, so two tests never share the one progress window.
    void secondTestWhileOneRunsDoesNothing()
    {
        const QString arc = qEnvironmentVariable("BC_ARC");
        // locked.arc needs the password and other.arc does not; both hold a.bin.
        QVERIFY(test::runShell(m_dir, arc + " a locked.arc a.bin -dp" + m_dir +
                                          "/src -hpsecret -y >/dev/null && " + arc +
                                          " a other.arc a.bin -dp" + m_dir + "/src -y >/dev/null"));
        bool secondReturned = false;
        // The password question comes while the first test waits. The callback starts a second
        // test from there, and that call must return before the answer is given.
        m_prompts->passwordAnswer = [&](const QString &) -> std::optional<QString> {
            m_window->findChild<TestDialog *>()->testArchive(m_dir, QStringLiteral("other.arc"),
                                                             QString());
            secondReturned = true;
            return QStringLiteral("secret");
        };
        test(QStringLiteral("locked.arc"));
        QVERIFY(secondReturned);
        QCOMPARE(m_prompts->passwordAsked, QStringList{"locked.arc"});
        // Only the first archive's summary appeared, so the second call produced no result of its
        // own.
        QCOMPARE(m_shown, QStringList{m_dir + "/locked.arc"});
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void libraryTestOfEncryptedNamesAsks()
    {
        // -mhe=on also encrypts the names, so even listing needs the password, unlike the
        // data-only rows above.
        QVERIFY(
            test::runShell(m_dir, QStringLiteral("cd src && 7zz a -bd -mhe=on -psecret ../enc.7z "
                                                 "a.bin sub >/dev/null")));
        m_prompts->answer = QStringLiteral("secret");
        test(QStringLiteral("enc.7z"));
        QCOMPARE(m_prompts->passwordAsked, QStringList{"enc.7z"});
        QVERIFY(m_summary);
        QCOMPARE(m_summary->outputFiles, QStringLiteral("2"));
    }
};

QTEST_MAIN(TestTestCommand)
#include "test_test_command.moc"
