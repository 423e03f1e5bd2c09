/*
 * Keeps the installed prompt callbacks for asking for a password and showing an error.
 * setUserPrompts replaces that set, and userPrompts fills any empty slot with a Qt dialog: an
 * input box for passwords or a critical message box for errors.
 */
#include "app/user_prompts.h"

#include "app/strings.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace bc {

namespace {

std::optional<QString> passwordDialog(QWidget *parent, const QString &archive)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, QCoreApplication::translate("bc::TfrmMainArch", "Password"),
        QCoreApplication::translate("bc::TfrmMainArch", "Password for %1:").arg(archive),
        QLineEdit::Password, QString(), &ok);
    // Cancel gives nullopt, while an accepted empty text is still returned as a value.
    return ok ? std::optional<QString>(text) : std::nullopt;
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

// The result is rebuilt on every call, so a later setUserPrompts takes effect; the same object is
// returned each time.
const UserPrompts &userPrompts()
{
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
