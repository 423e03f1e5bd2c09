#pragma once

#include "core/vscan/scan_task.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>

#include <optional>

namespace bc::vscan {

// The verdict of one analysis as API v3 gives it: the engines' results and the stats.
struct V3Verdict
{
    bool analysed = false; // the object names engines or an analysis date
    int positives = 0;     // malicious and suspicious
    int total = 0;         // positives, undetected and harmless
    QList<EngineResult> detecting;
    QList<EngineResult> clean;
    qint64 date = 0; // seconds since 1970 (UTC); 0 when not given
};

// A file object (GET /files/{id}): its last analysis. nullopt when the answer is not a
// JSON object with a "data" object.
std::optional<V3Verdict> parseV3File(const QByteArray &text, const QDate &today);

// An analysis object (GET /analyses/{id}).
struct V3Analysis
{
    QString status; // "queued", "in-progress" or "completed"
    V3Verdict verdict;
};
std::optional<V3Analysis> parseV3Analysis(const QByteArray &text, const QDate &today);

// The analysis id an upload or a reanalysis answers with; empty when the answer carries
// none, or one that could not be put into an address as it stands.
QString parseV3AnalysisId(const QByteArray &text);
// The one-time upload address of GET /files/upload_url; empty when there is none.
QString parseV3UploadUrl(const QByteArray &text);
// The "code" of an error object, empty when the answer is not one.
QString parseV3ErrorCode(const QByteArray &text);

} // namespace bc::vscan
