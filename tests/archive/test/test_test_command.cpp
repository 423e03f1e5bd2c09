/*
 * Runs the Test command of the archive test form on real archives and checks the summary it shows
 * and the errors it reports. init gives every case a fresh environment, a work folder holding
 * src/a.bin and src/sub/b.txt, recording prompts and forms; cleanup drops them in reverse order.
 * Each case builds its archive with an outside tool (the program named by BC_ARC, bzip2, xz or
 * 7zz) and calls test(). test() captures the pack-info dialog's data and closes it. The recording
 * prompts stand in for the password and error boxes, so cases check which archives asked for a
 * password and which error texts appeared.
 */
#include "../../common/isolated_environment.h"
#include "../../common/recording_prompts.h"
#include "../../common/shell_run.h"
#include "app/app_forms.h"
#include "app/main_window.h"
#include "archive/dialogs/pack_info_dialog.h"
#include "archive/test/test_form.h"

#include <QTimer>
#include <QtTest>

using namespace bc;

namespace {

// Flips bytes in the middle of a file.
bool damage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // Inverting changes every byte read. For the 200000-byte a.bin, middle is 100000 and bytes
    // 100000 to 100015 are flipped.
    const qint64 middle = f.size() / 2;
    f.seek(middle);
    QByteArray bytes = f.read(16);
    for (char &c : bytes)
        c = char(~c);
    // The read moved the position past the bytes, so it goes back to write over the same ones.
    f.seek(middle);
    return f.write(bytes) == bytes.size();
}

} // namespace

class TestTestCommand : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    QString m_dir;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::optional<console::TPackInfo> m_summary;

    // Runs the Test command on one archive of the folder; a summary shown meanwhile is
    // read and closed as the user would.
    void test(const QString &name)
    {
        m_summary.reset();
        // The timer is a local, so it can fire only from an event loop entered while TestingArch
        // runs.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [this] {
            TfrmPackInfo *info = forms().frmPackInfo;
            if (info->isVisible()) {
                // The data is copied before accept() so the case can read it after the dialog is
                // gone.
                m_summary = info->PackInfo;
                info->accept();
            }
        });
        closer.start(20);
        forms().frmTest->TestingArch(m_dir, name, QString());
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_env->isValid());
        // Console tools then report in English, as the " bytes" check in consoleTests expects.
        qputenv("LC_ALL", "C");
        m_dir = m_env->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/src/sub")));
        QVERIFY(test::runShell(m_dir, QStringLiteral("head -c 200000 /dev/urandom > src/a.bin; "
                                                     "seq 1 20000 > src/sub/b.txt")));
        m_prompts = std::make_unique<test::RecordingPrompts>();
        createForms();
    }

    void cleanup()
    {
        destroyForms();
        m_prompts.reset();
        m_env.reset();
    }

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
        // Checked empty here, so the count of one after the damaged run is that run's error alone.
        QVERIFY(m_prompts->errors.isEmpty());
        QVERIFY(m_summary);
        QCOMPARE(m_summary->fOutFilesQuantity, files);
        QVERIFY(m_summary->fInpSize.endsWith(QLatin1String(" bytes")));
        QCOMPARE(m_summary->fArchName, m_dir + u'/' + name);

        // The same archive damaged: an error box, no summary.
        QVERIFY(damage(m_dir + u'/' + name));
        test(name);
        QVERIFY(!m_summary);
        QCOMPARE(m_prompts->errors.size(), 1);
        QVERIFY2(m_prompts->errors.first().contains(name), qPrintable(m_prompts->errors.first()));
    }

    void passwordProtectedArcAsksThenTests()
    {
        const QString arc = qEnvironmentVariable("BC_ARC");
        QVERIFY(test::runShell(m_dir, arc + " a locked.arc a.bin -dp" + m_dir +
                                          "/src -hpsecret -y >/dev/null"));
        m_prompts->answer = QStringLiteral("secret");
        test(QStringLiteral("locked.arc"));
        QCOMPARE(m_prompts->passwordAsked, QStringList{"locked.arc"});
        QVERIFY(m_summary);
        QCOMPARE(m_summary->fOutFilesQuantity, QStringLiteral("1"));

        // Cancel at the prompt: no summary, nothing else.
        m_prompts->answer.reset();
        m_prompts->passwordAsked.clear();
        test(QStringLiteral("locked.arc"));
        QCOMPARE(m_prompts->passwordAsked, QStringList{"locked.arc"});
        QVERIFY(!m_summary);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void libraryTestOfEncryptedDataNeedsNoPassword()
    {
        QVERIFY(
            test::runShell(m_dir, QStringLiteral("cd src && 7zz a -bd -tzip -psecret ../enc.zip "
                                                 "a.bin sub >/dev/null")));
        test(QStringLiteral("enc.zip"));
        QVERIFY(m_prompts->passwordAsked.isEmpty());
        QVERIFY(m_prompts->errors.isEmpty());
        QVERIFY(m_summary);
        QCOMPARE(m_summary->fArchName, m_dir + QStringLiteral("/enc.zip"));
        QCOMPARE(m_summary->fOutFilesQuantity, QStringLiteral("2"));
    }

    void libraryTestOfEncryptedNamesAsks()
    {
        QVERIFY(
            test::runShell(m_dir, QStringLiteral("cd src && 7zz a -bd -mhe=on -psecret ../enc.7z "
                                                 "a.bin sub >/dev/null")));
        m_prompts->answer = QStringLiteral("secret");
        test(QStringLiteral("enc.7z"));
        QCOMPARE(m_prompts->passwordAsked, QStringList{"enc.7z"});
        QVERIFY(m_summary);
        QCOMPARE(m_summary->fOutFilesQuantity, QStringLiteral("2"));
    }
};

QTEST_MAIN(TestTestCommand)
#include "test_test_command.moc"
