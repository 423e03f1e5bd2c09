#pragma once

#include "core/vscan/scan_task.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace bc::vscan {

// One file's report from the API.
struct ReportAnswer
{
    int responseCode = 0;
    QString scanId;
    QString sha1;
    QString resource;
    QString md5;
    QString scanDate;
    int positives = 0;
    int total = 0;
    QString verboseMsg;
    QString permalink;
    QList<EngineResult> scans; // in the order the JSON reader yields the engines
};

inline const QString kUnknownResourceMsg =
    QStringLiteral("The requested resource is not among the finished, queued or pending scans");
inline const QString kQueuedMsg =
    QStringLiteral("Scan request successfully queued, come back later for the report");
inline const QString kFinishedMarker = QStringLiteral("Scan finished");

// Reports are capped at this many engines: an answer can claim any number.
inline constexpr int kMaxEngines = 1000;

ReportAnswer parseReportObject(const QJsonObject &object, const QDate &today);
// The answer of a report request: one object, or an array of them for a batch.
// nullopt when the text is neither.
std::optional<QList<ReportAnswer>> parseReportAnswers(const QByteArray &text, const QDate &today);

} // namespace bc::vscan
