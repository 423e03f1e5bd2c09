#pragma once

#include <QDialog>

namespace bc {

class MainWindow;
class SettingsDialog;
class ProgressDialog;
class PackInfoDialog;
class PasswordDialog;
class TestDialog;
class ExtractDialog;
class AddDialog;

// A form whose commands are not built yet: it exists under its name so the
// start-up order and the language switch reach it like any other form.
class PendingForm : public QDialog
{
    Q_OBJECT
public:
    PendingForm(const char *objectName, const char *title, QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    const char *m_title;
};

// The program's single form instances, created in a fixed order at start.
struct AppForms
{
    MainWindow *frmMainArch = nullptr;
    QDialog *frmVScan = nullptr;
    ProgressDialog *frmProgress = nullptr;
    PackInfoDialog *frmPackInfo = nullptr;
    ExtractDialog *frmExtract = nullptr;
    TestDialog *frmTest = nullptr;
    QDialog *Form_RegisterFiles = nullptr;
    SettingsDialog *frmSettings = nullptr;
    AddDialog *frmAdd = nullptr;
    QDialog *frmAbout = nullptr;
    PasswordDialog *frmPassword = nullptr;
    QDialog *frmMsgBox = nullptr;
    QDialog *frmComment = nullptr;
    QDialog *frmFavorites = nullptr;
    QDialog *frmFavoritesAdd = nullptr;

    // In creation order, the main window first.
    QList<QWidget *> all() const;
};

AppForms &forms();
// Creates every form in order; the main window's creation runs first and may have
// created some dialogs already, which are not created again.
void createForms();
// Destroys every form (the reverse of createForms).
void destroyForms();

} // namespace bc
