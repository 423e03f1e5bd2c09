/*
 * Tests the mimeapps.list helpers: the pure text edits that add or remove a desktop id as a type's
 * default, and editUserMimeApps, which rewrites the user's file. Each table row feeds `before`
 * through withDefaultApplication or withoutDefaultApplication for b.desktop and compares the whole
 * text.
 */
#include "core/shell/mimeapps_list.h"
#include "core/shell/shell_test_env.h"

#include <QTest>

using namespace bc::shell;

class TestMimeAppsList : public QObject
{
    Q_OBJECT

private slots:
    // Each edit touches only the types it names, in [Default Applications] only, and
    // keeps every other line, comment and group.
    void edits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("setDefault");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("after");
        const QStringList zip{QStringLiteral("application/zip")};
        QTest::newRow("new file") << "" << true << zip
                                  << "[Default Applications]\napplication/zip=b.desktop;\n";
        QTest::newRow("others stay after us")
            << "[Default Applications]\napplication/zip=ark.desktop;x.desktop;\n"
            << true << zip
            << "[Default Applications]\napplication/zip=b.desktop;ark.desktop;x.desktop;\n";
        // The id is moved to the front rather than listed twice; the list is rewritten with a ';'
        // after every id.
        QTest::newRow("already first, no doubling")
            << "[Default Applications]\napplication/zip=ark.desktop;b.desktop\n"
            << true << zip << "[Default Applications]\napplication/zip=b.desktop;ark.desktop;\n";
        // A group other than [Default Applications] is never edited; a missing one is appended
        // after a blank line.
        QTest::newRow("added associations untouched, group appended")
            << "# mine\n[Added Associations]\napplication/zip=ark.desktop;\n"
            << true << zip
            << "# mine\n[Added Associations]\napplication/zip=ark.desktop;\n\n"
               "[Default Applications]\napplication/zip=b.desktop;\n";
        // New types go after the group's last entry, ahead of the blank line before the next
        // group.
        QTest::newRow("inserted before the next group")
            << "[Default Applications]\ntext/plain=ed.desktop;\n\n[Removed Associations]\na/b=c;\n"
            << true
            << QStringList{QStringLiteral("application/zip"), QStringLiteral("application/gzip")}
            << "[Default Applications]\ntext/plain=ed.desktop;\napplication/zip=b.desktop;\n"
               "application/gzip=b.desktop;\n\n[Removed Associations]\na/b=c;\n";
        QTest::newRow("removal keeps the others")
            << "[Default Applications]\napplication/zip=b.desktop;ark.desktop;\n"
            << false << zip << "[Default Applications]\napplication/zip=ark.desktop;\n";
        QTest::newRow("removal of the last drops the line")
            << "[Default Applications]\napplication/zip=b.desktop;\ntext/plain=ed.desktop;\n"
            << false << zip << "[Default Applications]\ntext/plain=ed.desktop;\n";
        // The comment line naming b.desktop is not an entry and stays as it is.
        QTest::newRow("removal of another's default changes nothing")
            << "[Default Applications]\napplication/zip=ark.desktop;\n# b.desktop\n"
            << false << zip
            << "[Default Applications]\napplication/zip=ark.desktop;\n# b.desktop\n";
        // Keys match only whole type names, so application/zip2 is left alone.
        QTest::newRow("a key that only starts alike is another type")
            << "[Default Applications]\napplication/zip2=b.desktop;\n"
            << false << zip << "[Default Applications]\napplication/zip2=b.desktop;\n";
    }
    void edits()
    {
        QFETCH(QString, before);
        QFETCH(bool, setDefault);
        QFETCH(QStringList, types);
        QFETCH(QString, after);
        const QString id = QStringLiteral("b.desktop");
        QCOMPARE(setDefault ? withDefaultApplication(before, types, id)
                            : withoutDefaultApplication(before, types, id),
                 after);
    }

    // The user's file is written in one step and only when it changes; a file too large
    // to be a mimeapps.list is left alone rather than cut short.
    void userFile()
    {
        ShellTestEnv env;
        // The user's file lies in XDG_CONFIG_HOME, which the env points at its own config folder.
        QCOMPARE(userMimeAppsFile(), env.path(QStringLiteral("config/mimeapps.list")));
        // The file is missing, so the edit starts from empty text and writes just "[A]\n".
        QVERIFY(
            editUserMimeApps([](const QString &text) { return text + QStringLiteral("[A]\n"); }));
        QCOMPARE(ShellTestEnv::read(userMimeAppsFile()), QStringLiteral("[A]\n"));

        // 5 MiB of '#' is past the size the edit accepts, so it refuses rather than writing a
        // shortened file.
        const QString huge = QString(5 * 1024 * 1024, u'#');
        QVERIFY(ShellTestEnv::write(userMimeAppsFile(), huge));
        QVERIFY(!editUserMimeApps([](const QString &) { return QStringLiteral("[B]\n"); }));
        // The refused edit left the file at its full size.
        QCOMPARE(QFileInfo(userMimeAppsFile()).size(), huge.size());
    }
};

QTEST_GUILESS_MAIN(TestMimeAppsList)
#include "test_mimeapps_list.moc"
