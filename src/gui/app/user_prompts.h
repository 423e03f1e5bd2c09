#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace bc {

// Questions and notices the operations put to the user. The window answers them with
// dialogs; tests install their own answers.
struct UserPrompts
{
    // The archive's password; nullopt when the user cancels.
    std::function<std::optional<QString>(QWidget *parent, const QString &archive)> askPassword;
    // An error message box (caption strlError).
    std::function<void(QWidget *parent, const QString &text)> showError;
};

// The prompts in force: the installed ones, else dialogs.
const UserPrompts &userPrompts();
// Installs prompts (null members keep the dialogs); an empty set restores the dialogs.
void setUserPrompts(const UserPrompts &prompts);

} // namespace bc
