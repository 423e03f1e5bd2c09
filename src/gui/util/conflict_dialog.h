#pragma once

#include "core/util/conflict_resolver.h"

#include <QPointer>
#include <QWidget>

namespace bc {

// Asks about a copy or move conflict in a message box over `parent`: Overwrite, Skip,
// Rename or Cancel, with "Do this for all conflicts".
class ConflictDialogResolver : public ConflictResolver
{
public:
    explicit ConflictDialogResolver(QWidget *parent = nullptr) : m_parent(parent) {}
    ConflictAnswer askConflict(const QString &source, const QString &existingTarget) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace bc
