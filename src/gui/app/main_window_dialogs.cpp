// The dialogs the main window owns, and what it shares with them.
#include "gui/app/main_window.h"

#include "core/favorites/favorites_file.h"
#include "core/settings/working_paths.h"
#include "gui/about/about_dialog.h"
#include "gui/add/add_dialog.h"
#include "gui/comment/comment_dialog.h"
#include "gui/dialogs/dialog_questions.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/password_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/extract/extract_dialog.h"
#include "gui/favorites/favorites_add_dialog.h"
#include "gui/favorites/favorites_dialog.h"
#include "gui/integrity/test_dialog.h"
#include "gui/prefs/settings_dialog.h"

namespace bc {

void MainWindow::createDialogs()
{
    // Every context field is filled in before the dialogs that are handed m_context are
    // constructed further down.
    m_context.workingFolder = privateUserTmpDir();
    // Favorites live with the user's data, not in a temporary folder that is emptied.
    m_context.favoritesFile = favorites::favoritesFilePath();

    m_progress = new ProgressDialog(this);
    m_packInfo = new PackInfoDialog(this);
    m_password = new PasswordDialog(this);
    // The dialog questions answer a job's questions through the password dialog and report errors
    // as error notices; setQuestions(nullptr) falls back to this object.
    m_dialogQuestions = std::make_unique<DialogQuestions>(
        this, m_password, [this](const QString &text) { showErrorNotice(text); });
    m_settings = new SettingsDialog(action(QStringLiteral("ExtentionsManager")), this);
    connect(m_settings, &SettingsDialog::folderTreeShownChanged, this,
            &MainWindow::setFolderTreeVisible);
    connect(m_settings, &SettingsDialog::dropDownListShownChanged, this,
            &MainWindow::setDropDownListShown);

    m_context.progress = m_progress;
    m_context.packInfo = m_packInfo;
    // The context holds callbacks, not values, so each call reads the options and code page as
    // they are at that moment; nameCodePage only overrides for the archive open in the grid.
    m_context.options = [this] { return options(); };
    m_context.say = [this](const QString &text, int ms) { showNotice(text, ms); };
    m_context.sayError = [this](const QString &text) { showErrorNotice(text); };
    m_context.nameCodePage = [this](const QString &archive) { return nameCodePageFor(archive); };

    m_extract = new ExtractDialog(m_context, this);
    m_test = new TestDialog(m_context, this);
    m_add = new AddDialog(m_context, this);
    m_about = new AboutDialog(this);
    m_commentDialog = new CommentDialog(m_context, this);
    // The manager uses the add dialog for its names, so that one is made first.
    m_favoritesAdd = new FavoritesAddDialog(this);
    m_favoritesDialog =
        new FavoritesDialog(m_favorites, m_context.favoritesFile, m_favoritesAdd, this);
    // Null installs the dialog questions for jobs and passes null to the progress dialog and the
    // favorites manager.
    setQuestions(nullptr);
}

void MainWindow::setQuestions(engine::Questions *questions)
{
    // Only the context gets the fallback; the progress dialog and the favorites manager receive
    // the argument as given, null included.
    m_context.questions = questions ? questions : m_dialogQuestions.get();
    m_progress->setQuestions(questions);
    if (m_favoritesDialog)
        m_favoritesDialog->setQuestions(questions);
}

ProgramOptions MainWindow::options() const
{
    // The settings dialog owns the options, so a change made there is seen by every reader at its
    // next call.
    return m_settings->options();
}

} // namespace bc
