#pragma once

#include <QString>
#include <QStringList>

namespace bc::engine {

// The entries an extraction or test could not deliver, for one message: the first few
// by name ("docs/a.txt: CRC error"), then how many more, so a broken archive of a
// million entries cannot flood the box.
class FailedEntries
{
public:
    // How many entries are named; the rest are counted (their text may be left empty).
    static constexpr int kNamedEntries = 10;

    void add(const QString &entryAndReason);
    bool namesMore() const { return m_named.size() < kNamedEntries; }

    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    QString text() const;

private:
    QStringList m_named;
    int m_count = 0;
};

} // namespace bc::engine
