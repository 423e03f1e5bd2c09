/*
 * Parses API v3 JSON answers into verdicts, analyses, ids, upload addresses and error codes. Every
 * parser except the error one goes through dataOf, which needs an object with a "data" member.
 * readVerdict turns an attributes object into engine lists and figures. It takes the names of the
 * results, stats and date fields as arguments, so file objects (last_analysis_*) and analysis
 * objects (results, stats, date) share it. Counts are clamped to kMaxEngines, and the stats are
 * reconciled with the engines listed.
 */
#include "core/vscan/v3_json.h"

#include "core/vscan/api_report.h"
#include "core/vscan/json_fields.h"
#include "core/vscan/scan_dates.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace bc::vscan {

namespace {

// The "data" member of an answer, nullopt when the answer is not an object holding one.
std::optional<QJsonValue> dataOf(const QByteArray &text)
{
    const std::optional<QJsonDocument> doc = parseJson(text);
    if (!doc || !doc->isObject() || !doc->object().contains(u"data"))
        return std::nullopt;
    return doc->object().value(u"data");
}

int statOf(const QJsonObject &stats, const char16_t *name)
{
    // Each stat is clamped into 0..kMaxEngines, so a negative or huge count cannot pull the sums
    // below zero or past the limit.
    return std::clamp(jsonInt(stats.value(QStringView(name)), 0), 0, kMaxEngines);
}

V3Verdict readVerdict(const QJsonObject &attributes, const QString &resultsName,
                      const QString &statsName, const QString &dateName, const QDate &today)
{
    V3Verdict v;
    const QJsonValue resultsValue = attributes.value(resultsName);
    const QJsonValue statsValue = attributes.value(statsName);
    const QJsonObject results = resultsValue.toObject();
    for (auto it = results.begin(); it != results.end(); ++it) {
        // Listing stops once kMaxEngines engines are kept, so a huge results object cannot grow
        // the lists without bound.
        if (v.detecting.size() + v.clean.size() >= kMaxEngines)
            break;
        const QJsonObject engine = it.value().toObject();
        const QString category = jsonText(engine, QStringLiteral("category"));
        EngineResult r;
        r.name = it.key();
        r.version = jsonText(engine, QStringLiteral("engine_version"));
        r.update = compactDateToText(jsonText(engine, QStringLiteral("engine_update")), today);
        // Only malicious and suspicious count as detections; any other category, a missing one
        // included, lands in the clean list.
        r.detected = category == u"malicious" || category == u"suspicious";
        if (r.detected) {
            r.result = jsonText(engine, QStringLiteral("result"));
            // A detection must never read as clean in the window.
            if (r.result.isEmpty())
                r.result = category;
            v.detecting.append(r);
        } else {
            v.clean.append(r);
        }
    }
    // The figures never fall below the engines named: the detections listed must not be
    // contradicted by a verdict of nothing found.
    v.positives = int(v.detecting.size());
    v.total = int(v.detecting.size() + v.clean.size());
    if (statsValue.isObject()) {
        const QJsonObject stats = statsValue.toObject();
        const int positives = statOf(stats, u"malicious") + statOf(stats, u"suspicious");
        // With 3 detections listed and stats of malicious 1 and suspicious 0, positives stays 3;
        // with stats summing to 5 it becomes 5.
        v.positives = std::clamp(positives, v.positives, kMaxEngines);
        // With 3 detections listed and stats of malicious 2, undetected 50 and harmless 0, total
        // is clamp(52, 3, kMaxEngines), that is 52.
        v.total = std::clamp(positives + statOf(stats, u"undetected") + statOf(stats, u"harmless"),
                             v.positives, kMaxEngines);
    }
    const QJsonValue date = attributes.value(dateName);
    // Only a positive number below the bound is taken as the date; strings, zero, negatives and
    // larger values leave it 0.
    if (date.isDouble() && date.toDouble() > 0 && date.toDouble() < 1e11)
        v.date = qint64(date.toDouble());
    // A file just received has empty results and no date until its first analysis ends.
    v.analysed = !results.isEmpty() || v.date > 0;
    return v;
}

QJsonObject attributesOf(const QJsonValue &data)
{
    // A missing data or attributes member gives an empty object, so the readers see no fields
    // rather than fail.
    return data.toObject().value(u"attributes").toObject();
}

} // namespace

std::optional<V3Verdict> parseV3File(const QByteArray &text, const QDate &today)
{
    const std::optional<QJsonValue> data = dataOf(text);
    if (!data || !data->isObject())
        return std::nullopt;
    return readVerdict(attributesOf(*data), QStringLiteral("last_analysis_results"),
                       QStringLiteral("last_analysis_stats"), QStringLiteral("last_analysis_date"),
                       today);
}

std::optional<V3Analysis> parseV3Analysis(const QByteArray &text, const QDate &today)
{
    const std::optional<QJsonValue> data = dataOf(text);
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonObject attributes = attributesOf(*data);
    V3Analysis a;
    // The status is kept as given; pollAnalysis compares it with "completed" to decide whether to
    // stop.
    a.status = jsonText(attributes, QStringLiteral("status"));
    a.verdict = readVerdict(attributes, QStringLiteral("results"), QStringLiteral("stats"),
                            QStringLiteral("date"), today);
    return a;
}

QString parseV3AnalysisId(const QByteArray &text)
{
    const std::optional<QJsonValue> data = dataOf(text);
    if (!data || !data->isObject())
        return {};
    // The id becomes a path segment: only the characters the service's ids are made of.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_:=-]{1,256}$"));
    const QString id = jsonText(data->toObject(), QStringLiteral("id"));
    // An id that fails the pattern, an empty one included, yields an empty string, which callers
    // treat as no id.
    return safe.match(id).hasMatch() ? id : QString();
}

QString parseV3UploadUrl(const QByteArray &text)
{
    const std::optional<QJsonValue> data = dataOf(text);
    // Here "data" is the address string itself; checking its host is left to the caller.
    return data && data->isString() ? data->toString().trimmed() : QString();
}

QString parseV3ErrorCode(const QByteArray &text)
{
    const std::optional<QJsonDocument> doc = parseJson(text);
    if (!doc || !doc->isObject())
        return {};
    // A missing "error" member reads as an empty object, so the code comes out empty.
    return jsonText(doc->object().value(u"error").toObject(), QStringLiteral("code"));
}

} // namespace bc::vscan
