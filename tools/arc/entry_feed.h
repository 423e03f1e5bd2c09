// Reads the data of a list of entries in order while the pool decodes the
// blocks of the entries ahead, so small files packed together keep every
// core busy and a block shared by many entries is decoded once.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "block.h"
#include "format.h"
#include "threadpool.h"

namespace arc {

// Receives decoded data in order; a null pointer stands for `n` zero bytes.
using Sink = std::function<void(const std::uint8_t *, std::size_t)>;

class EntryFeed
{
public:
    // `entries` are read in this order; they and `keys` outlive the feed.
    EntryFeed(int fd, std::vector<const Entry *> entries, const Keys *keys, ThreadPool &pool);
    ~EntryFeed();
    EntryFeed(const EntryFeed &) = delete;
    EntryFeed &operator=(const EntryFeed &) = delete;

    // Hands entry `k`'s data to `sink` and checks its size and CRC; `k` goes
    // up by one per call. A damaged entry throws CorruptArchive naming it and
    // leaves the feed ready for entry k + 1. Without a sink the entry is
    // passed over unread.
    void read(std::size_t k, const Sink &sink);

private:
    struct Decoded; // one block, decoding or decoded
    struct Piece
    {
        std::size_t entry = 0;
        std::shared_ptr<Decoded> block; // null with `error`
        std::uint64_t from = 0;         // the entry's bytes within the block
        std::uint64_t length = 0;
        std::exception_ptr error; // the entry cannot be read past here
    };
    // A block head's place: its file offset and its raw offset in the run.
    struct Spot
    {
        std::uint64_t at = 0;
        std::uint64_t rawAt = 0;
    };
    // Where planning stands in the entry being planned.
    struct Cursor
    {
        std::size_t entry = 0;
        bool started = false;
        Spot next;                // the next block head
        std::uint64_t wanted = 0; // bytes of the entry still to place
    };

    void planMore();
    void planStep();
    std::shared_ptr<Decoded> decodeAt(std::uint64_t at, const BlockHead &h);
    Bytes takeBuffer();
    void giveBack(Bytes b);

    int fd_;
    std::vector<const Entry *> entries_;
    const Keys *keys_;
    ThreadPool &pool_;
    std::size_t window_;
    std::deque<Piece> pieces_;
    std::size_t blocksAhead_ = 0; // decoding blocks referenced by pieces_
    Cursor cursor_;
    std::shared_ptr<Decoded> last_; // the newest block, which the next entry may share
    std::uint64_t lastAt_ = 0;
    // Per run, the block that held the last placed byte: the run's next entry
    // starts there instead of walking the run's heads again.
    std::map<std::uint64_t, Spot> resume_;
    std::mutex freeMutex_;
    std::vector<Bytes> free_; // raw buffers for reuse
};

} // namespace arc
