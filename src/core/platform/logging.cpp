/*
 * Defines the brindlecap logging category, at info level and above by default.
 */
#include "core/platform/logging.h"

namespace bc::platform {
Q_LOGGING_CATEGORY(lcBrindlecap, "brindlecap", QtInfoMsg)
} // namespace bc::platform
