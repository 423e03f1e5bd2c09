/*
 * Keeps an open archive's file rows as fixed 40-byte records in chunks of 4096, with names held in
 * a NameArena and referred to by Ref. add() appends, rename() points several records at one shared
 * name, and keepOnly() compacts both the records and the arena. Times are stored as UTC
 * milliseconds, with kNoTime marking a missing date. Dates are rebuilt only when a row is read.
 */
#include "core/browse/archive_files.h"

namespace bc {

static_assert(sizeof(ArchiveFiles::Record) == 40, "a file record stays small");

qint64 ArchiveFiles::timeOf(const QDateTime &date)
{
    // An invalid date is stored as the kNoTime sentinel, so it reads back as an invalid QDateTime.
    return date.isValid() ? date.toMSecsSinceEpoch() : kNoTime;
}

QDateTime ArchiveFiles::dateOf(qint64 time)
{
    // UTC whichever engine gave it: the grid shows local time, and both compare as instants.
    return time == kNoTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
}

void ArchiveFiles::clear()
{
    m_chunks.clear();
    m_count = 0;
    m_names.clear();
}

qint32 ArchiveFiles::add(qint32 id, qint32 folder, QStringView name, qint64 size,
                         const QDateTime &date)
{
    // A new chunk is added only when every slot is used. For example, the 4097th file (count 4096,
    // one chunk) starts a second chunk.
    if (size_t(m_count) == m_chunks.size() * kChunk)
        m_chunks.push_back(std::make_unique<Record[]>(kChunk));
    Record &r = at(m_count);
    r.size = size;
    r.time = timeOf(date);
    r.id = id;
    r.folder = folder;
    r.name = m_names.add(name);
    return qint32(m_count++);
}

void ArchiveFiles::rename(const std::vector<qint32> &indexes, QStringView name)
{
    // The previous names stay in the arena until keepOnly() copies only the live ones.
    const NameArena::Ref ref = m_names.add(name);
    for (qint32 index : indexes)
        at(index).name = ref;
}

ArchiveFileEntry ArchiveFiles::entry(qsizetype index) const
{
    const Record &r = at(index);
    ArchiveFileEntry e;
    e.id = r.id;
    e.folder = r.folder;
    e.name = m_names.text(r.name);
    e.size = r.size;
    e.date = dateOf(r.time);
    return e;
}

// `keep` must have at least size() flags. Writing to index `kept` is in place because `kept` never
// passes i.
void ArchiveFiles::keepOnly(const std::vector<bool> &keep)
{
    // Records move forward in place; only the names are copied, the live ones.
    NameArena names;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        if (!keep[size_t(i)])
            continue;
        Record r = at(i);
        r.name = names.addCopy(m_names, r.name);
        at(kept++) = r;
    }
    m_count = kept;
    // Chunks are cut to what the kept records fill. For example, 4097 kept gives 2 chunks and 0
    // kept gives none.
    m_chunks.resize((size_t(kept) + kChunk - 1) / kChunk);
    m_names = std::move(names);
}

size_t ArchiveFiles::bytesHeld() const
{
    // This counts the whole capacity of each chunk, including unused slots of the last one.
    return m_chunks.size() * kChunk * sizeof(Record) + m_names.bytesHeld();
}

} // namespace bc
