/*
 * Answers an engine job's questions with GUI prompts tied to the given widget, which is held
 * through a QPointer. Password prompts and errors go through the installed user prompts, and
 * Yes/No questions through a message box. Conflicts go to an installed resolver when there is one,
 * otherwise to a conflict dialog.
 */
#include "gui/app/dialog_questions.h"

#include "gui/app/user_prompts.h"
#include "gui/dialogs/yes_no_question.h"
#include "gui/util/conflict_dialog.h"

namespace bc {

DialogQuestions::DialogQuestions(QWidget *parent, NoticeHandler notice)
    : m_parent(parent), m_notice(std::move(notice))
{}

std::optional<QString> DialogQuestions::askPassword(const QString &archive)
{
    return userPrompts().askPassword(m_parent, archive);
}

ConflictAnswer DialogQuestions::askConflict(const QString &source, const QString &existingTarget)
{
    // A resolver the GUI tests installed answers in place of the box.
    if (ConflictResolver *installed = defaultConflictResolver())
        return installed->askConflict(source, existingTarget);
    return ConflictDialogResolver(m_parent).askConflict(source, existingTarget);
}

bool DialogQuestions::askYesNo(const QString &caption, const QString &text)
{
    return MessageBoxQuestion().ask(m_parent, caption, text);
}

void DialogQuestions::showError(const QString &text)
{
    // Errors are shown with no parent widget, unlike the other prompts.
    userPrompts().showError(nullptr, text);
}

void DialogQuestions::showNotice(const QString &text)
{
    // Without a notice handler, a notice is shown as an error instead.
    if (m_notice)
        m_notice(text);
    else
        showError(text);
}

} // namespace bc
