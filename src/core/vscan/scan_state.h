#pragma once

#include <QString>

namespace bc::vscan {

// The state of one scanned file. The numbers are stable: a window may store or compare
// them.
enum class ScanState : quint8
{
    None = 0,                  // added, waiting to be hashed
    GettingHash = 1,           // a hash job reads the file
    HaveHash = 2,              // hashes known, site report not yet asked
    TooLarge = 3,              // larger than the size limit; never sent
    ScanNeed = 4,              // unknown to the service; an upload is needed
    RescanNeed = 5,            // the user asked for a new analysis
    Report = 6,                // an API report request is in flight
    ReportAsSite = 7,          // a site report request is in flight
    ReportAfterScan = 8,       // the API report is to be asked (again)
    ReportAfterRescan = 9,     // reanalysis asked; polling for the new analysis
    RescanRequest = 10,        // the reanalysis request is being sent
    WebRequest = 11,           // upload started
    WebAnswer = 12,            // upload sent, polling the analysis
    WebComplete = 13,          // analysis after upload complete (final)
    Error = 14,                // failed (final)
    UserStop = 15,             // stopped by the user (final)
    ReportComplete = 16,       // full report received (final)
    ReportAsSiteNegative = 17, // site report: nothing detected (final)
    ReportAsSitePositive = 18, // site report: detections (final after the API follow-up)
};
inline constexpr int kScanStateCount = 19;

// Files above this size are never hashed or sent; a file of exactly this size is.
inline constexpr qint64 kScanSizeLimit = 134217728;

// States that Stop moves to UserStop.
bool isStoppable(ScanState state);
// States no scheduler pass or job leaves (only the user's Rescan does).
bool isFinal(ScanState state);
// The state's name for debug output.
QString stateName(ScanState state);

} // namespace bc::vscan
