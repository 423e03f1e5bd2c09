#pragma once

#include "core/platform/desktop_entries.h"

#include <QDialog>

class QListWidget;

namespace bc::platform {

// Lets the user pick one of the applications registered for a file's type.
class AppChooserDialog : public QDialog
{
    Q_OBJECT
public:
    AppChooserDialog(const QString &filePath, const QList<DesktopEntry> &applications,
                     QWidget *parent = nullptr);

    // The picked application, nullopt when none is selected.
    std::optional<DesktopEntry> selectedApplication() const;

private:
    QList<DesktopEntry> m_applications;
    QListWidget *m_list;
};

} // namespace bc::platform
