/*
 * Shows the given applications for one file as a list and reports the one the user picked. The
 * rows are built in the same order as the stored applications, so a row number indexes both. The
 * first row starts selected, and OK stays disabled when the list is empty.
 */
#include "gui/platform/app_chooser_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace bc::platform {

AppChooserDialog::AppChooserDialog(const QString &filePath, const QList<DesktopEntry> &applications,
                                   QWidget *parent)
    : QDialog(parent), m_applications(applications), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("openWithChooser"));
    setWindowTitle(tr("Open with"));
    auto *label = new QLabel(
        tr("Choose the program to open \"%1\":").arg(QFileInfo(filePath).fileName()), this);
    m_list->setObjectName(QStringLiteral("applications"));
    m_list->setAccessibleName(tr("Programs"));
    label->setBuddy(m_list);
    for (const DesktopEntry &app : applications) {
        // An entry with no name shows its id, so no row is blank.
        auto *item = new QListWidgetItem(QIcon::fromTheme(app.icon),
                                         app.name.isEmpty() ? app.id : app.name, m_list);
        item->setToolTip(app.exec);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_list->count() > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a row, by double-click or Enter, accepts the dialog just as OK does.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

std::optional<DesktopEntry> AppChooserDialog::selectedApplication() const
{
    const int row = m_list->currentRow();
    // currentRow is -1 when nothing is selected; the size check also bounds the index into the
    // stored list.
    if (row < 0 || row >= m_applications.size())
        return std::nullopt;
    return m_applications[row];
}

} // namespace bc::platform
