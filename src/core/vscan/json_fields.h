#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace bc::vscan {

// The answer as a JSON document, nullopt when it is not JSON (or nested too deeply).
std::optional<QJsonDocument> parseJson(const QByteArray &text);
// A member as text: strings as they are, numbers and booleans written out, anything
// else (absent, null, arrays, objects) empty.
QString jsonText(const QJsonObject &object, const QString &name);
// A member as an integer: numbers and numeric strings; `fallback` otherwise.
int jsonInt(const QJsonValue &value, int fallback);
// A member as a Boolean: true, or a non-zero number, or the text "true".
bool jsonBool(const QJsonValue &value);

} // namespace bc::vscan
