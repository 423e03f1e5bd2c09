// What the command line asks of the main window: where it starts, what it opens, and
// the dialog it shows first.
#include "gui/app/main_window.h"

#include "gui/add/add_dialog.h"
#include "gui/extract/extract_dialog.h"

#include "core/browse/folder_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <utility>

namespace bc {

using commandline::StartAction;

namespace {

// Runs a task once, after the watched widget has first been painted: a start folder of a
// hundred thousand files then fills a window already on screen instead of keeping it off.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *watched, std::function<void()> task)
        : QObject(watched), m_task(std::move(task))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_task) {
            // Queued, so the frame being painted reaches the screen first.
            QTimer::singleShot(0, parent(), std::exchange(m_task, {}));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_task;
};

} // namespace

void MainWindow::fillStartFolderWhenShown()
{
    new AfterFirstPaint(grid->viewport(), [this, folder = m_currentFolder] {
        // A folder or archive the user went to meanwhile has filled the view already.
        if (m_fileSystemView && !isListing() && view.rowCount() == 0 && ed->text() == folder)
            fillView(folder, true, -1, -1);
    });
}

void MainWindow::applyStartRequest()
{
    if (!m_start.startFolder.isEmpty())
        m_currentFolder = m_start.startFolder;
    if (m_start.action == StartAction::OpenArchive)
        m_startArchive = m_start.startArchive;
    m_startTask = m_start.startTask();
    m_stopBeforeRun = m_start.endsBeforeRun();
    if (m_start.action == StartAction::AddOnStart ||
        m_start.action == StartAction::AddWithoutMainWindow)
        m_add->presetFromCommandLine(m_start.add);
}

bool MainWindow::runStartTask()
{
    const StartTask task = m_startTask;
    m_startTask = StartTask::None;
    int result = QDialog::Accepted;
    if (task == StartTask::Add) {
        result = m_add->exec();
    } else if (task == StartTask::Extract) {
        ExtractSource source;
        source.archive = m_start.extract.archive;
        result = m_extract->askAndExtract(std::move(source), m_start.extract.folder);
    }
    // The window was only the way to that dialog.
    if (result != QDialog::Accepted) {
        close();
        return false;
    }
    return true;
}

bool MainWindow::showDialogWithoutWindow()
{
    if (m_start.action != StartAction::AddWithoutMainWindow)
        return false;
    // The program ends with the dialog.
    connect(m_add, &QDialog::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_add->show();
    return true;
}

} // namespace bc
