#pragma once

#include <QString>

namespace bc {

// Texts that code outside the forms shows; reloaded by updateStrings after every
// language switch.
struct LocalisedStrings
{
    QString strDoNotUseStylesString;
    QString strlDesktop;
    QString strlComputer;
    QString strlFavorites;
    QString strlError;
    QString strLAccept;
    QString strlFileInArc;
    QString strlNeedXXX;
    QString strlReadOnlyFolder;
    QString strlNoComment;
    QString strlSelNoArchive;
    QString strlNoSelArchive;
    QString strlFileNoArchive;
    QString strLDelSel;
    QString strlNoFolder;
    QString strlNoRenameFolder;
    QString strlSelFolder;
};

// The program-wide set, valid in the active language.
const LocalisedStrings &strings();
void updateStrings();

inline const QString kProgramName = QStringLiteral("Brindlecap");

} // namespace bc
