#pragma once

#include "core/engine/questions.h"

#include <QStringList>
#include <deque>

// Answers a job's questions from a script and records what was asked. An unscripted
// password question is answered with "cancel", an unscripted conflict with skip, an
// unscripted yes/no with no.
class ScriptedQuestions : public bc::engine::Questions
{
public:
    std::deque<std::optional<QString>> passwords;
    std::deque<bc::ConflictAnswer> conflicts;
    std::deque<bool> yesNo;

    QStringList passwordAsks; // the archives asked about
    QStringList conflictAsks; // the existing targets asked about
    QStringList yesNoAsks;    // the texts asked
    QStringList errors;
    QStringList notices;

    std::optional<QString> askPassword(const QString &archive) override
    {
        passwordAsks << archive;
        if (passwords.empty())
            return std::nullopt;
        const bool given = passwords.front().has_value();
        const QString text = passwords.front().value_or(QString());
        passwords.pop_front();
        return given ? std::optional<QString>(text) : std::nullopt;
    }
    bc::ConflictAnswer askConflict(const QString &, const QString &existingTarget) override
    {
        conflictAsks << existingTarget;
        return take(conflicts, bc::ConflictAnswer{bc::ConflictChoice::Skip, false});
    }
    bool askYesNo(const QString &, const QString &text) override
    {
        yesNoAsks << text;
        return take(yesNo, false);
    }
    void showError(const QString &text) override { errors << text; }
    void showNotice(const QString &text) override { notices << text; }

private:
    template <typename T> static T take(std::deque<T> &script, T fallback)
    {
        if (script.empty())
            return fallback;
        T answer = std::move(script.front());
        script.pop_front();
        return answer;
    }
};
