#pragma once

#include "core/engine/questions.h"
#include "gui/app/main_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace bc::test {

// Answers every question of the window's operations in place of its dialogs, and records
// them, while it is installed (it installs itself and takes itself out again). Notices
// still go to the middle of the window, where the user reads them.
class RecordingPrompts : public engine::Questions
{
public:
    explicit RecordingPrompts(MainWindow &window) : m_window(&window) { window.setQuestions(this); }
    ~RecordingPrompts() override
    {
        if (m_window)
            m_window->setQuestions(nullptr);
    }
    RecordingPrompts(const RecordingPrompts &) = delete;
    RecordingPrompts &operator=(const RecordingPrompts &) = delete;

    std::optional<QString> answer; // the password given; none: the user cancels
    // Answers the password questions in place of `answer` when set.
    std::function<std::optional<QString>(const QString &archive)> passwordAnswer;
    QStringList passwordAsked; // file names of the archives asked for
    QStringList errors;        // texts of error boxes
    bool yesNoAnswer = false;  // the answer to every yes/no question
    QStringList yesNoAsked;    // their texts
    QStringList yesNoCaptions; // and captions
    // Answers conflicts; none: skip each one.
    ConflictResolver *conflicts = nullptr;

    std::optional<QString> askPassword(const QString &archive) override
    {
        passwordAsked << QFileInfo(archive).fileName();
        return passwordAnswer ? passwordAnswer(archive) : answer;
    }
    ConflictAnswer askConflict(const QString &source, const QString &existingTarget) override
    {
        if (conflicts)
            return conflicts->askConflict(source, existingTarget);
        return ConflictAnswer{ConflictChoice::Skip, false};
    }
    bool askYesNo(const QString &caption, const QString &text) override
    {
        yesNoCaptions << caption;
        yesNoAsked << text;
        return yesNoAnswer;
    }
    void showError(const QString &text) override { errors << text; }
    void showNotice(const QString &text) override
    {
        if (m_window)
            m_window->showErrorNotice(text);
    }

private:
    QPointer<MainWindow> m_window;
};

} // namespace bc::test
