/*
 * Supplies each scan window string translated under the context "bc::ScanWindow". Every public
 * function marks one literal with QT_TRANSLATE_NOOP, which leaves it unchanged at run time, and
 * passes it to windowText. The lookup therefore happens at each call, in the language installed at
 * that moment. progressLabel returns pointers to these functions rather than strings, so its texts
 * are resolved late too.
 */
#include "gui/vscan/scan_texts.h"

#include <QCoreApplication>

namespace bc::scanwindow {

namespace {

// This context must match the one in each QT_TRANSLATE_NOOP, or the entries lupdate collected
// would not be found at lookup.
QString windowText(const char *text)
{
    return QCoreApplication::translate("bc::ScanWindow", text);
}

} // namespace

// The literals stay inside QT_TRANSLATE_NOOP so that lupdate finds them under the
// window's context.
QString caption()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "virus scan"));
}
QString resultsReceived()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Scan results received"));
}
QString fileScanning()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "File virus scan..."));
}
QString deepScanNeeded()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Deep virus scanning. Please wait..."));
}
QString fileSending()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Send file to cloud antivirus..."));
}
QString resultsReceiving()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Receiving results..."));
}
QString scanEnded()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Scan complete"));
}
QString internetProblem()
{
    return windowText(
        QT_TRANSLATE_NOOP("bc::ScanWindow", "Possible internet connection problem..."));
}
QString notFoundSuffix()
{
    // The leading space and dash belong to the translated text, because engineRowText appends it
    // directly after the number.
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", " - no virus found"));
}
QString clearCaption()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Clean list"));
}
QString clearQuestion()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Clean list and break current scan?"));
}
QString noFileSelected()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "No file selected"));
}
QString waitText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "Wait..."));
}
QString fileNameColumn()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "File name"));
}
QString stateErrorText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "error"));
}
QString stateTooLargeText()
{
    // Shown in the state column for ScanState::TooLarge through stateColumnText.
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", ">128MB"));
}
QString stateStoppedText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "stopped"));
}
QString stateCompleteText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "complete"));
}
QString statePreparingText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "preparing..."));
}
QString stateQueryText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "query..."));
}
QString stateRepeatText()
{
    return windowText(QT_TRANSLATE_NOOP("bc::ScanWindow", "repeat..."));
}

} // namespace bc::scanwindow
