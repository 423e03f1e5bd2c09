/*
 * Turns the JSON of a report answer into ReportAnswer values. parseReportAnswers handles both the
 * single form and the batch form, and parseReportObject fills one value field by field, including
 * its per-engine results.
 */
#include "core/vscan/api_report.h"

#include "core/vscan/json_fields.h"
#include "core/vscan/scan_dates.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bc::vscan {

ReportAnswer parseReportObject(const QJsonObject &o, const QDate &today)
{
    ReportAnswer a;
    a.responseCode = jsonInt(o.value(u"response_code"), 10);
    a.scanId = jsonText(o, QStringLiteral("scan_id"));
    a.sha1 = jsonText(o, QStringLiteral("sha1"));
    a.resource = jsonText(o, QStringLiteral("resource"));
    a.md5 = jsonText(o, QStringLiteral("md5"));
    a.scanDate = jsonText(o, QStringLiteral("scan_date"));
    a.positives = jsonInt(o.value(u"positives"), -1);
    a.total = jsonInt(o.value(u"total"), -1);
    a.verboseMsg = jsonText(o, QStringLiteral("verbose_msg"));
    a.permalink = jsonText(o, QStringLiteral("permalink"));
    const QJsonObject scans = o.value(u"scans").toObject();
    // Stops after kMaxEngines engines, however many the answer lists; a QJsonObject iterates its
    // keys in sorted order, so the engines kept are the first ones by name.
    for (auto it = scans.begin(); it != scans.end() && a.scans.size() < kMaxEngines; ++it) {
        const QJsonObject engine = it.value().toObject();
        EngineResult r;
        r.name = it.key();
        r.detected = jsonBool(engine.value(u"detected"));
        r.version = jsonText(engine, QStringLiteral("version"));
        r.result = jsonText(engine, QStringLiteral("result"));
        r.update = compactDateToText(jsonText(engine, QStringLiteral("update")), today);
        a.scans.append(r);
    }
    return a;
}

std::optional<QList<ReportAnswer>> parseReportAnswers(const QByteArray &text, const QDate &today)
{
    const std::optional<QJsonDocument> doc = parseJson(text);
    if (!doc)
        return std::nullopt;
    QList<ReportAnswer> answers;
    if (doc->isObject()) {
        answers.append(parseReportObject(doc->object(), today));
    } else {
        const QJsonArray array = doc->array();
        for (const QJsonValue &v : array)
            answers.append(parseReportObject(v.toObject(), today));
    }
    return answers;
}

} // namespace bc::vscan
