/*
 * Sorts summary selectors into text and number kinds, recognises the library engines'
 * processor-time marker, and maps the information dialog's display case to caption source texts.
 */
#include "core/dialogs/pack_info_fields.h"

#include <QtGlobal>

namespace bc {

bool packInfoFieldIsText(int selector)
{
    using namespace PackInfoSelector;
    // These are exactly the selectors summaryFields fills with text; 0, 1 and 5 carry numbers.
    return selector == InpSize || selector == OutSize || selector == Ratio || selector == Speed ||
           selector == TimeCPU;
}

bool processorTimeShown(const QString &timeCPU)
{
    // Trimming lets a padded " c " still count as the marker; any other text, an empty one
    // included, shows the row.
    return timeCPU.trimmed() != QStringLiteral("c");
}

const PackInfoCaptions &packInfoCaptions(int displayCase)
{
    // Function-local statics, so the returned reference stays valid. QT_TRANSLATE_NOOP only marks
    // the texts, and the caller translates them.
    static const PackInfoCaptions kAdd{
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Uncompressed size:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Compressed files:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Compressed size:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Compression speed:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Compression time:")};
    static const PackInfoCaptions kTest{
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Uncompressed size:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Testing files:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Testing size:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Testing speed:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Testing time:")};
    static const PackInfoCaptions kExtract{
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Packed size:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Extracted files:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Extracted size:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Extracted speed:"),
        QT_TRANSLATE_NOOP("bc::PackInfoDialog", "Extracted time:")};
    switch (displayCase) {
    case PackInfoCase::Test:
        return kTest;
    case PackInfoCase::Extract:
        return kExtract;
    default:
        return kAdd;
    }
}

} // namespace bc
