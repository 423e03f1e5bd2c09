#pragma once

#include "core/browse/listing_types.h"
#include "core/browse/name_arena.h"

#include <limits>

namespace bc {

// The files of an open archive in plain records of 40 bytes and one name arena: a
// million files cost some 40 MB plus their names, where a heap object with its own
// string and date per file cost three times that. Records lie in fixed chunks, so the
// store never copies itself to grow (a growing array holds the old and the new copy at
// once, and up to twice the room it needs afterwards).
class ArchiveFiles
{
public:
    // A time the archive does not hold.
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

    struct Record
    {
        qint64 size = 0;
        qint64 time = kNoTime; // milliseconds since 1970 UTC
        qint32 id = 0;
        qint32 folder = 0;
        NameArena::Ref name;
    };

    void clear();
    // Appends a file; returns its index.
    qint32 add(qint32 id, qint32 folder, QStringView name, qint64 size, const QDateTime &date);

    qsizetype size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const Record &at(qsizetype index) const
    {
        return m_chunks[size_t(index) / kChunk][size_t(index) % kChunk];
    }
    Record &at(qsizetype index) { return m_chunks[size_t(index) / kChunk][size_t(index) % kChunk]; }

    QString name(qsizetype index) const { return m_names.text(at(index).name); }
    bool nameIs(qsizetype index, QStringView name) const
    {
        return m_names.equals(at(index).name, name);
    }
    // Gives the files at `indexes` the name, stored once for all of them.
    void rename(const std::vector<qint32> &indexes, QStringView name);
    // The date as the grid wants it: made only for the rows shown.
    QDateTime date(qsizetype index) const { return dateOf(at(index).time); }
    // The file in one piece, for the view and for tests.
    ArchiveFileEntry entry(qsizetype index) const;

    // Keeps the files whose `keep` flag is set, in their order, and their names only, so
    // the names of deleted and renamed files are freed.
    void keepOnly(const std::vector<bool> &keep);

    static qint64 timeOf(const QDateTime &date);
    static QDateTime dateOf(qint64 time);

    // Bytes held by records and names (for measurements).
    size_t bytesHeld() const;

private:
    static constexpr size_t kChunk = 4096;

    std::vector<std::unique_ptr<Record[]>> m_chunks;
    qsizetype m_count = 0;
    NameArena m_names;
};

} // namespace bc
