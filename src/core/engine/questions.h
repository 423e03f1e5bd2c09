#pragma once

#include "core/util/conflict_resolver.h"

#include <QString>
#include <optional>

namespace bc::engine {

// Everything a job may need from the user, asked on the thread that owns the job. The
// window answers with dialogs; tests answer from a script. A job never shows a widget.
class Questions : public ConflictResolver
{
public:
    // The archive's password, exactly as typed; no value when the user cancels.
    virtual std::optional<QString> askPassword(const QString &archive) = 0;
    // Overwrite, skip, rename or cancel for one existing target (from ConflictResolver):
    // ConflictAnswer askConflict(const QString &source, const QString &existingTarget);
    // A question answered with yes or no.
    virtual bool askYesNo(const QString &caption, const QString &text) = 0;
    // An error the user has to acknowledge.
    virtual void showError(const QString &text) = 0;
    // A passing notice (shown in the middle of the window, gone after a while).
    virtual void showNotice(const QString &text) = 0;
};

} // namespace bc::engine
