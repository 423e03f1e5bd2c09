#pragma once

#include <QString>

namespace bc::scanwindow {

// The scan window's texts in the language in force (context "bc::ScanWindow").
QString caption();          // "virus scan", after the program's name
QString resultsReceived();  // results of a file arrived
QString fileScanning();     // progress 0: the request is sent
QString deepScanNeeded();   // progress 10: the file has to be uploaded
QString fileSending();      // progress 15-40
QString resultsReceiving(); // progress 41-99
QString scanEnded();        // progress 100
QString internetProblem();  // a request found no connection
QString notFoundSuffix();   // after the number of clean engines
QString clearCaption();     // the Clear question
QString clearQuestion();
QString noFileSelected(); // Rescan without a row
QString waitText();       // the progress panel before the first figure
QString fileNameColumn(); // the tree's first column

// The word the state column shows; empty for states without one.
QString stateErrorText();
QString stateTooLargeText();
QString stateStoppedText();
QString stateCompleteText();
QString statePreparingText();
QString stateQueryText();
QString stateRepeatText();

} // namespace bc::scanwindow
