#pragma once

// Makes every write past a size fail, as on a full disk, while it lives (also for the
// programs started meanwhile). The old limit comes back even when a check fails early.

#include <csignal>
#include <sys/resource.h>

namespace bc::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_savedOk = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (!m_savedOk)
            return;
        // A write past the limit then fails with EFBIG instead of killing the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_valid = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (!m_savedOk)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isValid() const { return m_valid; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_savedOk = false;
    bool m_valid = false;
};

} // namespace bc::test
