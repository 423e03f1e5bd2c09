#include "core/dialogs/pack_info_fields.h"

#include <QtGlobal>

namespace bc {

bool PackInfoFieldIsText(int selector)
{
    using namespace PackInfoSelector;
    return selector == InpSize || selector == OutSize || selector == Ratio || selector == Speed ||
           selector == TimeCPU;
}

bool ProcessorTimeShown(const QString &timeCPU)
{
    return timeCPU.trimmed() != QStringLiteral("c");
}

const PackInfoCaptions &packInfoCaptions(int fCase)
{
    static const PackInfoCaptions kAdd{QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Uncompressed size:"),
                                       QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Compressed files:"),
                                       QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Compressed size:"),
                                       QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Compression speed:"),
                                       QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Compression time:")};
    static const PackInfoCaptions kTest{QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Uncompressed size:"),
                                        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Testing files:"),
                                        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Testing size:"),
                                        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Testing speed:"),
                                        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Testing time:")};
    static const PackInfoCaptions kExtract{
        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Packed size:"),
        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Extracted files:"),
        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Extracted size:"),
        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Extracted speed:"),
        QT_TRANSLATE_NOOP("bc::TfrmPackInfo", "Extracted time:")};
    switch (fCase) {
    case PackInfoCase::Test:
        return kTest;
    case PackInfoCase::Extract:
        return kExtract;
    default:
        return kAdd;
    }
}

} // namespace bc
