// List files of the file manager's extension: their encodings, the limits that keep a
// hostile file harmless, where they may be read from, and the rewrite that never follows
// a link.
#include "common/tree_fixture.h"
#include "core/commandline/list_file.h"
#include "core/commandline/list_file_location.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace bc::commandline;
using bc::test::writeTree;

// Checks list files, text with one entry per line, as decodeListFile reads them from bytes,
// encodeListFile writes them back, rewriteListFile replaces them on disk, and isPlainListFileName,
// folderBelongsToUser and listFilePath decide where one may be read from. Decoding must report the
// encoding and line break it found, drop blank lines and refuse malformed or control-laden text
// with an error that names the file. The limits test shrinks ListFileLimits to a few bytes so that
// every bound can be reached with tiny inputs. Rewriting has to replace a link planted at the list
// path instead of writing through it.
class TestListFile : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines"); // empty with refused: a refusal
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<bool>("refused");
        // In refused rows the encoding and line-break columns are filled in but never compared.
        const int utf8 = int(ListFileEncoding::Utf8);
        const QString crlf = QStringLiteral("\r\n");
        const QString lf = QStringLiteral("\n");
        QTest::newRow("UTF-8 without mark")
            << QByteArray("/a/\xC3\xA9.7z\r\nb\r\n") << QStringList{"/a/\u00e9.7z", "b"} << utf8
            << crlf << false;
        QTest::newRow("UTF-8 with mark")
            << QByteArray("\xEF\xBB\xBF/x\nb") << QStringList{"/x", "b"}
            << int(ListFileEncoding::Utf8WithBom) << lf << false;
        QTest::newRow("UTF-16 LE")
            << QByteArray("\xFF\xFE/\0x\0\r\0\n\0b\0", 12) << QStringList{"/x", "b"}
            << int(ListFileEncoding::Utf16LE) << crlf << false;
        QTest::newRow("UTF-16 BE")
            << QByteArray("\xFE\xFF\0/\0x\0\n\0b", 10) << QStringList{"/x", "b"}
            << int(ListFileEncoding::Utf16BE) << lf << false;
        QTest::newRow("UTF-16 pair outside the BMP")
            << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << QStringList{"\U0001F600"}
            << int(ListFileEncoding::Utf16LE) << crlf << false;
        QTest::newRow("blank lines left out")
            << QByteArray("\n\na\r\n\r\nb\n") << QStringList{"a", "b"} << utf8 << lf << false;
        // An empty file is accepted with no lines; the "\r\n" expected here and in the single-line
        // row above is what is reported when no line break occurs.
        QTest::newRow("empty") << QByteArray() << QStringList{} << utf8 << crlf << false;
        QTest::newRow("invalid UTF-8")
            << QByteArray("a\xC3(\n") << QStringList{} << utf8 << crlf << true;
        QTest::newRow("overlong UTF-8 slash")
            << QByteArray("a\xC0\xAF..\n") << QStringList{} << utf8 << crlf << true;
        QTest::newRow("truncated UTF-8 at the end")
            << QByteArray("a\xE2\x82") << QStringList{} << utf8 << crlf << true;
        // After the mark, an odd number of bytes cannot form whole UTF-16 units, so the file is
        // refused.
        QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFE"
                                                  "a\0b",
                                                  5)
                                    << QStringList{} << utf8 << crlf << true;
        QTest::newRow("lone high surrogate") << QByteArray("\xFF\xFE\x3D\xD8"
                                                           "a\0",
                                                           6)
                                             << QStringList{} << utf8 << crlf << true;
        QTest::newRow("lone low surrogate")
            << QByteArray("\xFE\xFF\xDE\x00", 4) << QStringList{} << utf8 << crlf << true;
        QTest::newRow("NUL in a line")
            << QByteArray("a\0b\n", 4) << QStringList{} << utf8 << crlf << true;
        QTest::newRow("tab in a line")
            << QByteArray("a\tb\n") << QStringList{} << utf8 << crlf << true;
        // A carriage return not followed by a line feed counts as a control character inside the
        // line, not as a line break.
        QTest::newRow("lone CR") << QByteArray("a\rb\n") << QStringList{} << utf8 << crlf << true;
        QTest::newRow("C1 control") << QByteArray("a\xC2\x85"
                                                  "b\n")
                                    << QStringList{} << utf8 << crlf << true;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, encoding);
        QFETCH(QString, lineBreak);
        QFETCH(bool, refused);
        QString error;
        // Default limits ({}); the path is passed only so that errors can name it, as the refusal
        // check below requires.
        const auto file = decodeListFile(bytes, QStringLiteral("/l/x.lst"), {}, &error);
        if (refused) {
            QVERIFY(!file);
            QVERIFY(error.contains(QLatin1String("/l/x.lst")));
            return;
        }
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(file->lines, lines);
        QCOMPARE(int(file->encoding), encoding);
        QCOMPARE(file->lineBreak, lineBreak);
    }

    // With maxBytes 32, maxLines 3 and maxLineLength 8: three lines are accepted and four refused;
    // "12345678" (8 characters) is accepted and "123456789" (9) refused.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("lines at the limit") << QByteArray("a\nb\nc\n") << false;
        QTest::newRow("one line too many") << QByteArray("a\nb\nc\nd\n") << true;
        QTest::newRow("line at the limit") << QByteArray("12345678\n") << false;
        QTest::newRow("line too long") << QByteArray("123456789\n") << true;
        // 20 bytes fits under maxBytes 32, but as one line of 20 characters it passes
        // maxLineLength 8, which is enough to refuse it.
        QTest::newRow("size at the limit") << QByteArray(20, 'x') << true; // also too long
        // 33 bytes is one over maxBytes 32; all the lines are blank and dropped, so only the size
        // limit can refuse this input.
        QTest::newRow("size over the limit") << QByteArray(33, '\n') << true;
    }
    void limits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        ListFileLimits limits;
        limits.maxBytes = 32;
        limits.maxLines = 3;
        limits.maxLineLength = 8;
        QString error;
        const auto file = decodeListFile(bytes, QStringLiteral("x.lst"), limits, &error);
        // An error message is set exactly when the file is refused, and left empty when it is
        // accepted.
        QCOMPARE(!file, refused);
        QCOMPARE(error.isEmpty(), !refused);
    }

    // Every line, the last one included, ends with the requested break; the marked rows start with
    // their byte-order mark and the plain UTF-8 row has none.
    void encode_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << int(ListFileEncoding::Utf8) << QByteArray("\xC3\xA9\r\nb\r\n");
        QTest::newRow("UTF-8 with mark")
            << int(ListFileEncoding::Utf8WithBom) << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\nb\r\n");
        QTest::newRow("UTF-16 LE") << int(ListFileEncoding::Utf16LE)
                                   << QByteArray("\xFF\xFE\xE9\0\r\0\n\0b\0\r\0\n\0", 14);
        QTest::newRow("UTF-16 BE") << int(ListFileEncoding::Utf16BE)
                                   << QByteArray("\xFE\xFF\0\xE9\0\r\0\n\0b\0\r\0\n", 14);
    }
    void encode()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeListFile({QStringLiteral("\u00e9"), QStringLiteral("b")},
                                ListFileEncoding(encoding), QStringLiteral("\r\n")),
                 bytes);
    }

    // A link put where the list file was is replaced by the new list, and the file it
    // pointed to is left alone.
    void rewriteReplacesPlantedLink()
    {
        // The list is read first, then deleted and replaced by a symlink to "victim", as if
        // someone had swapped it between read and rewrite.
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("l.lst"));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        QVERIFY(writeTree(dir.path(), {{"l.lst", "/a/b\nc\n"}, {"victim", "keep"}}));
        QString error;
        auto file = readListFile(list, &error);
        QVERIFY2(file, qPrintable(error));
        QVERIFY(QFile::remove(list));
        QVERIFY(QFile::link(victim, list));

        // The written bytes "c\n" show that the rewrite keeps the "\n" break detected when the
        // file was read, rather than using the "\r\n" the encode test passed.
        QVERIFY2(rewriteListFile(*file, {QStringLiteral("c")}, &error), qPrintable(error));
        QVERIFY(!QFileInfo(list).isSymLink());
        QFile written(list);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("c\n"));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        // Nothing else is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"l.lst", "victim"}));
    }

    // A list whose folder does not exist cannot be rewritten, and the error names the file.
    void rewriteIntoMissingFolderFails()
    {
        ListFile file;
        file.path = QStringLiteral("/nonexistent-bc-folder/l.lst");
        QString error;
        QVERIFY(!rewriteListFile(file, {QStringLiteral("x")}, &error));
        QVERIFY(error.contains(QLatin1String("l.lst")));
    }

    // A plain name is a single file name: not empty, not "." or "..", without a separator of
    // either kind and without a line break; dots inside a name are allowed.
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << "Xy3kQ9aB.lst" << true;
        QTest::newRow("dots inside") << "a..b.lst" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("path") << "../x.lst" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\x.lst" << false;
        QTest::newRow("newline") << "a\nb" << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainListFileName(name), plain);
    }

    // Modes 0700 and 0755 are accepted, while 0770 is refused because the group can write there. A
    // link to an accepted folder is refused, as is a missing path, and root-owned /usr is refused
    // except when the tests run as root.
    void folderOwnership()
    {
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkdir(own));
        // chmod returns 0 on success, so each mode change is checked before the folder is judged.
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0700), 0);
        QVERIFY(folderBelongsToUser(own));
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0755), 0);
        QVERIFY(folderBelongsToUser(own)); // readable by others, but nobody else writes there
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0770), 0);
        QVERIFY(!folderBelongsToUser(own));
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0700), 0);
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(own, link));
        QVERIFY(!folderBelongsToUser(link));
        QVERIFY(!folderBelongsToUser(dir.filePath(QStringLiteral("missing"))));
        // A system folder owned by root is not the user's (unless the tests run as root).
        if (::geteuid() != 0)
            QVERIFY(!folderBelongsToUser(QStringLiteral("/usr")));

        QString error;
        // In an accepted folder listFilePath joins folder and name; through the link it returns an
        // empty string and sets an error.
        QCOMPARE(listFilePath(own, QStringLiteral("a.lst"), &error),
                 own + QStringLiteral("/a.lst"));
        QCOMPARE(listFilePath(link, QStringLiteral("a.lst"), &error), QString());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestListFile)
#include "test_list_file.moc"
