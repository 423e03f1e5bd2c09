#include "gui/vscan/scan_texts.h"

#include <QCoreApplication>

namespace bc::scanwindow {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::ScanWindow", text);
}

} // namespace

// The literals stay inside QT_TRANSLATE_NOOP so that lupdate finds them under the
// window's context.
QString caption()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "virus scan"));
}
QString resultsReceived()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Scan results received"));
}
QString fileScanning()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "File virus scan..."));
}
QString deepScanNeeded()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Deep virus scanning. Please wait..."));
}
QString fileSending()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Send file to cloud antivirus..."));
}
QString resultsReceiving()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Receiving results..."));
}
QString scanEnded()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Scan complete"));
}
QString internetProblem()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Possible internet connection problem..."));
}
QString notFoundSuffix()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", " - no virus found"));
}
QString clearCaption()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Clean list"));
}
QString clearQuestion()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Clean list and break current scan?"));
}
QString noFileSelected()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "No file selected"));
}
QString waitText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "Wait..."));
}
QString fileNameColumn()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "File name"));
}
QString stateErrorText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "error"));
}
QString stateTooLargeText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", ">128MB"));
}
QString stateStoppedText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "stopped"));
}
QString stateCompleteText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "complete"));
}
QString statePreparingText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "preparing..."));
}
QString stateQueryText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "query..."));
}
QString stateRepeatText()
{
    return tr(QT_TRANSLATE_NOOP("bc::ScanWindow", "repeat..."));
}

} // namespace bc::scanwindow
