/*
 * Keeps one installed set of prompts. It hands callers an effective set in which each empty member
 * is filled with the dialog default: the password form for the password and a critical message box
 * for errors.
 */
#include "gui/app/user_prompts.h"

#include "core/settings/strings.h"
#include "gui/app/app_forms.h"
#include "gui/dialogs/password_dialog.h"

#include <QMessageBox>

namespace bc {

namespace {

std::optional<QString> passwordDialog(QWidget *, const QString &)
{
    // Without a password form the answer is nullopt, the same as a cancel.
    if (PasswordDialog *dialog = forms().frmPassword)
        return dialog->askPassword();
    return std::nullopt;
}

void errorBox(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, strings().strlError, text);
}

UserPrompts &installed()
{
    static UserPrompts prompts;
    return prompts;
}

} // namespace

const UserPrompts &userPrompts()
{
    // effective is one static object refilled on every call, so references taken earlier also see
    // the prompts installed since.
    static UserPrompts effective;
    const UserPrompts &set = installed();
    effective.askPassword = set.askPassword ? set.askPassword : passwordDialog;
    effective.showError = set.showError ? set.showError : errorBox;
    return effective;
}

void setUserPrompts(const UserPrompts &prompts)
{
    installed() = prompts;
}

} // namespace bc
