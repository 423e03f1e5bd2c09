#include "core/dialogs/pack_info_fields.h"

#include "core/util/text_messages.h"

#include <QtGlobal>

namespace bc {

bool PackInfoFieldIsText(int selector)
{
    using namespace PackInfoSelector;
    return selector == InpSize || selector == OutSize || selector == Ratio || selector == Speed ||
           selector == TimeCPU;
}

bool ApplyPackInfoField(console::TPackInfo &info, platform::WParam selector,
                        platform::LParam lParam)
{
    using namespace PackInfoSelector;
    const auto text = [lParam] {
        return TextOfRecord(reinterpret_cast<const platform::TTextMessage *>(lParam));
    };
    switch (selector) {
    case InpFilesQuantity:
        info.fInpFilesQuantity = QString::number(lParam);
        return true;
    case OutFilesQuantity:
        info.fOutFilesQuantity = QString::number(lParam);
        return true;
    case InpSize:
        info.fInpSize = text();
        return true;
    case OutSize:
        info.fOutSize = text();
        return true;
    case Ratio:
        info.fRatio = text();
        return true;
    case TimeReal:
        info.fTimeReal = QString::number(lParam) + QStringLiteral(" ms");
        return true;
    case Speed:
        info.fSpeed = text();
        return true;
    case TimeCPU:
        info.fTimeCPU = text();
        return true;
    default:
        return false;
    }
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
