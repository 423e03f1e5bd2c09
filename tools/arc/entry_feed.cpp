/*
 * Reads entries' data in caller order while the thread pool decodes blocks ahead of the reader.
 * planStep moves a cursor through each entry's block heads and queues Pieces, each a slice of a
 * shared decoded block or an error for that entry. decodeAt starts one pool job per new block.
 * read(k) drains entry k's pieces into the sink, tops planning up to window_ blocks in flight, and
 * checks size and CRC.
 */
#include "entry_feed.h"

#include <algorithm>

#include "codec.h"
#include "errors.h"
#include "fileio.h"

namespace arc {

struct EntryFeed::Decoded
{
    std::shared_future<void> done; // invalid for zeros
    std::uint32_t zeros = 0;       // a run of zeros, delivered without memory
    Bytes raw;
};

// With 4 pool threads, up to 9 blocks may be decoding or waiting to be read.
EntryFeed::EntryFeed(int fd, std::vector<const Entry *> entries, const Keys *keys, ThreadPool &pool)
    : fd_(fd), entries_(std::move(entries)), keys_(keys), pool_(pool), window_(2 * pool.size() + 1)
{}

EntryFeed::~EntryFeed()
{
    // Blocks wait for their jobs and hand their buffers back while the
    // free list still exists.
    pieces_.clear();
    last_.reset();
}

Bytes EntryFeed::takeBuffer()
{
    std::lock_guard lock(freeMutex_);
    if (free_.empty())
        return Bytes();
    Bytes b = std::move(free_.back());
    free_.pop_back();
    return b;
}

void EntryFeed::giveBack(Bytes b)
{
    std::lock_guard lock(freeMutex_);
    free_.push_back(std::move(b));
}

std::shared_ptr<EntryFeed::Decoded> EntryFeed::decodeAt(std::uint64_t at, const BlockHead &h)
{
    // The job holds a plain pointer: the block's owner waits for the job
    // before the block goes, and recycles its memory.
    std::shared_ptr<Decoded> d(new Decoded, [this](Decoded *p) {
        if (p->done.valid())
            p->done.wait();
        if (p->raw.capacity() > 0)
            giveBack(std::move(p->raw));
        --blocksAhead_;
        delete p;
    });
    ++blocksAhead_;
    // A zero run needs no read or job; the reader emits it through a null pointer.
    if (h.method == Method::Zeros) {
        d->zeros = h.rawSize;
        return d;
    }
    d->raw = takeBuffer();
    Decoded *target = d.get();
    const int fd = fd_;
    const Keys *keys = keys_;
    const std::size_t size = static_cast<std::size_t>(h.totalSize());
    d->done = pool_
                  .submit([target, fd, keys, at, size] {
                      // Each pool thread reuses its own buffer for packed bytes.
                      thread_local Bytes block;
                      block.resize(size);
                      readAt(fd, at, block.data(), size);
                      openBlock(block, kMaxBlockRaw, keys, target->raw);
                  })
                  .share();
    return d;
}

// Example: an entry at raw offset 100, size 50, and a block covering raw 64..128 give a piece from
// 36 of length 28; the next block supplies the other 22.
void EntryFeed::planStep()
{
    Cursor &c = cursor_;
    const Entry &e = *entries_[c.entry];
    auto nextEntry = [&c] {
        ++c.entry;
        c.started = false;
    };
    try {
        if (!c.started) {
            c.started = true;
            if (e.isDir || e.size == 0)
                return nextEntry();
            if (e.encrypted && !keys_)
                throw PasswordError("password required");
            c.next = {e.offset, 0};
            // A later entry of the same run resumes at the block holding the previous entry's last
            // byte, if that block starts at or before this entry.
            auto it = resume_.find(e.offset);
            if (it != resume_.end() && it->second.rawAt <= e.start)
                c.next = it->second;
            c.wanted = e.size;
        }
        const std::uint64_t end = e.offset + e.packed;
        const std::uint64_t entryEnd = e.start + e.size;
        if (c.wanted == 0) {
            // Only a run's last entry must end exactly at the end of the packed data and raw size.
            if (e.endsRun && (c.next.at != end || c.next.rawAt != entryEnd))
                throw CorruptArchive("data longer than recorded in " + e.name);
            return nextEntry();
        }
        if (c.next.at >= end)
            throw CorruptArchive("data shorter than recorded in " + e.name);
        if (end - c.next.at < kBlockHeadSize)
            throw CorruptArchive("block overruns entry data");
        std::uint8_t head[kBlockHeadSize];
        readAt(fd_, c.next.at, head, sizeof head);
        const BlockHead h = parseBlockHead(head, kMaxBlockRaw);
        // Zero blocks may be unencrypted inside an encrypted entry.
        if (h.totalSize() > end - c.next.at ||
            (h.encrypted != e.encrypted && h.method != Method::Zeros))
            throw CorruptArchive("block overruns entry data");
        const Spot here = c.next;
        const std::uint64_t blockEnd = here.rawAt + h.rawSize;
        const std::uint64_t pos = entryEnd - c.wanted; // the next byte to place
        c.next = {here.at + h.totalSize(), blockEnd};
        if (blockEnd <= pos)
            return; // a block of earlier entries of the run
        // Consecutive entries in one block share it instead of decoding it again.
        if (!last_ || lastAt_ != here.at) {
            last_ = decodeAt(here.at, h);
            lastAt_ = here.at;
        }
        const std::uint64_t length = std::min(c.wanted, blockEnd - pos);
        pieces_.push_back({c.entry, last_, pos - here.rawAt, length, nullptr});
        c.wanted -= length;
        resume_[e.offset] = here;
    } catch (...) {
        // The error is reported by read() in turn, and planning moves to the next entry.
        pieces_.push_back({c.entry, nullptr, 0, 0, std::current_exception()});
        nextEntry();
    }
}

void EntryFeed::planMore()
{
    while (blocksAhead_ < window_ && cursor_.entry < entries_.size())
        planStep();
}

void EntryFeed::read(std::size_t k, const Sink &sink)
{
    const Entry &e = *entries_.at(k);
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    std::exception_ptr failure;
    while (!pieces_.empty() && pieces_.front().entry < k)
        pieces_.pop_front(); // entries the caller never asked for
    for (;;) {
        // An entry that yields no pieces leaves the queue empty once the cursor passes k.
        while (pieces_.empty() && cursor_.entry <= k)
            planStep();
        if (pieces_.empty() || pieces_.front().entry != k)
            break;
        planMore();
        Piece p = std::move(pieces_.front());
        pieces_.pop_front();
        // The entry's remaining pieces are still drained, leaving the feed at entry k + 1.
        if (failure || !sink)
            continue; // the rest of a failed or passed-over entry
        try {
            if (p.error)
                std::rethrow_exception(p.error);
            const std::size_t n = static_cast<std::size_t>(p.length);
            if (p.block->zeros) {
                crc = crc32OfZeros(n, crc);
                sink(nullptr, n);
            } else {
                // Waits for the decode job and rethrows its error.
                p.block->done.get();
                const std::uint8_t *data = p.block->raw.data() + p.from;
                crc = crc32Of(data, n, crc);
                sink(data, n);
            }
            produced += p.length;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!sink)
        return;
    if (produced != e.size)
        throw CorruptArchive("data shorter than recorded in " + e.name);
    if (crc != e.crc)
        throw CorruptArchive("CRC error in " + e.name);
}

} // namespace arc
