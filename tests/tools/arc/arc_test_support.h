// Running the real arc binary and reading its output the way the program's
// console parsers do.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ArcRun
{
    int exitCode = -1;
    QByteArray out;
};

QString arcBinary();
ArcRun runArc(const QStringList &args, const QByteArray &input = {}, const QString &cwd = {});

void writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);
// A tree with an empty file, an empty folder, a deep path, non-ASCII names
// and some compressible and random data.
void makeSampleTree(const QString &root);
// Compares two trees byte for byte; returns the first difference or empty.
QString treeDifference(const QString &a, const QString &b);

// The program's reading rules: the word after a keyword, complete lines
// split at CR (one LF after it dropped), and the unindented lines counted.
QString tokenAfter(const QString &keyword, const QString &line);
QStringList completeLines(const QByteArray &out);
QStringList countedLines(const QByteArray &out);
QString sizeAfterCount(const QString &count, const QString &line);
// Values drawn with backspaces, in order, as the progress scan takes them.
QList<int> progressValues(const QByteArray &out);
