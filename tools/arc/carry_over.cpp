/*
 * Moves the data of kept entries into a new archive, deciding per run (the shared data area named
 * by an entry's offset) how to move it. It counts each run's members in the old directory and in
 * `kept`. A run whose members all stay is copied once with copyEntry, and the other members of
 * that run take the recorded new offset. Runs that lost members have their remaining entries read
 * back through EntryFeed and packed again by one BlockEncoder. Their new offset and packed size
 * are only set after the encoder drains. Entries whose packed size is 0 have no data and are left
 * untouched.
 */
#include "carry_over.h"

#include <map>

#include "errors.h"

namespace arc {

void carryOver(const ArchiveReader &src, std::vector<Entry> &kept, ArchiveWriter &writer,
               ThreadPool &pool, const Level &level, const std::function<const Keys *()> &dataKeys)
{
    // Entries sharing a run share its offset, so counting by offset gives the number of members
    // per run.
    std::map<std::uint64_t, std::size_t> members; // run offset -> entries in the old archive
    for (const Entry &e : src.directory().entries)
        if (e.packed != 0)
            ++members[e.offset];
    std::map<std::uint64_t, std::size_t> staying;
    for (const Entry &e : kept)
        if (e.packed != 0)
            ++staying[e.offset];

    std::map<std::uint64_t, std::uint64_t> copiedTo; // whole runs: old offset -> new
    std::vector<std::size_t> repack;                 // entries of broken runs, in order
    for (std::size_t i = 0; i < kept.size(); ++i) {
        Entry &e = kept[i];
        if (e.packed == 0)
            continue;
        // Fewer staying members than old members means the run is broken and its survivors must be
        // packed again.
        if (staying[e.offset] != members[e.offset]) {
            repack.push_back(i);
            continue;
        }
        auto it = copiedTo.find(e.offset);
        if (it != copiedTo.end()) {
            e.offset = it->second;
            continue;
        }
        const std::uint64_t old = e.offset;
        // copyEntry sets e.offset to the run's new place, which is then recorded for the run's
        // other members.
        writer.copyEntry(src, e);
        copiedTo[old] = e.offset;
    }
    if (repack.empty())
        return;

    const Keys *keys = nullptr;
    // The key callback runs at most once, and only if some entry being packed again is encrypted.
    for (std::size_t i : repack)
        if (kept[i].encrypted && !keys)
            keys = dataKeys();
    // The feed reads the old places while `kept` gets the new ones.
    std::vector<Entry> before;
    // The feed reads from these copies, which still point at the old places, while `kept` gets its
    // start values rewritten below.
    for (std::size_t i : repack)
        before.push_back(kept[i]);
    std::vector<const Entry *> order;
    for (const Entry &e : before)
        order.push_back(&e);
    EntryFeed feed(src.fd(), order, keys, pool);

    // Each broken run becomes one new run of its remaining entries, encrypted
    // exactly when they were. One encoder keeps every run's blocks together.
    BlockEncoder encoder(writer, pool, level, nullptr);
    std::vector<std::size_t> runOf(repack.size());
    Bytes buf;
    std::uint64_t raw = 0;
    std::size_t run = 0;
    for (std::size_t k = 0; k < repack.size(); ++k) {
        // A new run starts whenever the old offset changes. Members of one old run must therefore
        // be adjacent in `kept`; if they are not, that run is split into several new ones.
        if (k == 0 || before[k].offset != before[k - 1].offset) {
            if (!buf.empty())
                encoder.push(run, std::move(buf));
            buf = encoder.takeBuffer();
            encoder.setKeys(before[k].encrypted ? keys : nullptr);
            run = encoder.startRun();
            raw = 0;
        }
        // start is the entry's position within the raw data of its new run.
        kept[repack[k]].start = raw;
        runOf[k] = run;
        feed.read(k, [&](const std::uint8_t *p, std::size_t n) {
            while (n > 0) {
                // Each block is filled up to level.blockSize before it is pushed, so entries can
                // span block boundaries.
                const std::size_t take = std::min<std::size_t>(n, level.blockSize - buf.size());
                // A null pointer from the feed stands for n zero bytes.
                if (p) {
                    buf.insert(buf.end(), p, p + take);
                    p += take;
                } else {
                    buf.resize(buf.size() + take, 0);
                }
                n -= take;
                raw += take;
                if (buf.size() == level.blockSize) {
                    encoder.push(run, std::move(buf));
                    buf = encoder.takeBuffer();
                }
            }
        });
    }
    if (!buf.empty())
        encoder.push(run, std::move(buf));
    encoder.drain();
    // Run offsets and packed sizes are known only after drain has written every block.
    for (std::size_t k = 0; k < repack.size(); ++k) {
        Entry &e = kept[repack[k]];
        e.offset = encoder.run(runOf[k]).offset;
        e.packed = encoder.run(runOf[k]).packed;
    }
}

} // namespace arc
