/*
 * Holds one program-wide table of translated texts, looked up through QCoreApplication::translate
 * under the main window's context. strings() fills the table lazily on first use, and
 * updateStrings refills the same object in place. A reference returned earlier therefore stays
 * valid and shows the new texts after a language switch.
 */
#include "core/settings/strings.h"

#include <QCoreApplication>

namespace bc {

namespace {
LocalisedStrings g_strings;

// The context must match the one given to QT_TRANSLATE_NOOP below, or every lookup returns the
// untranslated source text.
QString translated(const char *text)
{
    return QCoreApplication::translate("bc::MainWindow", text);
}
} // namespace

const LocalisedStrings &strings()
{
    // An empty strlError is taken as the mark of a table not yet filled; translate falls back to
    // the source text, so a fill normally leaves it non-empty.
    if (g_strings.strlError.isEmpty())
        updateStrings();
    return g_strings;
}

void updateStrings()
{
    LocalisedStrings &s = g_strings;
    // QT_TRANSLATE_NOOP only marks the literal for extraction into the translation files; the
    // lookup itself happens in translated.
    s.strDoNotUseStylesString =
        translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Standart Windows style"));
    s.strlDesktop = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Desktop"));
    s.strlComputer = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Computer"));
    s.strlFavorites = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Favorites"));
    s.strlError = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Error"));
    s.strLAccept = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Caution"));
    s.strlFileInArc = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "For files in archive only"));
    s.strlNeedXXX = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Select any item"));
    s.strlReadOnlyFolder =
        translated(QT_TRANSLATE_NOOP("bc::MainWindow", "This folder is read-only"));
    s.strlNoComment = translated(
        QT_TRANSLATE_NOOP("bc::MainWindow", "Comments for encrypted archive not supported"));
    s.strlSelNoArchive =
        translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Selected file is no archive"));
    s.strlNoSelArchive = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "No file selected"));
    s.strlFileNoArchive =
        translated(QT_TRANSLATE_NOOP("bc::MainWindow", "File is not archive or corrupted"));
    // The printf-style %d stays in the translated text, where the count is put in.
    s.strLDelSel = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Delete selected ( %d )?"));
    s.strlNoFolder = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Folder is not present"));
    s.strlNoRenameFolder =
        translated(QT_TRANSLATE_NOOP("bc::MainWindow", "No way for rename this folder"));
    s.strlSelFolder = translated(QT_TRANSLATE_NOOP("bc::MainWindow", "Select folder"));
}

} // namespace bc
