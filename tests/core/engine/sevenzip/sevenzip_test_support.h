#pragma once

// Helpers for the 7-Zip adapter tests: Debian's 7zz as the reference, a
// small tree of sample files, tree comparison and hand-made hostile archives.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

namespace bc::sevenzip::testing {

struct ProcessResult
{
    int exitCode = -1;
    QByteArray output;
};

// Runs 7zz with TZ=UTC so listed times are in UTC.
ProcessResult run7zz(const QStringList &args, const QString &workDir = QString());
ProcessResult runProgram(const QString &program, const QStringList &args,
                         const QString &workDir = QString());

// A few folders and files: text, empty, binary of some size, a non-ASCII
// name, a name with blanks.
void makeSampleTree(const QString &root);

// One "7zz l -slt" entry: key -> value.
using ListedEntry = QMap<QString, QString>;
QList<ListedEntry> parseSltListing(const QByteArray &output);

// Differences between two trees (types, bytes, link targets), empty when
// equal.
QStringList compareTrees(const QString &expected, const QString &actual);

// A ustar archive built by hand, so that entries may carry any name.
class TarBuilder
{
public:
    void addFile(const QString &name, const QByteArray &data);
    void addDir(const QString &name);
    void addSymlink(const QString &name, const QString &target);
    void addHardlink(const QString &name, const QString &target);
    // A name as stored bytes; type 'L' makes a GNU long name for the next entry.
    void addRawFile(const QByteArray &name, const QByteArray &data, char type = '0');
    QByteArray finish() const;

private:
    void addHeader(const QString &name, char type, qint64 size, const QString &link);
    void addRawHeader(const QByteArray &name, char type, qint64 size, const QByteArray &link);
    QByteArray m_data;
};

// A zip archive with stored entries built by hand, names unchecked.
QByteArray makeStoredZip(const QList<QPair<QString, QByteArray>> &entries);

// The same with names as stored bytes, each with or without the UTF-8 flag, as a zip
// made on a system of another code page holds them. Names ending in "/" are folders.
struct RawZipEntry
{
    RawZipEntry(QByteArray name, QByteArray data, bool utf8Flag = false,
                QByteArray centralExtra = {})
        : name(std::move(name)), data(std::move(data)), utf8Flag(utf8Flag),
          centralExtra(std::move(centralExtra))
    {}
    QByteArray name;
    QByteArray data;
    bool utf8Flag;
    QByteArray centralExtra; // extra fields of the central directory entry
};
QByteArray makeRawNameZip(const QList<RawZipEntry> &entries);

// `text` in the bytes of a code page (866, 1251, ...), as a legacy tool stores a name;
// and such bytes read back in a code page.
QByteArray encodedIn(const QString &text, int codePage);
QString decodedFrom(const QByteArray &bytes, int codePage);

// Every file below root, relative and sorted; folders only through their files.
QStringList filesBelow(const QString &root);

bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

} // namespace bc::sevenzip::testing
