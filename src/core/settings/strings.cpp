#include "core/settings/strings.h"

#include <QCoreApplication>

namespace bc {

namespace {
LocalisedStrings g_strings;

QString translated(const char *text)
{
    return QCoreApplication::translate("bc::TfrmMainArch", text);
}
} // namespace

const LocalisedStrings &strings()
{
    if (g_strings.strlError.isEmpty())
        UpdateStrings();
    return g_strings;
}

void UpdateStrings()
{
    LocalisedStrings &s = g_strings;
    s.strDoNotUseStylesString =
        translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Standart Windows style"));
    s.strlDesktop = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Desktop"));
    s.strlComputer = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Computer"));
    s.strlFavorites = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Favorites"));
    s.strlError = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Error"));
    s.strLAccept = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Caution"));
    s.strlFileInArc =
        translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "For files in archive only"));
    s.strlNeedXXX = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Select any item"));
    s.strlReadOnlyFolder =
        translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "This folder is read-only"));
    s.strlNoComment = translated(
        QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Comments for encrypted archive not supported"));
    s.strlSelNoArchive =
        translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Selected file is no archive"));
    s.strlNoSelArchive = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "No file selected"));
    s.strlFileNoArchive =
        translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "File is not archive or corrupted"));
    s.strLDelSel = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Delete selected ( %d )?"));
    s.strlNoFolder = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Folder is not present"));
    s.strlNoRenameFolder =
        translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "No way for rename this folder"));
    s.strlSelFolder = translated(QT_TRANSLATE_NOOP("bc::TfrmMainArch", "Select folder"));
}

} // namespace bc
