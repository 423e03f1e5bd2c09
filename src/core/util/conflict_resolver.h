#pragma once

#include <QString>

namespace bc {

enum class ConflictChoice
{
    Overwrite,
    Skip,
    Rename,
    Cancel
};

struct ConflictAnswer
{
    ConflictChoice choice = ConflictChoice::Skip;
    bool forAll = false; // use the same choice for the remaining conflicts of this operation
};

// Asks the user what to do when a copied or moved item meets an existing one. The
// window implements it with a dialog; tests answer from a script.
class ConflictResolver
{
public:
    virtual ~ConflictResolver() = default;
    virtual ConflictAnswer askConflict(const QString &source, const QString &existingTarget) = 0;
};

// The resolver used when an operation is given none (the GUI installs its dialog at start).
// Without any, conflicts are skipped so that nothing is overwritten unasked.
ConflictResolver *defaultConflictResolver();
void setDefaultConflictResolver(ConflictResolver *resolver);

} // namespace bc
