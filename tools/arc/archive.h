// Reading and writing .arc archives as streams of blocks.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "block.h"
#include "entry_feed.h"
#include "fileio.h"
#include "format.h"
#include "threadpool.h"

namespace arc {

class ArchiveReader
{
public:
    // Reads and checks the header only; the directory may need a password.
    explicit ArchiveReader(const std::string &path);
    explicit ArchiveReader(Fd fd);

    const Header &header() const { return header_; }
    const std::string &path() const { return path_; }
    int fd() const { return fd_.get(); }

    void loadDirectory(const Keys *keys);
    Directory &directory() { return dir_; }
    const Directory &directory() const { return dir_; }
    bool anyEncryptedData() const;

    // Decodes the entry's blocks (in parallel) and hands the data to `sink`
    // in order; checks the size and CRC at the end. EntryFeed reads many.
    void readEntry(const Entry &e, const Keys *keys, ThreadPool &pool, const Sink &sink) const;

private:
    void readHeader();

    Fd fd_;
    std::string path_;
    std::uint64_t size_ = 0;
    Header header_;
    Directory dir_;
};

// Writes a new archive into arcwork*.tmp beside the target; the target is
// replaced only by commit(), so a failed or killed run leaves it untouched.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(const std::string &archivePath);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    std::uint64_t position() const { return pos_; }
    void write(const Bytes &b);
    // Moves an entry's stored blocks over unchanged.
    void copyEntry(const ArchiveReader &src, Entry &e);
    void commit(Header h, const Directory &d, const Keys *dirKeys, unsigned mode);

private:
    std::string target_;
    std::string temp_;
    Fd fd_;
    std::uint64_t pos_ = 0;
    bool committed_ = false;
};

// Compresses blocks on the pool and writes them in order. Blocks are pushed
// into runs (startRun()); once drained, run() tells where each run landed.
// `written` hears the raw size of each block once it is in the archive
// (reading runs ahead of that). Raw buffers come back for reuse.
class BlockEncoder
{
public:
    using Progress = std::function<void(std::uint64_t rawBytes)>;
    struct Span
    {
        std::uint64_t offset = 0;
        std::uint64_t packed = 0;
    };

    BlockEncoder(ArchiveWriter &w, ThreadPool &pool, const Level &level, const Keys *keys,
                 Progress written = {});
    ~BlockEncoder();
    BlockEncoder(const BlockEncoder &) = delete;
    BlockEncoder &operator=(const BlockEncoder &) = delete;

    std::size_t startRun();
    // Keys for the blocks pushed from now on (null: plain).
    void setKeys(const Keys *keys) { keys_ = keys; }
    // An empty buffer whose memory a written block left behind, if any.
    Bytes takeBuffer();
    void giveBack(Bytes b) { freeIn_.push_back(std::move(b)); }
    void push(std::size_t run, Bytes raw);
    void pushZeros(std::size_t run, std::uint32_t n);
    void drain();
    const Span &run(std::size_t id) const { return runs_.at(id); }

private:
    void writeOldest();
    void submit(std::size_t run, std::uint64_t raw, std::function<void(Bytes &)> make,
                std::unique_ptr<Bytes> in);

    struct Pending
    {
        std::size_t run;
        std::uint64_t raw;
        std::unique_ptr<Bytes> in;  // the raw data, kept until the block is made
        std::unique_ptr<Bytes> out; // the block
        std::future<void> done;
    };
    ArchiveWriter &writer_;
    ThreadPool &pool_;
    Level level_;
    const Keys *keys_;
    std::deque<Pending> pending_;
    std::size_t window_;
    Progress written_;
    std::vector<Span> runs_;
    std::vector<Bytes> freeIn_;
    std::vector<Bytes> freeOut_;
};

// Removes the registered work file when the process is interrupted.
void installInterruptCleanup();
void registerWorkFile(const std::string &path);
void forgetWorkFile();

} // namespace arc
