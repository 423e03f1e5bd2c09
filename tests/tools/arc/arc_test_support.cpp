/*
 * Shared helpers for tests that run the arc program. runArc starts it with given arguments, feeds
 * it standard input, and returns the combined output and exit code. makeSampleTree builds a fixed
 * tree holding an empty file, a compressible text file, random bytes, a deep path, a non-ASCII
 * name and an empty folder; treeDifference compares two trees by entries and contents. The
 * remaining helpers parse arc's console output: lines ended by carriage returns, counts and sizes,
 * and progress figures erased with backspaces.
 */
#include "arc_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

QString arcBinary()
{
    // BC_ARC, a full path, takes precedence; otherwise arc is looked for in BC_BIN_DIR.
    const QString env = qEnvironmentVariable("BC_ARC");
    return env.isEmpty() ? qEnvironmentVariable("BC_BIN_DIR") + "/arc" : env;
}

// stdout and stderr are merged into one stream. If the program does not start within 10 s, the
// ArcRun is returned as default-constructed.
ArcRun runArc(const QStringList &args, const QByteArray &input, const QString &cwd)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(arcBinary(), args);
    ArcRun r;
    if (!p.waitForStarted(10000))
        return r;
    // Closing the write channel after the input gives the program end-of-file on stdin.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.out = p.readAll();
    // A crash or kill is reported as exit code -1, so a caller can tell it from any normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are created first. Because QVERIFY returns from this void helper, a failed
    // write ends only the helper; the calling test still sees the recorded failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void makeSampleTree(const QString &root)
{
    // The fixed seed makes random.bin the same 300000 bytes on every run.
    QRandomGenerator rng(42);
    QByteArray random(300000, Qt::Uninitialized);
    for (char &c : random)
        c = static_cast<char>(rng.generate());
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i % 97) + " of a compressible file\n";
    writeFile(root + "/empty.txt", {});
    writeFile(root + "/text.txt", text);
    writeFile(root + "/random.bin", random);
    writeFile(root + "/a/b/c/d/e/f/g/deep.txt", "deep\n");
    writeFile(root + QString::fromUtf8("/Übung/файл ñ.txt"), "non-ascii name\n");
    QDir().mkpath(root + "/empty folder");
}

// Both trees are listed recursively, hidden entries included, as sorted relative paths. The result
// is the first difference found, or an empty string when the trees match, empty folders included.
QString treeDifference(const QString &a, const QString &b)
{
    QStringList left, right;
    for (QDirIterator it(a, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        left << QDir(a).relativeFilePath(it.next());
    for (QDirIterator it(b, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        right << QDir(b).relativeFilePath(it.next());
    left.sort();
    right.sort();
    if (left != right)
        return "entries differ: " + left.join(',') + " vs " + right.join(',');
    for (const QString &rel : left) {
        const QFileInfo fa(a + "/" + rel), fb(b + "/" + rel);
        if (fa.isDir() != fb.isDir())
            return "kind differs: " + rel;
        if (fa.isFile() && readFile(fa.filePath()) != readFile(fb.filePath()))
            return "content differs: " + rel;
    }
    return {};
}

QString tokenAfter(const QString &keyword, const QString &line)
{
    const int at = line.indexOf(keyword);
    if (at < 0)
        return {};
    // One separator character after the keyword is skipped, and the token ends at the next space.
    // In "3 files, 1,234 bytes" with keyword "files," this gives "1,234". A keyword that is the
    // last thing on the line gives an empty token.
    const int from = at + keyword.size() + 1;
    if (from > line.size())
        return {};
    const int blank = line.indexOf(' ', from);
    QString word = line.mid(from, blank < 0 ? -1 : blank - from);
    while (!word.isEmpty() && word.front().unicode() <= ' ')
        word.remove(0, 1);
    while (!word.isEmpty() && word.back().unicode() <= ' ')
        word.chop(1);
    return word;
}

// CR ends a line and a following LF belongs to the same break. Text after the last CR is an
// unfinished line and is dropped: "a\r\nb\rc" gives "a" and "b".
QStringList completeLines(const QByteArray &out)
{
    QString rest = QString::fromUtf8(out);
    QStringList lines;
    for (int cr = rest.indexOf('\r'); cr >= 0; cr = rest.indexOf('\r')) {
        lines << rest.left(cr);
        rest.remove(0, cr + 1);
        if (rest.startsWith('\n'))
            rest.remove(0, 1);
    }
    return lines;
}

// Keeps non-empty lines that do not start with a space, lowercased.
QStringList countedLines(const QByteArray &out)
{
    QStringList counted;
    for (const QString &l : completeLines(out))
        if (!l.isEmpty() && !l.startsWith(' '))
            counted << l.toLower();
    return counted;
}

QString sizeAfterCount(const QString &count, const QString &line)
{
    // arc writes "file," after a count of 1 and "files," after any other count.
    return tokenAfter(count == "1" ? "file," : "files,", line);
}

// A run of n backspaces erases the n characters written before it. That text is trimmed and its
// last character dropped, then the part before any '.' or ',' is read as the value: "12.5%"
// followed by five backspaces gives 12. A run at the very end of the output adds no value.
QList<int> progressValues(const QByteArray &out)
{
    QList<int> values;
    const QString s = QString::fromUtf8(out);
    int runStart = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '\b') {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        if (runStart >= 0) {
            const int count = i - runStart;
            QString erased = s.mid(runStart - count, count).trimmed();
            erased.chop(1);
            values << erased.section('.', 0, 0).section(',', 0, 0).toInt();
            runStart = -1;
        }
    }
    return values;
}
