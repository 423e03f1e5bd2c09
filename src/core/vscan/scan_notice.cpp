/*
 * Maps each notice cause to a message for the window, translated under the "bc::vscan::ScanNotice"
 * context.
 */
#include "core/vscan/scan_notice.h"

#include <QCoreApplication>

namespace bc::vscan {

QString noticeText(ScanNotice notice)
{
    switch (notice) {
    case ScanNotice::NoOwnKey:
        return QCoreApplication::translate(
            "bc::vscan::ScanNotice",
            "Nothing was sent: enter your own API key of the scanning service in Settings. "
            "You get one free with an account on the service's site.");
    case ScanNotice::KeyRefused:
        return QCoreApplication::translate(
            "bc::vscan::ScanNotice",
            "The scanning service refused the API key. Check the key in Settings.");
    }
    // A value outside the enumeration gives empty text.
    return {};
}

} // namespace bc::vscan
