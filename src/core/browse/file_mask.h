#pragma once

#include <QRegularExpression>
#include <QString>

namespace bc {

// File-mask matching as file managers do it: "*" any run, "?" any one character,
// [abc], [a-z] and [!a] sets; case-insensitive; the whole name must match. "*.*"
// means every name, with or without a dot, as users know it.
class FileMask
{
public:
    explicit FileMask(const QString &mask);
    bool matches(const QString &name) const;

private:
    QRegularExpression m_re;
    bool m_all = false;
};

} // namespace bc
