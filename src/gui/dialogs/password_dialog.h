#pragma once

#include "core/dialogs/password_prompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bc {

// Asks for an archive's password. Callers show it modally and read fOK and fPwd, or call
// askPassword().
class PasswordDialog : public QDialog, public PasswordPrompt
{
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit PasswordDialog(QWidget *parent = nullptr);

    bool fOK = false;
    QString fPwd;

    std::optional<QString> askPassword() override;

    QLabel *lblPassword = nullptr;
    QLineEdit *edPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslateUi();
};

} // namespace bc
