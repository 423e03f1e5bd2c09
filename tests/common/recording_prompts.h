#pragma once

#include "gui/app/user_prompts.h"

#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace bc::test {

// Answers the operations' questions from the test and records them, while it lives.
class RecordingPrompts
{
public:
    RecordingPrompts()
    {
        UserPrompts prompts;
        prompts.askPassword = [this](QWidget *, const QString &archive) {
            passwordAsked << QFileInfo(archive).fileName();
            return answer;
        };
        prompts.showError = [this](QWidget *, const QString &text) { errors << text; };
        setUserPrompts(prompts);
    }
    ~RecordingPrompts() { setUserPrompts({}); }
    RecordingPrompts(const RecordingPrompts &) = delete;
    RecordingPrompts &operator=(const RecordingPrompts &) = delete;

    std::optional<QString> answer; // the password given; none: the user cancels
    QStringList passwordAsked;     // file names of the archives asked for
    QStringList errors;            // texts of error boxes
};

} // namespace bc::test
