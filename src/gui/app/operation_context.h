#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace bc {

namespace engine {
class Questions;
}
class PackInfoDialog;
class ProgressDialog;

// The options of the settings dialog that other windows act on.
struct ProgramOptions
{
    bool hideInformation = true;       // no information window after add and extract
    bool showExtractedFolder = false;  // open the destination after an extraction
    bool loadAddProfileOnStart = true; // the add dialog starts from the saved profile
    bool showInformationAfterDrop = true;
    bool showComment = true; // the comment panel under the grid
};

// What the operation dialogs share with the window that owns them. The main window
// fills it and keeps it alive; a dialog keeps a reference and reaches no other form.
struct OperationContext
{
    ProgressDialog *progress = nullptr;
    PackInfoDialog *packInfo = nullptr;
    // Every question of every operation goes here; tests put their own answers in.
    engine::Questions *questions = nullptr;
    // The options in force.
    std::function<ProgramOptions()> options;
    // A notice in the middle of the main window for `ms` milliseconds, and an error there
    // that stays until the user has read it.
    std::function<void(const QString &text, int ms)> say;
    std::function<void(const QString &text)> sayError;
    // The user's private working folder (mode 0700).
    QString workingFolder;
    // The favorites file, which also holds the add profile.
    QString favoritesFile;
    // The code page the user chose for the legacy names of `archive` while the window
    // shows it; nullopt for any other archive and without a choice (the page found).
    std::function<std::optional<int>(const QString &archive)> nameCodePage = [](const QString &) {
        return std::optional<int>();
    };
};

} // namespace bc
