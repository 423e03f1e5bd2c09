/*
 * Converts between PROPVARIANT values exchanged with the 7-Zip library and Qt types. PropVariant
 * owns one value and frees it through the library's own clear function; each to* accessor returns
 * nullopt when the stored type does not fit. The set* helpers fill values handed to the library,
 * and the FILETIME pair converts between 100 ns ticks and Qt UTC times.
 */
#include "core/engine/sevenzip/prop_variant.h"

#include "core/engine/sevenzip/library.h"

#include <QTimeZone>
#include <string>

namespace bc::sevenzip {

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

} // namespace

PropVariant::PropVariant(const Library &library) : m_library(library) {}

PropVariant::~PropVariant()
{
    clear();
}

void PropVariant::clear()
{
    // An empty value owns nothing, so the library call is skipped; the struct is zeroed either
    // way, leaving vt as VT_EMPTY.
    if (m_value.vt != VT_EMPTY)
        m_library.clearVariant(&m_value);
    m_value = PROPVARIANT{};
}

std::optional<QString> PropVariant::toString() const
{
    if (m_value.vt != VT_BSTR || !m_value.bstrVal)
        return std::nullopt;
    // Byte length divided by the wchar_t size gives the character count: 12 bytes with a 4-byte
    // wchar_t make 3.
    const auto chars = m_library.stringByteLength(m_value.bstrVal) / sizeof(wchar_t);
    return QString::fromWCharArray(m_value.bstrVal, static_cast<qsizetype>(chars));
}

std::optional<QByteArray> PropVariant::toBytes() const
{
    if (m_value.vt != VT_BSTR || !m_value.bstrVal)
        return std::nullopt;
    const auto bytes = m_library.stringByteLength(m_value.bstrVal);
    return QByteArray(reinterpret_cast<const char *>(m_value.bstrVal), qsizetype(bytes));
}

std::optional<std::uint64_t> PropVariant::toUInt64() const
{
    switch (m_value.vt) {
    case VT_UI1:
        return m_value.bVal;
    case VT_UI2:
        return m_value.uiVal;
    case VT_UI4:
    case VT_UINT:
        return m_value.ulVal;
    case VT_UI8:
        return m_value.uhVal;
    case VT_I4:
    case VT_INT:
        // Negative signed values give nullopt instead of wrapping to a huge number.
        return m_value.lVal < 0 ? std::nullopt
                                : std::optional<std::uint64_t>(std::uint64_t(m_value.lVal));
    case VT_I8:
        return m_value.hVal < 0 ? std::nullopt
                                : std::optional<std::uint64_t>(std::uint64_t(m_value.hVal));
    default:
        return std::nullopt;
    }
}

std::optional<bool> PropVariant::toBool() const
{
    if (m_value.vt != VT_BOOL)
        return std::nullopt;
    return m_value.boolVal != VARIANT_FALSE;
}

std::optional<QDateTime> PropVariant::toDateTime() const
{
    if (m_value.vt != VT_FILETIME)
        return std::nullopt;
    // An all-zero FILETIME is read as no time at all.
    if (m_value.filetime.dwLowDateTime == 0 && m_value.filetime.dwHighDateTime == 0)
        return std::nullopt;
    return fileTimeToDateTime(m_value.filetime);
}

QDateTime fileTimeToDateTime(const FILETIME &ft)
{
    const std::uint64_t ticks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const std::int64_t sinceEpoch = std::int64_t(ticks) - kEpochDifference;
    // Milliseconds, rounded toward minus infinity so times before 1970 stay right.
    std::int64_t ms = sinceEpoch / 10000;
    // Division truncates toward zero, so one tick before the Unix epoch gives sinceEpoch -1, ms 0
    // and remainder -1; the decrement makes it -1 ms.
    if (sinceEpoch % 10000 < 0)
        --ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

FILETIME dateTimeToFileTime(const QDateTime &dt)
{
    // An invalid time becomes the Unix epoch; times before 1601 give negative ticks and are
    // clamped to 0, which toDateTime reads back as no time.
    const std::int64_t ms = dt.isValid() ? dt.toMSecsSinceEpoch() : 0;
    std::int64_t ticks = ms * 10000 + kEpochDifference;
    if (ticks < 0)
        ticks = 0;
    const auto u = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<std::uint32_t>(u & 0xFFFFFFFFu),
                    static_cast<std::uint32_t>(u >> 32)};
}

// Each setter overwrites the whole struct without freeing what it held, so it must be given a
// value that owns nothing.
void setVariantBool(PROPVARIANT *value, bool b)
{
    *value = PROPVARIANT{};
    value->vt = VT_BOOL;
    value->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void setVariantUInt32(PROPVARIANT *value, std::uint32_t v)
{
    *value = PROPVARIANT{};
    value->vt = VT_UI4;
    value->ulVal = v;
}

void setVariantUInt64(PROPVARIANT *value, std::uint64_t v)
{
    *value = PROPVARIANT{};
    value->vt = VT_UI8;
    value->uhVal = v;
}

void setVariantFileTime(PROPVARIANT *value, const QDateTime &dt)
{
    *value = PROPVARIANT{};
    value->vt = VT_FILETIME;
    value->filetime = dateTimeToFileTime(dt);
}

bool setVariantString(const Library &library, PROPVARIANT *value, const QString &text)
{
    *value = PROPVARIANT{};
    BSTR s = library.allocString(text);
    // On allocation failure the value stays VT_EMPTY and false is returned.
    if (!s)
        return false;
    value->vt = VT_BSTR;
    value->bstrVal = s;
    return true;
}

} // namespace bc::sevenzip
