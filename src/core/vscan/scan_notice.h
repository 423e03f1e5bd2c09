#pragma once

#include <QString>

namespace bc::vscan {

// Why the scan cannot go on; a list tells each cause once, not once per task.
enum class ScanNotice
{
    NoOwnKey,   // API v3 chosen, but the user has entered no key
    KeyRefused, // the service refused the key (401 or 403)
};
inline constexpr int kScanNoticeCount = 2;

// The text the window shows for a cause.
QString noticeText(ScanNotice notice);

} // namespace bc::vscan
