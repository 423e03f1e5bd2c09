#pragma once

#include "core/engine/console/pack_info.h"

#include <QString>

namespace bc {

// Which OperationSummary field a summary field sets.
namespace PackInfoSelector {
constexpr int InpFilesQuantity = 0; // a count
constexpr int OutFilesQuantity = 1; // a count
constexpr int InpSize = 2;          // text
constexpr int OutSize = 3;          // text
constexpr int Ratio = 4;            // text
constexpr int TimeReal = 5;         // milliseconds
constexpr int Speed = 6;            // text
constexpr int TimeCPU = 7;          // text
} // namespace PackInfoSelector

// True for the selectors whose value is a text rather than a number.
bool packInfoFieldIsText(int selector);

// The processor-time row is shown unless the time, trimmed, is the "c" of the library
// engines.
bool processorTimeShown(const QString &timeCPU);

// displayCase of the information dialog.
namespace PackInfoCase {
constexpr int Add = 0;
constexpr int Test = 1;
constexpr int Extract = 2;
} // namespace PackInfoCase

// Source texts (context "bc::PackInfoDialog") of the captions that change with displayCase.
struct PackInfoCaptions
{
    const char *source; // the source size: what an extraction reads is packed data
    const char *count;
    const char *size;
    const char *speed;
    const char *time;
};

// Any number other than 1 and 2 gives the captions of an add.
const PackInfoCaptions &packInfoCaptions(int displayCase);

} // namespace bc
