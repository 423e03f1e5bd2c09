#pragma once

// A PROPVARIANT owned on our side, cleared through the library, with
// conversions to Qt types.

#include "core/engine/sevenzip/com_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace bc::sevenzip {

class Library;

class PropVariant
{
public:
    explicit PropVariant(const Library &library);
    ~PropVariant();
    PropVariant(const PropVariant &) = delete;
    PropVariant &operator=(const PropVariant &) = delete;

    PROPVARIANT *get() { return &m_value; }
    const PROPVARIANT &value() const { return m_value; }
    void clear();
    bool isEmpty() const { return m_value.vt == VT_EMPTY; }

    std::optional<QString> toString() const;
    std::optional<QByteArray> toBytes() const; // a BSTR used as a byte buffer
    std::optional<std::uint64_t> toUInt64() const;
    std::optional<bool> toBool() const;
    std::optional<QDateTime> toDateTime() const;

private:
    const Library &m_library;
    PROPVARIANT m_value{};
};

// FILETIME (100 ns units since 1601, UTC) and back.
QDateTime fileTimeToDateTime(const FILETIME &ft);
FILETIME dateTimeToFileTime(const QDateTime &dt);

// Fills values we hand to the library; strings go through its allocator
// because it frees them.
void setVariantBool(PROPVARIANT *value, bool b);
void setVariantUInt32(PROPVARIANT *value, std::uint32_t v);
void setVariantUInt64(PROPVARIANT *value, std::uint64_t v);
void setVariantFileTime(PROPVARIANT *value, const QDateTime &dt);
bool setVariantString(const Library &library, PROPVARIANT *value, const QString &text);

} // namespace bc::sevenzip
