#pragma once

#include <QString>
#include <optional>

namespace bc {

// The program's key under the current user.
inline const QString kProgramKey = QStringLiteral("SOFTWARE\\Brindlecap");

namespace settings {
inline const QString Language = QStringLiteral("Language");
inline const QString SkinName = QStringLiteral("SkinName");
inline const QString DoNotShowExplorer = QStringLiteral("DoNotShowExplorer");
inline const QString DirComboBoxRarStyle = QStringLiteral("DirComboBoxRarStyle");
inline const QString ShowExtractedInExplorer = QStringLiteral("ShowExtractedInExplorer");
inline const QString HideCommentWindow = QStringLiteral("HideCommentWindow");
inline const QString NotShowInfoAfterDrop = QStringLiteral("NotShowInfoAfterDrop");
inline const QString DoNotLoadAddProfileOnStart = QStringLiteral("DoNotLoadAddProfileOnStart");
inline const QString ShowInfo = QStringLiteral("ShowInfo");
} // namespace settings

// What the main window reads at start. The defaults are those of a program key that
// cannot be opened.
struct DisplaySettings
{
    QString skinName;
    bool showTree = true;
    bool dirComboBoxRarStyle = true;
    bool showExtractedInExplorer = false;
};

// Opens (creating when missing) the program key, writes defaultSkinName as
// "SkinName" when that value is missing, and reads the display values. Options are
// presence flags: a missing value means the option's check box is ticked.
DisplaySettings readDisplaySettings(const QString &defaultSkinName);

// The stored "Language", if any.
std::optional<quint32> readStoredLanguage();
// Stores the language; failures are not reported.
void storeLanguage(quint32 tag);

// Presence flags: present means the check box is cleared.
bool isFlagSet(const QString &name);
void writeFlag(const QString &name, bool checked);

} // namespace bc
