#pragma once

#include "core/vscan/scan_task.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace bc::vscan {

// What the analysis page says, read through an HTML parser by element id.
struct AnalysisPage
{
    QString reanalyseHref;    // href of "btn-file-reanalyse"
    QString lastAnalysisHref; // href of "btn-file-view-last-analysis"
    bool hasDetectionRatio = false;
    QString detectionRatio;   // inner text of "detection-ratio", "3/70"
    QString lastAnalysisDate; // inner text of "last-analysis-date"
};
AnalysisPage readAnalysisPage(const QByteArray &html);

// The engine rows of an analysis poll's results table (the first tbody): name, a
// detection when the second cell's class is "ltr text-red", and the update date of the
// third cell ("20240131" becomes "31.01.2024").
QList<EngineResult> readResultsTable(const QByteArray &fragment);

} // namespace bc::vscan
