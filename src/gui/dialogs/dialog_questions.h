#pragma once

#include "core/engine/questions.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace bc {

class PasswordDialog;

// The window's answers to every question of the operations: the password dialog, the
// conflict box, a Yes/No box, the error box, and notices in the middle of the main
// window. Boxes open over the window that is modal at the time (the progress window
// while a job runs), else over the main window.
class DialogQuestions : public engine::Questions
{
public:
    using NoticeHandler = std::function<void(const QString &text)>;

    DialogQuestions(QWidget *window, PasswordDialog *passwordDialog, NoticeHandler notice = {});

    std::optional<QString> askPassword(const QString &archive) override;
    ConflictAnswer askConflict(const QString &source, const QString &existingTarget) override;
    bool askYesNo(const QString &caption, const QString &text) override;
    void showError(const QString &text) override;
    void showNotice(const QString &text) override;

private:
    QWidget *boxParent() const;

    QPointer<QWidget> m_window;
    QPointer<PasswordDialog> m_passwordDialog;
    NoticeHandler m_notice;
};

} // namespace bc
