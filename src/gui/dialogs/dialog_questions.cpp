/*
 * Answers engine::Questions with Qt message boxes, the conflict dialog and the application's
 * PasswordDialog, choosing each box's parent when it is asked. Both pointers are QPointer, so a
 * main window or password dialog that has been destroyed reads as null instead of dangling.
 */
#include "gui/dialogs/dialog_questions.h"

#include "core/settings/strings.h"
#include "gui/dialogs/password_dialog.h"
#include "gui/util/conflict_dialog.h"

#include <QApplication>
#include <QMessageBox>

namespace bc {

DialogQuestions::DialogQuestions(QWidget *window, PasswordDialog *passwordDialog,
                                 NoticeHandler notice)
    : m_window(window), m_passwordDialog(passwordDialog), m_notice(std::move(notice))
{}

QWidget *DialogQuestions::boxParent() const
{
    // A box opened over the active modal window, such as the progress window, stacks above it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_window;
}

std::optional<QString> DialogQuestions::askPassword(const QString &)
{
    // With no password dialog, or one that has been destroyed, the question is answered as
    // cancelled.
    if (!m_passwordDialog)
        return std::nullopt;
    return m_passwordDialog->askPassword();
}

ConflictAnswer DialogQuestions::askConflict(const QString &source, const QString &existingTarget)
{
    return ConflictDialogResolver(boxParent()).askConflict(source, existingTarget);
}

bool DialogQuestions::askYesNo(const QString &caption, const QString &text)
{
    return QMessageBox::question(boxParent(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DialogQuestions::showError(const QString &text)
{
    QMessageBox::critical(boxParent(), strings().strlError, text);
}

void DialogQuestions::showNotice(const QString &text)
{
    // With no notice handler a notice is shown as an error box.
    if (m_notice)
        m_notice(text);
    else
        showError(text);
}

} // namespace bc
