/*
 * Derives what the scan window shows from a task's data: row pictures, engine rows, state column
 * text, allowed buttons and the result page's address. Every function reads only its arguments and
 * keeps no state, so each can be called on every repaint. File names and the service's texts go
 * through singleLineText before they are shown.
 */
#include "gui/vscan/scan_rows.h"

#include "gui/vscan/scan_texts.h"

#include <QFileInfo>
#include <QUrl>

namespace bc::scanwindow {

using vscan::ScanState;
using vscan::ScanTaskData;

RowIcon taskIcon(const ScanTaskData &data)
{
    // For finished states, no positive scan means Clean, positives without negatives mean
    // Infected, and both together mean SomeDetect.
    switch (data.state) {
    case ScanState::None:
    case ScanState::GettingHash:
    case ScanState::HaveHash:
    case ScanState::ScanNeed:
    case ScanState::RescanNeed:
        return RowIcon::Waiting;
    case ScanState::TooLarge:
    case ScanState::Error:
    case ScanState::UserStop:
        return RowIcon::Warning;
    case ScanState::Report:
    case ScanState::ReportAsSite:
    case ScanState::ReportAfterScan:
    case ScanState::ReportAfterRescan:
    case ScanState::RescanRequest:
    case ScanState::WebRequest:
        return RowIcon::InProgress;
    case ScanState::WebAnswer:
    case ScanState::WebComplete:
    case ScanState::ReportComplete:
    case ScanState::ReportAsSiteNegative:
    case ScanState::ReportAsSitePositive:
        if (data.scansPositive.isEmpty())
            return RowIcon::Clean;
        return data.scansNegative.isEmpty() ? RowIcon::Infected : RowIcon::SomeDetect;
    }
    // Reached only for a state value outside the listed enumerators.
    return RowIcon::Waiting;
}

QString singleLineText(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        // C0 controls, DEL, C1 controls, and the Unicode line and paragraph separators.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
        const bool direction = u == 0x061C || u == 0x200E || u == 0x200F ||
                               (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (control || direction)
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

QString shownFileName(const QString &path)
{
    return singleLineText(QFileInfo(path).fileName());
}

RowIcon engineRowIcon(const ScanTaskData &data, int index)
{
    // Detecting engines come first: with 3 positives, indices 0..2 are EngineDetects and index 3,
    // the summary, is EngineClean.
    return index < data.scansPositive.size() ? RowIcon::EngineDetects : RowIcon::EngineClean;
}

int engineRowCount(const ScanTaskData &data)
{
    // 3 positives and 60 negatives give 4 rows; with no negatives there is no summary row, and no
    // results give 0.
    return int(data.scansPositive.size()) + (data.scansNegative.isEmpty() ? 0 : 1);
}

QString engineRowText(const ScanTaskData &data, int index)
{
    if (index >= 0 && index < data.scansPositive.size()) {
        const vscan::EngineResult &engine = data.scansPositive[index];
        return singleLineText(engine.name + QStringLiteral(":  ") + engine.result);
    }
    // Any index past the positives, including the summary row, shows the clean count, e.g. "60 -
    // no virus found".
    return QString::number(data.scansNegative.size()) + notFoundSuffix();
}

std::optional<int> transferPercent(const ScanTaskData &data)
{
    if (data.state != ScanState::WebRequest && data.state != ScanState::WebAnswer)
        return std::nullopt;
    if (data.totalProgress <= 0 || data.currentProgress < 0 ||
        data.currentProgress > data.totalProgress)
        return std::nullopt;
    // Integer division truncates: 150 of 400 gives 37.
    return int(data.currentProgress * 100 / data.totalProgress);
}

QString stateColumnText(const ScanTaskData &data)
{
    // A running transfer's percentage takes the place of the state's word.
    if (const auto percent = transferPercent(data))
        return QString::number(*percent) + u'%';
    switch (data.state) {
    case ScanState::GettingHash:
        return statePreparingText();
    case ScanState::TooLarge:
        return stateTooLargeText();
    case ScanState::ReportAsSite:
        return stateQueryText();
    case ScanState::ReportAfterRescan:
    case ScanState::RescanRequest:
        return stateRepeatText();
    case ScanState::WebComplete:
    case ScanState::ReportComplete:
    case ScanState::ReportAsSiteNegative:
        return stateCompleteText();
    case ScanState::Error:
        return stateErrorText();
    case ScanState::UserStop:
        return stateStoppedText();
    default:
        return {};
    }
}

ButtonStates buttonsFor(const ScanTaskData &data)
{
    ButtonStates b;
    switch (data.state) {
    case ScanState::GettingHash:
    case ScanState::ScanNeed:
    case ScanState::RescanNeed:
    case ScanState::WebRequest:
    // A site query can wait long for its answer; Stop ends it like every other request.
    case ScanState::ReportAsSite:
        b.stop = true;
        break;
    case ScanState::Report:
    case ScanState::ReportAfterRescan:
    case ScanState::RescanRequest:
    case ScanState::WebAnswer:
        b.showOnSite = b.stop = true;
        break;
    case ScanState::ReportAfterScan:
    case ScanState::WebComplete:
    case ScanState::ReportAsSiteNegative:
    case ScanState::ReportAsSitePositive:
        b.rescan = b.showOnSite = true;
        break;
    case ScanState::ReportComplete:
        b.showOnSite = true;
        break;
    default:
        break;
    }
    // Whatever the state allows, Show on site is offered only when resultAddress yields a web
    // address.
    b.showOnSite = b.showOnSite && !resultAddress(data).isEmpty();
    return b;
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

QString resultAddress(const ScanTaskData &data)
{
    // A permalink that is no web address is passed over like a missing one.
    const QString permalink = data.permalink.trimmed();
    if (isWebAddress(permalink))
        return permalink;
    // Used only when the permalink is not a web address.
    const QString analysis = data.lastAnalysisUrl.trimmed();
    return isWebAddress(analysis) ? analysis : QString();
}

// Figures with no text of their own, such as 5, 12, 101 or -1, return null; 30 returns
// fileSending.
TextFunction progressLabel(int percent)
{
    if (percent == 0)
        return &fileScanning;
    if (percent == 10)
        return &deepScanNeeded;
    if (percent >= 15 && percent <= 40)
        return &fileSending;
    if (percent >= 41 && percent <= 99)
        return &resultsReceiving;
    if (percent == 100)
        return &scanEnded;
    return nullptr;
}

} // namespace bc::scanwindow
