#pragma once

#include "core/engine/questions.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace bc {

// The window's answers to a job's questions: the password dialog, the conflict box, a
// Yes/No box and the error box (through the installed user prompts, which GUI tests
// replace), and notices in the middle of the main window.
class DialogQuestions : public engine::Questions
{
public:
    using NoticeHandler = std::function<void(const QString &text)>;

    explicit DialogQuestions(QWidget *parent, NoticeHandler notice = {});

    std::optional<QString> askPassword(const QString &archive) override;
    ConflictAnswer askConflict(const QString &source, const QString &existingTarget) override;
    bool askYesNo(const QString &caption, const QString &text) override;
    void showError(const QString &text) override;
    void showNotice(const QString &text) override;

private:
    QPointer<QWidget> m_parent;
    NoticeHandler m_notice;
};

} // namespace bc
