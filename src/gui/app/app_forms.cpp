/*
 * Creates, lists and destroys the program's one set of top-level forms. forms() hands out a single
 * static AppForms. createForms makes the main window first, then fills each still-empty slot with
 * its dialog, parented to the main window. Forms with no dialog class here get a PendingForm that
 * carries only a translated title. Slots already filled while the main window was being built are
 * kept. destroyForms deletes the main window, and with it the dialogs parented to it, then nulls
 * every slot.
 */
#include "gui/app/app_forms.h"

#include "gui/about/about_dialog.h"
#include "gui/favorites/favorites_add_dialog.h"
#include "gui/favorites/favorites_dialog.h"

#include "gui/add/add_dialog.h"
#include "gui/app/main_window.h"
#include "gui/browse/file_icons.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/password_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/extract/extract_dialog.h"
#include "gui/integrity/test_dialog.h"
#include "gui/prefs/settings_dialog.h"

#include <QCoreApplication>
#include <QEvent>

namespace bc {

// Only the title pointer is stored and it is translated anew each time, so it must stay valid for
// the form's life. The callers here pass string literals.
PendingForm::PendingForm(const char *objectName, const char *title, QWidget *parent)
    : QDialog(parent), m_title(title)
{
    setObjectName(QLatin1String(objectName));
    retranslateUi();
}

// Retitles on a language switch, then passes the event on to QDialog.
void PendingForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void PendingForm::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("PendingForm", m_title));
}

// Made on the first call and shared by every caller afterwards.
AppForms &forms()
{
    static AppForms instance;
    return instance;
}

// Slots not yet filled appear in the list as null entries.
QList<QWidget *> AppForms::all() const
{
    return {frmMainArch, frmVScan,           frmProgress, frmPackInfo,  frmExtract,
            frmTest,     Form_RegisterFiles, frmSettings, frmAdd,       frmAbout,
            frmPassword, frmMsgBox,          frmComment,  frmFavorites, frmFavoritesAdd};
}

void createForms()
{
    useInstalledIconThemeWhenUnset();
    AppForms &f = forms();
    f.frmMainArch = new MainWindow();
    QWidget *owner = f.frmMainArch;
    // The command-line handling inside the main window's creation may already have
    // made some of the dialogs it needed.
    auto make = [owner](QDialog *&slot, const char *name, const char *title) {
        if (!slot)
            slot = new PendingForm(name, title, owner);
    };
    make(f.frmVScan, "frmVScan", QT_TRANSLATE_NOOP("PendingForm", "Virus scan"));
    if (!f.frmProgress)
        f.frmProgress = new ProgressDialog(owner);
    if (!f.frmPackInfo)
        f.frmPackInfo = new PackInfoDialog(owner);
    if (!f.frmExtract)
        f.frmExtract = new ExtractDialog(owner);
    if (!f.frmTest)
        f.frmTest = new TestDialog(owner);
    make(f.Form_RegisterFiles, "Form_RegisterFiles",
         QT_TRANSLATE_NOOP("PendingForm", "File extension manager"));
    // Unlike the others, the settings dialog also receives the main window itself.
    if (!f.frmSettings)
        f.frmSettings = new SettingsDialog(f.frmMainArch, owner);
    if (!f.frmAdd)
        f.frmAdd = new AddDialog(owner);
    if (!f.frmAbout)
        f.frmAbout = new AboutDialog(owner);
    if (!f.frmPassword)
        f.frmPassword = new PasswordDialog(owner);
    make(f.frmMsgBox, "frmMsgBox", QT_TRANSLATE_NOOP("PendingForm", "Message"));
    make(f.frmComment, "frmComment", QT_TRANSLATE_NOOP("PendingForm", "Comment"));
    // The manager uses the add dialog for its names, so that one is made first.
    if (!f.frmFavoritesAdd)
        f.frmFavoritesAdd = new FavoritesAddDialog(owner);
    // qobject_cast gives nullptr when the slot's object is not a FavoritesAddDialog.
    if (!f.frmFavorites)
        f.frmFavorites = new FavoritesDialog(
            f.frmMainArch->favoritesList(), f.frmMainArch->fXmlFavoritesWithPath,
            qobject_cast<FavoritesAddDialog *>(f.frmFavoritesAdd), owner);
}

void destroyForms()
{
    AppForms &f = forms();
    delete f.frmMainArch; // owns the dialogs
    // Assigning a fresh AppForms nulls every slot, so a later createForms builds all forms again.
    f = AppForms();
}

} // namespace bc
