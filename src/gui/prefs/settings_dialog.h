#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bc {

struct ProgramOptions;

// Chooses the window style and switches the on/off options. Every option box is stored
// the moment its state changes (a checked box means its registry value is absent), and
// the boxes are the live option values for the rest of the run.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The extension manager's command is shown on one of the buttons; may be null.
    explicit SettingsDialog(QAction *extensionManager, QWidget *parent = nullptr);

    // The options other windows act on, as the boxes show them.
    ProgramOptions options() const;

    // Refills the style list and reads every option from the program key; runs on
    // creation and on every activation.
    void loadSettingsState();

    // The state of chkShowExplorer when the dialog was last shown.
    bool InputShowExplorerState = false;

    QLabel *sLabel1 = nullptr;
    QComboBox *cbStyles = nullptr;
    QCheckBox *chkShowComment = nullptr;
    QCheckBox *chkLoadAddProfile = nullptr;
    QCheckBox *chkShowExplorer = nullptr;
    QCheckBox *chkRarStyleDirCheckBox = nullptr;
    QCheckBox *chkShowExtractFolderInExplorer = nullptr;
    QPushButton *btnExtManager = nullptr;
    QPushButton *sBitBtn1 = nullptr;
    QCheckBox *chkHideInform = nullptr;
    QCheckBox *chkShowInfoAfterDrop = nullptr;
    // The user's own key for the scanning service; empty: the built-in key serves.
    QLabel *lblApiKey = nullptr;
    QLineEdit *edApiKey = nullptr;
    QLabel *lblApiKeyHint = nullptr;
    // How the scan talks to the service: API v3 (entry 0) or API v2 with the site's pages
    // (entry 1). Until the user picks one, it follows the key field.
    QLabel *lblVScanProtocol = nullptr;
    QComboBox *cbVScanProtocol = nullptr;

signals:
    // OK changed whether the folder tree is shown.
    void folderTreeShownChanged(bool shown);
    // OK: whether the address list drops down with the folders on the typed path.
    void dropDownListShownChanged(bool shown);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void bindExtensionManager();
    void retranslateUi();
    void updatePlainStyleEntry();
    void storeEveryOption();
    void sBitBtn1Click();
    // False (with the hint shown) when the key typed is not a key.
    bool apiKeyFieldValid();
    // Shows the stored protocol, or the one the key field's key would give by default.
    void followKeyWithProtocol();
    void storeProtocolChoice();

    QPointer<QAction> m_extManager;
    bool m_protocolChosen = false; // the user picked a protocol since the last OK
};

} // namespace bc
