/*
 * Reads JSON answers leniently. parseJson rejects malformed text, and the getters turn a member of
 * any JSON type into the text, integer or Boolean wanted, using a fallback or empty value instead
 * of failing.
 */
#include "core/vscan/json_fields.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace bc::vscan {

std::optional<QJsonDocument> parseJson(const QByteArray &text)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    return doc;
}

QString jsonText(const QJsonObject &object, const QString &name)
{
    const QJsonValue v = object.value(name);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        // 17 significant digits give back the exact double. 3 prints as "3" and 0.1 as
        // "0.10000000000000001".
        return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

int jsonInt(const QJsonValue &value, int fallback)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only whole numbers within int range are accepted. 2.5, 1e10 and NaN all give fallback.
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return fallback;
        return int(d);
    }
    if (value.isString()) {
        bool ok = false;
        // Surrounding spaces are allowed: " 42 " gives 42, while "4x" gives fallback.
        const int v = value.toString().trimmed().toInt(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

bool jsonBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    return value.isString() &&
           value.toString().trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
}

} // namespace bc::vscan
