/*
 * Asks for a password in a masked line edit with OK and Cancel. Each show clears the field and
 * both results. accept() records the text and sets confirmed, while reject() leaves confirmed
 * false, which askPassword() turns into no value.
 */
#include "gui/dialogs/password_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bc {

PasswordDialog::PasswordDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    lblPassword = new QLabel(this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    // The label's shortcut puts focus in the edit.
    lblPassword->setBuddy(edPassword);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel is never the default, so Enter in the field always presses OK.
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &PasswordDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(lblPassword);
    row->addWidget(edPassword, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    retranslateUi();
}

std::optional<QString> PasswordDialog::askPassword()
{
    exec();
    // Escape and the window's close button go through reject(), so they leave confirmed false too.
    if (!confirmed)
        return std::nullopt;
    return enteredPassword;
}

void PasswordDialog::accept()
{
    confirmed = true;
    enteredPassword = edPassword->text(); // as typed: blanks belong to the password
    // exec() returns kOk or kCancel; kCancel is 2, not QDialog::Rejected, so callers test
    // confirmed rather than the result code.
    done(kOk);
}

void PasswordDialog::reject()
{
    done(kCancel);
}

void PasswordDialog::retranslateUi()
{
    setWindowTitle(tr("Enter password"));
    lblPassword->setText(tr("Password:"));
    btnOK->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
    edPassword->setAccessibleName(tr("Password"));
    btnOK->setAccessibleName(tr("Ok"));
    btnCancel->setAccessibleName(tr("Cancel"));
    lblPassword->setAccessibleName(tr("Password:"));
}

void PasswordDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void PasswordDialog::showEvent(QShowEvent *event)
{
    // Cleared on every show, so a reused dialog never offers the last password.
    edPassword->clear();
    enteredPassword.clear();
    confirmed = false;
    QDialog::showEvent(event);
    // Focus is set after the base showEvent, so typing goes straight into the field.
    edPassword->setFocus();
}

} // namespace bc
