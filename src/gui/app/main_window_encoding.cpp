// The names encoding of the open archive: the grid's "Names encoding" submenu and the
// user's choice of code page, which every operation on the archive reads its names with.
#include "gui/app/main_window.h"

#include "core/charset/code_pages.h"
#include "core/engine/jobs/list_job.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace bc {

namespace {

// Makes two spellings of one path compare equal: a relative path is resolved against the current
// directory, and "." and ".." segments and doubled separators are removed.
QString comparablePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

engine::NameCodePage MainWindow::nameCodePageFor(const QString &archivePath) const
{
    // Without a user choice, in the file-system view, or with no archive open, there is no
    // override at all.
    if (!m_nameCodePage || m_fileSystemView || m_archivePath.isEmpty())
        return std::nullopt;
    // Any archive other than the one in the grid gets no override, so a job on another file reads
    // its names as if no choice had been made.
    return comparablePath(archivePath) == comparablePath(m_archivePath) ? m_nameCodePage
                                                                        : std::nullopt;
}

void MainWindow::forgetNamesEncoding()
{
    // Drops both what the last listing reported and the user's override.
    m_namesEncoding = {};
    m_nameCodePage.reset();
}

void MainWindow::onNamesEncodingFound(const engine::NamesEncoding &names)
{
    // Kept for the submenu and for chooseNameCodePage, which both read it.
    m_namesEncoding = names;
}

void MainWindow::updateNamesEncodingMenu()
{
    // Built on the first call and appended to the end of the grid menu; later calls only refill
    // it.
    if (!m_namesEncodingMenu) {
        m_namesEncodingSeparator = pmGrid->addSeparator();
        m_namesEncodingSeparator->setObjectName(QStringLiteral("pmSepNamesEncoding"));
        m_namesEncodingMenu = pmGrid->addMenu(QString());
        m_namesEncodingMenu->setObjectName(QStringLiteral("pmNamesEncoding"));
        m_namesEncodingMenu->menuAction()->setObjectName(QStringLiteral("pmNamesEncodingItem"));
        connect(m_namesEncodingMenu, &QMenu::triggered, this,
                [this](QAction *item) { chooseNameCodePage(item->data().toInt()); });
    }
    // Only an archive with names in a code page has a choice to make.
    const bool shown = !m_fileSystemView && !isListing() && m_namesEncoding.legacyNames;
    m_namesEncodingSeparator->setVisible(shown);
    m_namesEncodingMenu->menuAction()->setVisible(shown);
    m_namesEncodingMenu->setTitle(tr("Names encoding"));
    m_namesEncodingMenu->clear();
    // clear() removes the actions but not the action group, which is a child of the menu, so
    // without this each rebuild would leave one group behind.
    qDeleteAll(m_namesEncodingMenu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    if (!shown)
        return;
    // The group makes the checks exclusive: one code page is checked at a time.
    auto *group = new QActionGroup(m_namesEncodingMenu);
    auto addPage = [&](int number) {
        QString label = charset::codePageLabel(number);
        if (number == m_namesEncoding.detectedCodePage)
            label = tr("%1 (detected)").arg(label);
        QAction *item = m_namesEncodingMenu->addAction(label);
        item->setObjectName(QStringLiteral("pmNamesEncoding%1").arg(number));
        item->setData(number);
        item->setCheckable(true);
        // The check marks the page the names are read with now, which need not be the detected
        // one.
        item->setChecked(number == m_namesEncoding.codePage);
        group->addAction(item);
    };
    for (const charset::CodePage &page : charset::knownCodePages())
        addPage(page.number);
    m_namesEncodingMenu->addSeparator();
    // UTF-8 comes last, after a separator, below the known code pages.
    addPage(charset::kUtf8CodePage);
}

void MainWindow::chooseNameCodePage(int codePage)
{
    // Picking the page already in use does nothing, so no listing is started.
    if (m_fileSystemView || isListing() || !m_namesEncoding.legacyNames ||
        codePage == m_namesEncoding.codePage)
        return;
    // Picking the detected page stores no override: if 866 was detected and the user picks 1251,
    // 1251 is kept; picking 866 again resets to nullopt, and nameCodePageFor then reports no
    // override.
    m_nameCodePage = codePage == m_namesEncoding.detectedCodePage ? std::nullopt
                                                                  : engine::NameCodePage(codePage);
    // The listing ends as if the archive had just been opened: the way back and the
    // password it was opened with are kept, and so is the folder when it is still there.
    const QString folder = currentFolderText();
    // Copied before startListJob so that the handler below can put them back after a successful
    // listing.
    const QString password = m_archivePassword;
    const bool previousFileSystemView = m_previousFileSystemView;
    const QString previousRoot = m_previousRoot;
    startListJob(m_archivePath, m_archivePassword);
    connect(m_listJob.get(), &engine::ArchiveJob::finished, this,
            [=, this](engine::JobOutcome outcome) {
                if (outcome != engine::JobOutcome::Succeeded)
                    return;
                m_previousFileSystemView = previousFileSystemView;
                m_previousRoot = previousRoot;
                // The old password is put back only when the new listing set none of its own.
                if (m_archivePassword.isEmpty())
                    m_archivePassword = password;
                // The folder is reopened only if the relisted archive still holds an entry with
                // that directory and name; otherwise the listing's own starting folder stays.
                if (!folder.isEmpty() && archive.holdsName(ArchiveModel::directoryPart(folder),
                                                           ArchiveModel::lastComponent(folder))) {
                    ed->setText(folder);
                    fillView(folder, false, -1, -1);
                }
            });
}

} // namespace bc
