#pragma once

#include "core/engine/questions.h"

namespace bc::engine {

// For work the user did not ask for (reading a comment while an archive opens): nothing
// is asked and nothing is shown. No password, every conflict skipped, every question
// answered no; what goes wrong only ends the job.
class UnattendedQuestions final : public Questions
{
public:
    std::optional<QString> askPassword(const QString &) override { return std::nullopt; }
    ConflictAnswer askConflict(const QString &, const QString &) override
    {
        return ConflictAnswer{ConflictChoice::Skip, false};
    }
    bool askYesNo(const QString &, const QString &) override { return false; }
    void showError(const QString &) override {}
    void showNotice(const QString &) override {}
};

} // namespace bc::engine
