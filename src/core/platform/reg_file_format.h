#pragma once

#include "core/platform/reg_hive.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace bc::platform::detail {

// The text of a hive in the .reg export format ("Windows Registry Editor Version 5.00",
// [ROOT\path] sections, "name"="text", dword:, hex(2): UTF-16LE for expandable strings),
// UTF-8 encoded. rootName is the section prefix ("HKEY_CURRENT_USER").
QByteArray formatRegFile(const RegHive &hive, const QString &rootName);

// Parses such a text (UTF-8, or UTF-16LE with its byte-order mark as regedit writes it).
// An empty text is an empty hive. On a fault: nullopt and a reason in *error.
std::optional<RegHive> parseRegFile(const QByteArray &bytes, const QString &rootName,
                                    QString *error = nullptr);

} // namespace bc::platform::detail
