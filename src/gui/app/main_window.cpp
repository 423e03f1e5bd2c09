/*
 * Builds the main window and runs its start. The constructor makes actions, menus, layout and
 * dialogs in that order, then setUpWindow applies the language, the display settings and the
 * command-line request, and finally sets up the grid and drag and drop. Work the command line asks
 * for waits for the first activation: prepareOnActivation runs a pending start task through a
 * zero-delay timer and then opens any start archive. fillView refills the shared FolderView inside
 * the grid model's reset, either from disk or from the archive model, and afterwards restores a
 * selected row and a top row by id.
 */
#include "gui/app/main_window.h"

#include "core/engine/jobs/comment_job.h"
#include "core/engine/jobs/list_job.h"
#include "core/platform/known_folders.h"
#include "core/platform/processes.h"
#include "core/settings/language_dispatcher.h"
#include "core/settings/settings.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "gui/app/message_panel.h"
#include "gui/app/skins.h"
#include "gui/browse/grid_model.h"
#include "gui/dialogs/dialog_questions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace bc {

MainWindow::MainWindow(QWidget *parent) : MainWindow(commandline::StartRequest(), parent) {}

MainWindow::MainWindow(commandline::StartRequest start, QWidget *parent)
    : QMainWindow(parent), m_start(std::move(start))
{
    setObjectName(QStringLiteral("frmMainArch"));
    resize(827, 565);
    // createMenus looks actions up by name, so createActions must run before it.
    createActions();
    createMenus();
    buildLayout();
    createDialogs();
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &MainWindow::onLanguageChanged);
    // setUpWindow runs last because it calls retranslateUi, which writes texts into the menus and
    // widgets built above.
    setUpWindow();
}

MainWindow::~MainWindow()
{
    // Stops a listing that still runs and waits for its workers.
    m_listJob.reset();
    // The grid's model reads rows this object owns; the widgets outlive those members.
    grid->setModel(nullptr);
}

void MainWindow::setUpWindow()
{
    applyLanguage(chooseLanguage(readStoredLanguage(), systemLocaleName()));
    retranslateUi();
    updateCaption();

    m_consoleArchive = true;
    m_dropDownListShown = true;
    m_systemFolder = platform::windowsDirectory();
    m_startTask = StartTask::None;
    m_stopBeforeRun = false;

    const DisplaySettings display = readDisplaySettings(strings().strDoNotUseStylesString);
    applySkin(display.skinName);
    vt->setVisible(display.showTree);
    m_dropDownListShown = display.dirComboBoxRarStyle;

    m_currentFolder = startFolder();
    // The start archive is cleared just before applyStartRequest, so only that call can set an
    // archive for the first activation to open.
    m_startArchive.clear();
    applyStartRequest();

    // Another running copy may be using the view folder; only the sole copy cleans it.
    if (QCoreApplication::arguments().size() <= 1 &&
        isOnlyRunningCopy(platform::runningProcessNames(), platform::ownExecutableName()))
        cleanViewFolder(m_context.workingFolder);

    m_sortOrder = ViewSortOrder::NameA;
    m_fileSystemView = true;
    showModeMenus(true);

    loadFavorites();

    ed->setText(m_currentFolder);
    btnBackStep->setEnabled(false);
    // When a start archive is set, the folder is not filled here, because prepareOnActivation
    // opens the archive instead.
    if (m_startArchive.isEmpty())
        fillStartFolderWhenShown();
    initFolderTree();
    // -1 means there is no row to restore, as fillView reads it.
    m_restoreTopId = -1;
    m_restoreSelectId = -1;
    setupGrid();
    setUpDragAndDrop();
}

bool MainWindow::folderTreeVisible() const
{
    return !vt->isHidden();
}

void MainWindow::setFolderTreeVisible(bool visible)
{
    vt->setVisible(visible);
}

void MainWindow::applyLanguage(Language language)
{
    LanguageDispatcher::instance().setActiveLanguage(language);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    layoutFloatingPanels();
}

void MainWindow::changeEvent(QEvent *event)
{
    // gridModel stays null until the grid is built, so a LanguageChange that arrives before then
    // skips retranslation.
    if (event->type() == QEvent::LanguageChange && gridModel) {
        retranslateUi();
        updateCaption();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        prepareOnActivation();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::prepareOnActivation()
{
    // While a start task is pending, the rest of this method waits. When runStartTask returns
    // true, the method runs again; when it returns false, nothing more happens here.
    if (m_startTask != StartTask::None) {
        // A modal dialog does not start inside the activation that is being delivered.
        QTimer::singleShot(0, this, [this] {
            if (runStartTask())
                prepareOnActivation();
        });
        return;
    }
    updateCaption();
    // m_startArchive is cleared before openArchive so a later activation cannot open it again. The
    // current mode and folder text are kept so the window can go back to them. For example,
    // "/home/a/b.arc" opens with the directory "/home/a" and the name "b.arc".
    if (!m_startArchive.isEmpty()) {
        const QFileInfo start(m_startArchive);
        m_startArchive.clear();
        m_previousFileSystemView = m_fileSystemView;
        m_previousRoot = ed->text();
        openArchive(start.absolutePath(), start.fileName(), false);
    }
    if (!m_stopBeforeRun && isEnabled() && isVisible())
        grid->setFocus();
    m_activatedOnce = true;
}

void MainWindow::updateCaption()
{
    QString caption = kProgramName;
    // section(u'/', -1) keeps the last segment: the archive path "/data/x.arc" gives the program
    // name followed by " - x.arc".
    if (!m_fileSystemView && !m_archivePath.isEmpty())
        caption += QStringLiteral(" - ") + m_archivePath.section(u'/', -1);
    setWindowTitle(caption);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutFloatingPanels();
}

void MainWindow::fillView(const QString &path, bool fsMode, qint32 selectId, qint32 topId)
{
    // A folder on disk ends every chain of archives opened inside archives.
    if (fsMode)
        endOuterArchiveChain();
    // The FolderView is refilled and sorted inside the model's reset callback, from disk or from
    // the archive model depending on fsMode.
    gridModel->reset([&] {
        if (fsMode)
            view.fillFromFileSystem(path, m_fileTypes);
        else
            view.fillFromArchive(archive, path, m_fileTypes);
        view.sort(m_sortOrder);
    });
    sBarText->setText(fsMode ? ed->text() : m_archivePath);
    if (selectId == -1 && topId == -1)
        return;
    // A negative row means the id is no longer listed, and that row is then left alone. An id of
    // -1 is never looked up.
    const int selectRow = selectId == -1 ? -1 : view.rowOfId(selectId);
    const int topRow = topId == -1 ? -1 : view.rowOfId(topId);
    if (selectRow >= 0)
        grid->setCurrentIndex(gridModel->index(selectRow, 0));
    if (topRow >= 0)
        grid->scrollTo(gridModel->index(topRow, 0), QAbstractItemView::PositionAtTop);
}

void MainWindow::showNotice(const QString &s, int showTimeMs)
{
    pnlMsg->showNotice(s, showTimeMs);
}

void MainWindow::showErrorNotice(const QString &s)
{
    pnlMsg->showError(s);
}

// The flag is ignored. Each call only processes pending events, which can run other handlers of
// this window before it returns.
void MainWindow::setBusyIndicatorVisible(bool)
{
    // Keeps the window painting and answering while a worker feeds it.
    QCoreApplication::processEvents();
}

} // namespace bc
