/*
 * Checks the disk side of the browser: moving named entries of one folder to the trash and
 * renaming one entry in place. Each test runs in an isolated environment whose XDG data folder,
 * and with it the trash, lies inside it. A separate working folder is made current so that a
 * misplaced trash shows there. build() lays out files, folders, symbolic and hard links from short
 * text items, and tree() reads a folder back in the same notation, so the states before and after
 * compare as text. An optional question callback decides about replacing an existing rename
 * target.
 */
#include "core/browse/disk_changes.h"

#include "common/isolated_environment.h"

#include <QtTest>

#include <unistd.h>

using namespace bc;

namespace {

// Makes any missing parent folders first. A failed open fails the test but returns from this
// helper only.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Builds a folder from items: "name=text" a file, "name/" a folder, "name->target" a
// link, "name==other" a second hard link of the file `other`.
void build(const QString &folder, const QStringList &items)
{
    // "->" is tested before "==", and "==" before a plain '='. Otherwise "A.txt==a.txt" would
    // become a file "A.txt" holding "=a.txt". A file's text is everything after the first '=', so
    // it may contain '='.
    for (const QString &item : items) {
        if (item.contains(QStringLiteral("->"))) {
            const QString name = item.section(QStringLiteral("->"), 0, 0);
            const QString target = item.section(QStringLiteral("->"), 1);
            QVERIFY(QFile::link(target, folder + u'/' + name));
        } else if (item.contains(QStringLiteral("=="))) {
            const QString name = item.section(QStringLiteral("=="), 0, 0);
            const QString other = item.section(QStringLiteral("=="), 1);
            // POSIX link() adds a second name for the existing file `other`, and 0 means success.
            QCOMPARE(::link(QFile::encodeName(folder + u'/' + other).constData(),
                            QFile::encodeName(folder + u'/' + name).constData()),
                     0);
        } else if (item.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(folder + u'/' + item));
        } else {
            writeText(folder + u'/' + item.section(u'=', 0, 0), item.section(u'=', 1).toUtf8());
        }
    }
}

// What a folder holds, below it too, in the notation of build().
QStringList tree(const QString &folder, const QString &prefix = {})
{
    QStringList out;
    // Sorted by name, with hidden and system entries, so dot files and dangling links are listed
    // too.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString name = prefix + e.fileName();
        // Links are tested before folders, so a link to a folder is listed as a link and not
        // entered. Its target is cut to the last path part, so an absolute target reads
        // "outside.txt".
        if (e.isSymLink()) {
            out << name + QStringLiteral("->") + e.symLinkTarget().section(u'/', -1);
        } else if (e.isDir()) {
            out << name + u'/';
            out << tree(e.filePath(), name + u'/');
        } else {
            QFile f(e.filePath());
            // An unreadable file replaces this level's whole listing with one marker line, which
            // no expected list holds.
            if (!f.open(QIODevice::ReadOnly))
                return {QStringLiteral("unreadable ") + name};
            out << name + u'=' + QString::fromUtf8(f.readAll());
        }
    }
    return out;
}

} // namespace

class TestDiskChanges : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    QString m_folder;
    QString m_work;
    // The current folder before init(), put back in cleanup().
    QString m_oldCurrent;

private slots:
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_env->isValid());
        m_folder = m_env->filePath(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(m_folder));
        // A trash gone wrong may file entries under the working folder: keep it in sight.
        m_work = m_env->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_work));
        m_oldCurrent = QDir::currentPath();
        // The work folder is made current so that entries filed relative to the current folder
        // land where the tests look.
        QVERIFY(QDir::setCurrent(m_work));
    }
    void cleanup()
    {
        QDir::setCurrent(m_oldCurrent);
        // The current folder is put back first, so it no longer points into the environment when
        // that is released.
        m_env.reset();
    }

    void trashTakesEntriesOfTheFolderOnly()
    {
        // The user's own trash must never be touched.
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
        // The trash path comes from XDG_DATA_HOME, which must lie inside the isolated environment.
        QVERIFY(trash.startsWith(m_env->path() + u'/'));
        const QString outside = m_env->filePath(QStringLiteral("outside.txt"));
        writeText(outside, "keep");
        build(m_folder, {"a.txt=A", "dir/", "dir/b.txt=B", "über datei.txt=Ü", "link->" + outside,
                         "stays.txt=S"});

        // Names are given relative to the folder. The result lists the entries left in place, in
        // the order given.
        const QStringList stayed =
            moveEntriesToTrash(m_folder, {"a.txt", "dir", "link", "über datei.txt", "missing.txt",
                                          "../outside.txt", ".."});

        // A missing name, a name reaching out through "..", and ".." itself are reported. The
        // other entries go.
        QCOMPARE(stayed, (QStringList{"missing.txt", "../outside.txt", ".."}));
        QCOMPARE(tree(m_folder), QStringList{"stays.txt=S"});
        // The trash's files folder receives the entries under their own names, folder content
        // included.
        QCOMPARE(tree(trash + QStringLiteral("/files")),
                 (QStringList{"a.txt=A", "dir/", "dir/b.txt=B", "link->outside.txt",
                              "über datei.txt=Ü"}));
        // The link went, not what it points at.
        QCOMPARE(tree(m_env->path()).filter(QStringLiteral("outside.txt=")),
                 QStringList{"outside.txt=keep"});
        // Each trashed entry can be put back: the trash knows where it came from.
        QVERIFY(QFileInfo::exists(trash + QStringLiteral("/info/a.txt.trashinfo")));
        QCOMPARE(tree(m_work), QStringList{});
    }

    // When no trash can be made, entries stay where they are and are reported; they must
    // not end up in some other folder (the working folder, say) as if that were the trash.
    void unusableTrashLeavesEntriesInPlace()
    {
        // A plain file where the trash folder would be makes the trash unusable.
        writeText(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"), "not a folder");
        build(m_folder, {"a.txt=A", "dir/", "dir/b.txt=B"});

        const QStringList stayed = moveEntriesToTrash(m_folder, {"a.txt", "dir"});

        QCOMPARE(stayed, (QStringList{"a.txt", "dir"}));
        // Both entries stay untouched, folder content included.
        QCOMPARE(tree(m_folder), (QStringList{"a.txt=A", "dir/", "dir/b.txt=B"}));
        // Qt leaves its empty "files" and "info" there; nothing of the user's may be in them.
        QCOMPARE(tree(m_work).filter(QStringLiteral("=")), QStringList{});
    }

    void rename_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("answer"); // "yes", "no" or "none" (no question given)
        QTest::addColumn<DiskRenameResult>("result");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("after");
        using R = DiskRenameResult;
        const QStringList ab{"a.txt=A", "b.txt=B"};

        QTest::newRow("file") << QStringList{"a.txt=A", "c.txt=C"} << "a.txt"
                              << "b.txt"
                              << "none" << R::Renamed << false << QStringList{"b.txt=A", "c.txt=C"};
        QTest::newRow("folder with content")
            << QStringList{"dir/", "dir/x=X"} << "dir"
            << "new dir"
            << "none" << R::Renamed << false << QStringList{"new dir/", "new dir/x=X"};
        QTest::newRow("case only") << QStringList{"a.txt=A"} << "a.txt"
                                   << "A.txt"
                                   << "none" << R::Renamed << false << QStringList{"A.txt=A"};
        QTest::newRow("blanks and non-ASCII letters")
            << QStringList{"my file.txt=M"} << "my file.txt"
            << " Überschrift – ß.txt"
            << "none" << R::Renamed << false << QStringList{" Überschrift – ß.txt=M"};
        QTest::newRow("a link is renamed, not its target")
            << QStringList{"t.txt=T", "lnk->t.txt"} << "lnk"
            << "lnk2"
            << "none" << R::Renamed << false << QStringList{"lnk2->t.txt", "t.txt=T"};
        // Without a callback, an existing target gives TargetExists unasked. With one, the
        // callback's answer decides between Renamed and Declined.
        QTest::newRow("onto a file, no question given") << ab << "a.txt"
                                                        << "b.txt"
                                                        << "none" << R::TargetExists << false << ab;
        QTest::newRow("onto a file, declined") << ab << "a.txt"
                                               << "b.txt"
                                               << "no" << R::Declined << true << ab;
        QTest::newRow("onto a file, accepted")
            << ab << "a.txt"
            << "b.txt"
            << "yes" << R::Renamed << true << QStringList{"b.txt=A"};
        // A dangling link counts as an existing target, so the question is asked.
        QTest::newRow("onto a dangling link, declined")
            << QStringList{"a.txt=A", "b.txt->nowhere"} << "a.txt"
            << "b.txt"
            << "no" << R::Declined << true << QStringList{"a.txt=A", "b.txt->nowhere"};
        // a.txt and A.txt are hard links of one file. POSIX rename() leaves both names when they
        // refer to the same file, yet this row requires only A.txt to remain.
        QTest::newRow("onto a second link of the same file, accepted")
            << QStringList{"a.txt=A", "A.txt==a.txt"} << "a.txt"
            << "A.txt"
            << "yes" << R::Renamed << true << QStringList{"A.txt=A"};
        // Any folder on either side gives TargetExists without asking, even with "yes" ready. Only
        // a non-folder onto a non-folder is asked.
        QTest::newRow("file onto a folder is never asked")
            << QStringList{"a.txt=A", "b/"} << "a.txt"
            << "b"
            << "yes" << R::TargetExists << false << QStringList{"a.txt=A", "b/"};
        QTest::newRow("folder onto an empty folder is never asked")
            << QStringList{"a/", "a/x=X", "b/"} << "a"
            << "b"
            << "yes" << R::TargetExists << false << QStringList{"a/", "a/x=X", "b/"};
        QTest::newRow("folder onto a file is never asked")
            << QStringList{"a/", "b=B"} << "a"
            << "b"
            << "yes" << R::TargetExists << false << QStringList{"a/", "b=B"};
        // Renaming to the same name reports Unchanged and asks nothing.
        QTest::newRow("same name") << QStringList{"a.txt=A"} << "a.txt"
                                   << "a.txt"
                                   << "yes" << R::Unchanged << false << QStringList{"a.txt=A"};
        QTest::newRow("missing") << QStringList{"a.txt=A"} << "gone.txt"
                                 << "b.txt"
                                 << "yes" << R::SourceMissing << false << QStringList{"a.txt=A"};
        // Empty, a blank, "." and "..", names with a slash, and names with a newline or tab each
        // give InvalidName unasked and leave the folder unchanged.
        for (const QString &bad :
             {QString(), QStringLiteral(" "), QStringLiteral("."), QStringLiteral(".."),
              QStringLiteral("sub/b.txt"), QStringLiteral("../b.txt"), QStringLiteral("b\n.txt"),
              QStringLiteral("b\t.txt")})
            QTest::addRow("new name %s", qPrintable(bad.toUtf8().toPercentEncoding()))
                << QStringList{"a.txt=A", "sub/"} << "a.txt" << bad << "yes" << R::InvalidName
                << false << QStringList{"a.txt=A", "sub/"};
        // The old name must be a single entry of the folder as well, so "sub/a.txt" gives
        // InvalidName.
        QTest::newRow("old name reaching out")
            << QStringList{"sub/", "sub/a.txt=A"} << "sub/a.txt"
            << "b.txt"
            << "yes" << R::InvalidName << false << QStringList{"sub/", "sub/a.txt=A"};
    }
    void rename()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, answer);
        QFETCH(DiskRenameResult, result);
        QFETCH(bool, asked);
        QFETCH(QStringList, after);
        build(m_folder, before);

        QStringList questions;
        // A default ReplaceQuestion means no callback. Only "yes" and "no" rows install one, and
        // it records each path it is asked about.
        ReplaceQuestion ask;
        if (answer != u"none")
            ask = [&](const QString &existing) {
                questions << existing;
                return answer == u"yes";
            };
        QString error;
        QCOMPARE(renameEntryOnDisk(m_folder, oldName, newName, ask, &error), result);

        QCOMPARE(tree(m_folder), after);
        // At most one question, naming the target as the folder plus the new name.
        QCOMPARE(questions, asked ? QStringList{m_folder + u'/' + newName} : QStringList{});
        // Every outcome in these rows, Declined and TargetExists included, must leave the error
        // text empty.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void renameFailureIsExplained()
    {
        build(m_folder, {"a.txt=A"});
        QString error;
        // A 300-character name is longer than the 255-byte name limit of common Linux file
        // systems, so the rename fails. The error names the source, and the file stays.
        QCOMPARE(renameEntryOnDisk(m_folder, "a.txt", QString(300, u'n'), {}, &error),
                 DiskRenameResult::Failed);
        QVERIFY(error.contains(QStringLiteral("a.txt")));
        QCOMPARE(tree(m_folder), QStringList{"a.txt=A"});

        error.clear();
        // A folder that does not exist fails as well, with some error text.
        QCOMPARE(renameEntryOnDisk(m_folder + QStringLiteral("/no such folder"), "a.txt", "b.txt",
                                   {}, &error),
                 DiskRenameResult::Failed);
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDiskChanges)
#include "test_disk_changes.moc"
