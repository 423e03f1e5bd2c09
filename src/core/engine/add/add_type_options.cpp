/*
 * Decides which archive types the add dialog lists and which options each type enables. The short
 * list leaves out the single-stream types, and fullTypeIndex and shownTypeIndex convert between
 * its positions and the full list's. typeOptions and AddOptionSwitch work with full-list indexes.
 * apply should see each type change in turn: it stores an option's value when a type turns it off
 * and restores it when a later type turns it on.
 */
#include "core/engine/add/add_type_options.h"

#include "core/browse/archive_kinds.h"

namespace bc {

namespace {

// Full-list indexes around the single-stream types, which the short list leaves out.
constexpr int kLastBeforeSingleStream = 3; // "arc"
constexpr int kSingleStreamCount = 2;      // "bzip2", "gzip" between "arc" and "tar"

} // namespace

ArchiveTypeList archiveTypeListFor(const OwningList<ViewRow> &selection)
{
    // A null front entry also gives the short list.
    if (selection.size() == 1 && selection.front() && !selection.front()->isFolder)
        return ArchiveTypeList::Full;
    return ArchiveTypeList::Short;
}

QStringList archTypeTexts(ArchiveTypeList listType)
{
    const QStringList &all = archiveTypeList();
    if (listType == ArchiveTypeList::Full)
        return all;
    QStringList shortList;
    for (const QString &type : all)
        if (!isSingleStreamType(type))
            shortList << type;
    return shortList;
}

int fullTypeIndex(ArchiveTypeList listType, int shownIndex)
{
    // Short index 4 is tar, full index 6: past "arc", each index shifts by the two skipped types.
    if (listType == ArchiveTypeList::Short && shownIndex > kLastBeforeSingleStream)
        return shownIndex + kSingleStreamCount;
    return shownIndex;
}

int shownTypeIndex(ArchiveTypeList listType, int fullIndex)
{
    if (fullIndex < 0 || fullIndex >= archiveTypeList().size())
        return -1;
    if (listType == ArchiveTypeList::Full)
        return fullIndex;
    // This also returns -1 for xz, which the short list leaves out.
    if (isSingleStreamType(archiveTypeList().at(fullIndex)))
        return -1;
    return fullIndex > kLastBeforeSingleStream ? fullIndex - kSingleStreamCount : fullIndex;
}

bool isSingleStreamType(const QString &typeText)
{
    const QString t = typeText.trimmed();
    // Trimmed, so a padded type text still matches; the comparison keeps case.
    return t == QLatin1String("bzip2") || t == QLatin1String("gzip") || t == QLatin1String("xz");
}

TypeOptions typeOptions(int fullIndex)
{
    switch (fullIndex) {
    case 0: // 7z
    case 3: // arc
        return {true, true, true};
    case 1: // zip
        return {true, true, false};
    case 2: // rar
        return {true, false, true};
    case 4: // bzip2
    case 5: // gzip
        return {true, false, false};
    default: // tar, wim, xz, nothing chosen
        return {};
    }
}

void AddOptionSwitch::apply(AddOptionValues &values, int fullIndex)
{
    const TypeOptions wanted = typeOptions(fullIndex);

    // Switching from 7z to tar stores compression 4 and sets -1; switching on to zip afterwards
    // restores 4.
    if (!wanted.compression && values.compressionOn) {
        nCompressionIndexBeforDisabling = values.compression;
        values.compression = -1;
        values.compressionOn = false;
    } else if (wanted.compression && !values.compressionOn) {
        values.compression = nCompressionIndexBeforDisabling;
        values.compressionOn = true;
    }

    if (!wanted.encryptNames && values.encryptNamesOn) {
        namesEncryptionBeforeDisabling = values.encryptNames;
        values.encryptNames = false;
        values.encryptNamesOn = false;
    } else if (wanted.encryptNames && !values.encryptNamesOn) {
        values.encryptNames = namesEncryptionBeforeDisabling;
        values.encryptNamesOn = true;
    }

    if (!wanted.encryption && values.encryptionOn) {
        nEncryptionIndexBeforDisabling = values.encryption;
        values.encryption = -1;
        values.encryptionOn = false;
    } else if (wanted.encryption && !values.encryptionOn) {
        values.encryption = nEncryptionIndexBeforDisabling;
        values.encryptionOn = true;
    }
}

} // namespace bc
