// Passwords read from an inherited descriptor instead of the command line: the
// same encryption as -p / -hp, exact bytes, and clear refusals.
#include <QTemporaryDir>
#include <QTest>

#include "arc_test_support.h"

// The add reads its password from the descriptor named by the switch. Here that is 0, fed from
// runArc's input argument. The archive is then read back both with a typed -hp password and
// through the descriptor.
class TestArcPasswordFd : public QObject
{
    Q_OBJECT

private slots:
    // The rows show the line-end rule: exactly one trailing LF or CR LF is dropped, while a lone
    // CR and blanks are kept. In the last row -pfd=0 is a typed password, literally "fd=0", with
    // no input.
    void passwordFromDescriptor_data()
    {
        QTest::addColumn<QString>("giveSwitch");
        QTest::addColumn<QByteArray>("input");    // standard input of the add
        QTest::addColumn<QByteArray>("password"); // what the archive is encrypted with
        QTest::addColumn<bool>("namesHidden");
        QTest::newRow("data, LF") << "--password-fd=0" << QByteArray("s3cret\n")
                                  << QByteArray("s3cret") << false;
        QTest::newRow("names, CR LF")
            << "--header-password-fd=0" << QByteArray("s3cret\r\n") << QByteArray("s3cret") << true;
        QTest::newRow("no line end, blanks kept")
            << "--header-password-fd=0" << QByteArray(" two words ") << QByteArray(" two words ")
            << true;
        // Of "fd=3\n\n" only the last LF goes, leaving "fd=3\n" as the password.
        QTest::newRow("only one line end is dropped")
            << "--password-fd=0" << QByteArray("fd=3\n\n") << QByteArray("fd=3\n") << false;
        QTest::newRow("a lone CR stays")
            << "--password-fd=0" << QByteArray("pw\r") << QByteArray("pw\r") << false;
        QTest::newRow("typed password that starts with fd")
            << "-pfd=0" << QByteArray() << QByteArray("fd=0") << false;
    }
    // The typed form always uses -hp, even for rows that only encrypted the data, so -hp must open
    // both kinds.
    void passwordFromDescriptor()
    {
        QFETCH(QString, giveSwitch);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, password);
        QFETCH(bool, namesHidden);
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/a.txt", "secret content\n");
        const QString archive = tmp.path() + "/p.arc";
        const ArcRun add =
            runArc({"a", archive, "-dp" + tmp.path() + "/src", "a.txt", giveSwitch}, input);
        QVERIFY2(add.exitCode == 0, add.out);

        // Read back with the typed form and with the descriptor; a wrong one fails.
        const QString typed = QString::fromUtf8(password);
        const ArcRun x1 = runArc({"x", archive, "-dp" + tmp.path() + "/x1", "-hp" + typed});
        QVERIFY2(x1.exitCode == 0, x1.out);
        QCOMPARE(readFile(tmp.path() + "/x1/a.txt"), QByteArray("secret content\n"));
        // When the add had no input, as for -pfd=0, the password itself is fed without a line end,
        // so the whole read is the password.
        const ArcRun x2 = runArc({"x", archive, "-dp" + tmp.path() + "/x2", "--password-fd=0"},
                                 input.isEmpty() ? password : input);
        QVERIFY2(x2.exitCode == 0, x2.out);
        QCOMPARE(readFile(tmp.path() + "/x2/a.txt"), QByteArray("secret content\n"));
        // "s3cret!" differs from every row's password, so exit code 4 is expected, just as for a
        // run with no password.
        const ArcRun wrong = runArc({"t", archive, "--header-password-fd=0"}, "s3cret!\n");
        QCOMPARE(wrong.exitCode, 4);
        const ArcRun none = runArc({"t", archive});
        QCOMPARE(none.exitCode, 4);
        // Listing works, and shows " a.txt", only when the header switch did not hide the names.
        const ArcRun list = runArc({"l", archive});
        QCOMPARE(list.exitCode == 0, !namesHidden);
        QCOMPARE(list.out.contains(" a.txt\r\n"), !namesHidden);
    }

    // Malformed values all give the same message. Descriptor 77 is expected to be closed in the
    // child, so it is reported by number.
    void badDescriptorIsRefused_data()
    {
        QTest::addColumn<QString>("giveSwitch");
        QTest::addColumn<QString>("says");
        QTest::newRow("not a number") << "--password-fd=x"
                                      << "bad password descriptor";
        QTest::newRow("empty") << "--header-password-fd="
                               << "bad password descriptor";
        QTest::newRow("negative") << "--password-fd=-1"
                                  << "bad password descriptor";
        QTest::newRow("not open") << "--password-fd=77"
                                  << "password descriptor 77 is not open";
    }
    void badDescriptorIsRefused()
    {
        QFETCH(QString, giveSwitch);
        QFETCH(QString, says);
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/a.txt", "x");
        const QString archive = tmp.path() + "/p.arc";
        const ArcRun add = runArc({"a", archive, "-dp" + tmp.path() + "/src", "a.txt", giveSwitch});
        // A refused descriptor ends the add with code 3 before any archive file is created.
        QCOMPARE(add.exitCode, 3);
        QVERIFY2(add.out.contains("ERROR: " + says.toUtf8()), add.out);
        QVERIFY(!QFile::exists(archive));
    }

    // Both long switches appear in the help with their <n> argument.
    void helpNamesTheSwitches()
    {
        const ArcRun help = runArc({"--help"});
        QVERIFY(help.out.contains("--password-fd=<n>"));
        QVERIFY(help.out.contains("--header-password-fd=<n>"));
    }
};

QTEST_GUILESS_MAIN(TestArcPasswordFd)
#include "test_arc_password_fd.moc"
