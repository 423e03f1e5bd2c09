#pragma once

#include "core/browse/listing_types.h"

#include <QStringList>
#include <array>

namespace bc {

// The ten-step back history: entry 0 is the oldest, count() - 1 the newest.
class BackHistory
{
public:
    static constexpr int kSteps = 10;

    // Stores a step; a full history drops its oldest step first.
    void push(const HistoryStep &step);
    // Takes the newest step off; the history must not be empty.
    HistoryStep pop();
    // Returns step i and drops it together with every newer step.
    HistoryStep takeFrom(int i);

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const HistoryStep &at(int i) const { return m_steps[size_t(i)]; }
    // The folders of the steps, oldest first.
    QStringList folders() const;

private:
    std::array<HistoryStep, kSteps> m_steps;
    int m_count = 0;
};

} // namespace bc
