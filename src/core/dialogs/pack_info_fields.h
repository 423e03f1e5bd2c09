#pragma once

#include "core/archive/console/pack_info.h"
#include "core/platform/messages.h"

namespace bc {

// wParam of WM_PACKINFO_FIELD: which TPackInfo field the message sets.
namespace PackInfoSelector {
constexpr int InpFilesQuantity = 0; // lParam: integer
constexpr int OutFilesQuantity = 1; // lParam: integer
constexpr int InpSize = 2;          // lParam: TTextMessage
constexpr int OutSize = 3;          // lParam: TTextMessage
constexpr int Ratio = 4;            // lParam: TTextMessage
constexpr int TimeReal = 5;         // lParam: milliseconds
constexpr int Speed = 6;            // lParam: TTextMessage
constexpr int TimeCPU = 7;          // lParam: TTextMessage
} // namespace PackInfoSelector

// True for the selectors whose lParam points to a TTextMessage.
bool PackInfoFieldIsText(int selector);

// Sets the field one WM_PACKINFO_FIELD message selects; false (nothing changed) for an
// unknown selector.
bool ApplyPackInfoField(console::TPackInfo &info, platform::WParam selector,
                        platform::LParam lParam);

// The processor-time row is shown unless the time, trimmed, is the "c" of the library
// engines.
bool ProcessorTimeShown(const QString &timeCPU);

// fCase of the information dialog.
namespace PackInfoCase {
constexpr int Add = 0;
constexpr int Test = 1;
constexpr int Extract = 2;
} // namespace PackInfoCase

// Source texts (context "bc::TfrmPackInfo") of the captions that change with fCase.
struct PackInfoCaptions
{
    const char *source; // the source size: what an extraction reads is packed data
    const char *count;
    const char *size;
    const char *speed;
    const char *time;
};

// Any number other than 1 and 2 gives the captions of an add.
const PackInfoCaptions &packInfoCaptions(int fCase);

} // namespace bc
