#include "gui/app/main_window.h"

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
    createActions();
    createMenus();
    buildLayout();
    createDialogs();
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &MainWindow::LangDispatcherLanguageChanged);
    FormCreate();
}

MainWindow::~MainWindow()
{
    // Stops a listing that still runs and waits for its workers.
    m_listJob.reset();
    // The grid's model reads rows this object owns; the widgets outlive those members.
    grid->setModel(nullptr);
}

void MainWindow::FormCreate()
{
    applyLanguage(chooseLanguage(readStoredLanguage(), systemLocaleName()));
    retranslateUi();
    updateCaption();

    fArc = true;
    fDirComboBoxRarStyle = true;
    fWindowsDir = platform::windowsDirectory();
    fStartTask = TStartTask::stNone;
    fStopBeforRun = false;

    const DisplaySettings display = readDisplaySettings(strings().strDoNotUseStylesString);
    applySkin(display.skinName);
    vt->setVisible(display.showTree);
    fDirComboBoxRarStyle = display.dirComboBoxRarStyle;

    fDirectory = startFolder();
    fStartArchName.clear();
    applyStartRequest();

    // Another running copy may be using the view folder; only the sole copy cleans it.
    if (QCoreApplication::arguments().size() <= 1 &&
        isOnlyRunningCopy(platform::runningProcessNames(), platform::ownExecutableName()))
        cleanViewFolder(m_context.workingFolder);

    fSort = TSortType::NameA;
    fMode = true;
    ShowModeMenus(true);

    loadFavorites();

    ed->setText(fDirectory);
    btnBackStep->setEnabled(false);
    if (fStartArchName.isEmpty())
        FillView(fDirectory, true, -1, -1);
    InitFolderTree();
    fTopNodeID = -1;
    fArchID = -1;
    setupGrid();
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
    if (event->type() == QEvent::LanguageChange && gridModel) {
        retranslateUi();
        updateCaption();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::FormActivate()
{
    if (fStartTask != TStartTask::stNone) {
        // A modal dialog does not start inside the activation that is being delivered.
        QTimer::singleShot(0, this, [this] {
            if (runStartTask())
                FormActivate();
        });
        return;
    }
    updateCaption();
    if (!fStartArchName.isEmpty()) {
        const QFileInfo start(fStartArchName);
        fStartArchName.clear();
        OldFS = fMode;
        OldRoot = ed->text();
        OpenAnyArch(start.absolutePath(), start.fileName(), false);
    }
    if (!fStopBeforRun && isEnabled() && isVisible())
        grid->setFocus();
    m_activatedOnce = true;
}

void MainWindow::updateCaption()
{
    QString caption = kProgramName;
    if (!fMode && !fArcname.isEmpty())
        caption += QStringLiteral(" - ") + fArcname.section(u'/', -1);
    setWindowTitle(caption);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutFloatingPanels();
}

void MainWindow::FillView(const QString &path, bool fsMode, qint32 selectId, qint32 topId)
{
    gridModel->reset([&] {
        if (fsMode)
            view.fillFromFileSystem(path, TypeList);
        else
            view.fillFromArchive(archive, path, TypeList);
        view.sort(fSort);
    });
    sBarText->setText(fsMode ? ed->text() : fArcname);
    if (selectId == -1 && topId == -1)
        return;
    const int selectRow = selectId == -1 ? -1 : view.rowOfId(selectId);
    const int topRow = topId == -1 ? -1 : view.rowOfId(topId);
    if (selectRow >= 0)
        grid->setCurrentIndex(gridModel->index(selectRow, 0));
    if (topRow >= 0)
        grid->scrollTo(gridModel->index(topRow, 0), QAbstractItemView::PositionAtTop);
}

void MainWindow::SayInCenter(const QString &s, int showTimeMs)
{
    pnlMsg->showNotice(s, showTimeMs);
}

void MainWindow::SayErrorInCenter(const QString &s)
{
    pnlMsg->showError(s);
}

void MainWindow::RoundTimerVisible(bool)
{
    // Keeps the window painting and answering while a worker feeds it.
    QCoreApplication::processEvents();
}

} // namespace bc
