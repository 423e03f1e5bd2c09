#pragma once

#include <QLoggingCategory>

namespace bc::platform {
// Stands for the debugger output: category "brindlecap", debug messages off unless
// QT_LOGGING_RULES turns them on ("brindlecap.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcBrindlecap)
} // namespace bc::platform

// Reachable as plain lcBrindlecap from any namespace: qCDebug(lcBrindlecap) << ...
using bc::platform::lcBrindlecap;
