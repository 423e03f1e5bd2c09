#pragma once

#include "core/vscan/scan_clock.h"
#include "core/vscan/scan_task.h"
#include "core/vscan/service_config.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolButton;
class QTreeView;

namespace bc {

class MessagePanel;
class ScanTreeModel;
namespace engine {
class Questions;
}
namespace vscan {
class ScanScheduler;
class ScanTaskList;
} // namespace vscan

// The scan window: one row per scanned file with its state, progress and verdict, and
// under each file the engines that detect it. It owns the task list and its scheduler
// (both made by the first addNewTask and kept until the window goes), shows what they
// report, and offers Clear, Rescan, Show result on site, Stop and Exit, which only hides
// the window: its tasks live as long as the main window.
class ScanWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ScanWindow(QWidget *parent = nullptr);
    ~ScanWindow() override;

    // The scan window of this main window, made on first use as its child.
    static ScanWindow *of(QWidget *mainWindow);

    // Where the Clear question goes (nullptr: a message box of its own).
    void setQuestions(engine::Questions *questions) { m_questions = questions; }
    // Scan pauses and limits for the task list the first addNewTask makes (tests shorten
    // them); later calls change nothing.
    void setTimings(const vscan::ScanTimings &timings) { m_timings = timings; }

    // Scans every file below `folder` (or the file itself); the first call starts the
    // scan's machinery.
    void addNewTask(const QString &folder);
    // Shows the window in front, centred on its main window the first time.
    void showInFront();
    // A notice over the middle of the window for `showTimeMs`.
    void sayInCenter(const QString &text, int showTimeMs);

    // Null until the first addNewTask.
    vscan::ScanTaskList *taskList() const { return m_list.get(); }
    ScanTreeModel *model() const { return m_model; }
    int radarFrameShown() const { return m_radarFrame; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    QToolButton *addToolButton(const char *name);
    QWidget *buildAboutPanel();
    QWidget *buildProgressPanel();
    void retranslateUi();
    void connectEvents();

    // What the scan reports.
    void onIdle();
    void onFileStarted(const vscan::ScanTaskPtr &task);
    void onRefresh(int what);
    void onProgress(int percent);
    void onShowTask(const vscan::ScanTaskPtr &task);
    void onTransfer(const vscan::ScanTaskPtr &task);
    void onResults(const vscan::ScanTaskPtr &task);
    void onTasksChanged();

    // The user's actions.
    void rowClicked(const QModelIndex &index);
    void rescanClicked();
    void showOnSiteClicked();
    void stopClicked();
    void clearClicked();
    void linkClicked();
    void advanceRadar();

    vscan::ScanTaskPtr selectedTask() const;
    void stopTask(const vscan::ScanTaskPtr &task);
    void updateButtons();
    void repaintRows();
    QString reportSiteAddress() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    vscan::ScanTimings m_timings;
    std::unique_ptr<vscan::ScanTaskList> m_list;
    std::unique_ptr<vscan::ScanScheduler> m_scheduler;
    engine::Questions *m_questions = nullptr;
    bool m_placed = false;
    int m_radarFrame = 1;
    // The text the progress label shows, read again on a language switch.
    QString (*m_processText)() = nullptr;

    ScanTreeModel *m_model = nullptr;
    QToolButton *btnClear = nullptr;
    QToolButton *btnRescan = nullptr;
    QToolButton *btnInfoFromSite = nullptr;
    QToolButton *btnCancel = nullptr;
    QToolButton *btnClose = nullptr;
    QTreeView *vt2 = nullptr;
    QWidget *pnlAbout = nullptr;
    QLabel *imgAbout = nullptr;
    QLabel *lblDescribe = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lblURLlabel = nullptr;
    QWidget *pnlProgressbar = nullptr;
    QLabel *imgRadar = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblProcess = nullptr;
    QProgressBar *prBar = nullptr;
    QStatusBar *stsbr = nullptr;
    QLabel *stsbrPath = nullptr;
    MessagePanel *pnlMsg = nullptr;
    QTimer *tmrRotation = nullptr;
};

} // namespace bc
