/*
 * Classifies scan states for Stop and for the scheduler, and names them for debug output. The two
 * sets do not overlap: None, HaveHash and ReportAfterScan belong to neither, so Stop leaves a task
 * in them alone.
 */
#include "core/vscan/scan_state.h"

namespace bc::vscan {

bool isStoppable(ScanState state)
{
    switch (state) {
    case ScanState::GettingHash:
    case ScanState::ScanNeed:
    case ScanState::RescanNeed:
    case ScanState::Report:
    case ScanState::ReportAsSite:
    case ScanState::ReportAfterRescan:
    case ScanState::RescanRequest:
    case ScanState::WebRequest:
    case ScanState::WebAnswer:
        return true;
    default:
        return false;
    }
}

bool isFinal(ScanState state)
{
    // ReportAsSitePositive counts as final here.
    switch (state) {
    case ScanState::TooLarge:
    case ScanState::Error:
    case ScanState::UserStop:
    case ScanState::WebComplete:
    case ScanState::ReportComplete:
    case ScanState::ReportAsSiteNegative:
    case ScanState::ReportAsSitePositive:
        return true;
    default:
        return false;
    }
}

QString stateName(ScanState state)
{
    // The state's numeric value indexes this array, so the names must follow the enumeration's
    // order: 14 gives "Error". A new state needs both kScanStateCount and this list changed.
    static const char *const names[kScanStateCount] = {"None",
                                                       "GettingHash",
                                                       "HaveHash",
                                                       "TooLarge",
                                                       "ScanNeed",
                                                       "RescanNeed",
                                                       "Report",
                                                       "ReportAsSite",
                                                       "ReportAfterScan",
                                                       "ReportAfterRescan",
                                                       "RescanRequest",
                                                       "WebRequest",
                                                       "WebAnswer",
                                                       "WebComplete",
                                                       "Error",
                                                       "UserStop",
                                                       "ReportComplete",
                                                       "ReportAsSiteNegative",
                                                       "ReportAsSitePositive"};
    const int i = static_cast<int>(state);
    // The underlying type is quint8, so i is never negative. A number past the end, such as 25,
    // prints as "25".
    return i < kScanStateCount ? QString::fromLatin1(names[i]) : QString::number(i);
}

} // namespace bc::vscan
