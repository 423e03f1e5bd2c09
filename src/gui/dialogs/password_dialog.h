#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bc {

// Asks for an archive's password. Callers show it modally and read confirmed and enteredPassword,
// or call askPassword().
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit PasswordDialog(QWidget *parent = nullptr);

    bool confirmed = false;
    QString enteredPassword;

    // The text exactly as typed, blanks included; no value when the user cancels.
    std::optional<QString> askPassword();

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
