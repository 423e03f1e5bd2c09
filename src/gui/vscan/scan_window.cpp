/*
 * Runs the scan window, which turns the reports of a background scan into rows, panels and button
 * states. The first addNewTask makes the task list, connects its events and starts the scheduler;
 * before that the window only shows its empty tree and the about panel. Every scan report arrives
 * queued on the GUI thread and mostly ends in repaintRows, which asks the model to redraw rows
 * from the live tasks and then recomputes the buttons from the selected row. Toolbar clicks act on
 * the single selected task through the list, then repaint the same way.
 */
#include "gui/vscan/scan_window.h"

#include "core/engine/questions.h"
#include "core/platform/shell_launcher.h"
#include "core/settings/strings.h"
#include "core/vscan/scan_events.h"
#include "core/vscan/scan_scheduler.h"
#include "core/vscan/task_list.h"
#include "gui/app/message_panel.h"
#include "gui/vscan/scan_pictures.h"
#include "gui/vscan/scan_row_delegate.h"
#include "gui/vscan/scan_rows.h"
#include "gui/vscan/scan_texts.h"
#include "gui/vscan/scan_tree_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace bc {

using vscan::ScanEvents;
using vscan::ScanState;
using vscan::ScanTaskPtr;

namespace {

const QString kWindowName = QStringLiteral("frmVScan");
constexpr int kPanelHeight = 50;
constexpr int kRotationMs = 250;
// How long a notice of the scan itself stays.
constexpr int kScanNoticeMs = 3000;

// Every label is plain text, so a file name or address that contains markup is shown literally and
// never rendered as rich text.
QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

ScanWindow::ScanWindow(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    // of() finds an existing window by this object name among the main window's direct children,
    // so the name must be set before any second lookup.
    setObjectName(kWindowName);
    buildLayout();
    tmrRotation = new QTimer(this);
    tmrRotation->setObjectName(QStringLiteral("tmrRotation"));
    connect(tmrRotation, &QTimer::timeout, this, &ScanWindow::advanceRadar);
    tmrRotation->start(kRotationMs);
    // Set before retranslateUi so the process label shows waitText from the start and keeps it
    // across language changes.
    m_processText = &scanwindow::waitText;
    retranslateUi();
    updateButtons();
}

ScanWindow::~ScanWindow()
{
    // The scheduler walks the list: it goes first; the list then waits for its jobs.
    m_scheduler.reset();
    m_list.reset();
}

ScanWindow *ScanWindow::of(QWidget *mainWindow)
{
    if (!mainWindow)
        return nullptr;
    if (auto *existing =
            mainWindow->findChild<ScanWindow *>(kWindowName, Qt::FindDirectChildrenOnly))
        return existing;
    return new ScanWindow(mainWindow);
}

QToolButton *ScanWindow::addToolButton(const char *name)
{
    auto *button = new QToolButton(this);
    // The name is set first because toolIcon looks the icon up by the button's object name.
    button->setObjectName(QLatin1String(name));
    button->setIcon(scanwindow::toolIcon(button->objectName()));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(50, 32);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

void ScanWindow::buildLayout()
{
    resize(510, 472);
    setMinimumSize(510, 200);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolBar);
    btnClear = addToolButton("btnClear");
    btnRescan = addToolButton("btnRescan");
    btnInfoFromSite = addToolButton("btnInfoFromSite");
    btnCancel = addToolButton("btnCancel");
    btnClose = addToolButton("btnClose");
    for (QToolButton *button : {btnClear, btnRescan, btnInfoFromSite, btnCancel, btnClose})
        toolBar->addWidget(button);
    connect(btnClear, &QToolButton::clicked, this, &ScanWindow::clearClicked);
    connect(btnRescan, &QToolButton::clicked, this, &ScanWindow::rescanClicked);
    connect(btnInfoFromSite, &QToolButton::clicked, this, &ScanWindow::showOnSiteClicked);
    connect(btnCancel, &QToolButton::clicked, this, &ScanWindow::stopClicked);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::hide);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_model = new ScanTreeModel(this);
    vt2 = new QTreeView(central);
    vt2->setObjectName(QStringLiteral("vt2"));
    // The model is parented to the window, not the tree; the delegate gets the tree's selection
    // model so it can mark selected rows itself.
    vt2->setModel(m_model);
    vt2->setItemDelegate(new ScanRowDelegate(vt2->selectionModel(), vt2));
    vt2->setSelectionMode(QAbstractItemView::SingleSelection);
    vt2->setSelectionBehavior(QAbstractItemView::SelectRows);
    vt2->setRootIsDecorated(true);
    vt2->setUniformRowHeights(true);
    vt2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows mark the selection themselves; the tree's own highlight (the branch area
    // included) stays white.
    QPalette plain = vt2->palette();
    plain.setColor(QPalette::Highlight, Qt::white);
    plain.setColor(QPalette::HighlightedText, Qt::black);
    vt2->setPalette(plain);
    vt2->header()->setDefaultAlignment(Qt::AlignCenter);
    vt2->header()->setStretchLastSection(false);
    vt2->header()->setSectionsMovable(false);
    vt2->setColumnWidth(0, 380);
    vt2->setColumnWidth(1, 100);
    connect(vt2, &QTreeView::clicked, this, &ScanWindow::rowClicked);
    // Keys move the selection too; the buttons follow it.
    connect(vt2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtons(); });
    // Stretch 1 gives the tree all spare height; the two 50-pixel panels below keep their fixed
    // heights.
    column->addWidget(vt2, 1);
    column->addWidget(buildAboutPanel());
    column->addWidget(buildProgressPanel());
    setCentralWidget(central);

    stsbr = new QStatusBar(this);
    stsbr->setObjectName(QStringLiteral("stsbr"));
    stsbrPath = label(stsbr, "stsbrPath");
    stsbr->addWidget(stsbrPath, 1);
    setStatusBar(stsbr);

    // The message panel is a child of the whole window and is positioned by place(), which
    // resizeEvent calls again while it is visible.
    pnlMsg = new MessagePanel(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
}

QWidget *ScanWindow::buildAboutPanel()
{
    pnlAbout = new QWidget(this);
    pnlAbout->setObjectName(QStringLiteral("pnlAbout"));
    pnlAbout->setFixedHeight(kPanelHeight);
    auto *row = new QHBoxLayout(pnlAbout);
    row->setContentsMargins(8, 4, 8, 4);
    imgAbout = label(pnlAbout, "imgAbout");
    imgAbout->setPixmap(scanwindow::aboutPicture());
    imgAbout->setFixedSize(36, 36);
    imgAbout->setAlignment(Qt::AlignCenter);
    row->addWidget(imgAbout);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    lblDescribe = label(pnlAbout, "lblDescribe");
    texts->addWidget(lblDescribe);
    auto *linkLine = new QHBoxLayout;
    lbl1 = label(pnlAbout, "lbl1");
    linkLine->addWidget(lbl1);
    lblURLlabel = label(pnlAbout, "lblURLlabel");
    // The address label acts as a link: eventFilter turns a left click or Return, Enter or Space
    // into linkClicked, and StrongFocus lets the keyboard reach it.
    lblURLlabel->setCursor(Qt::PointingHandCursor);
    lblURLlabel->setFocusPolicy(Qt::StrongFocus);
    QFont linkFont = lblURLlabel->font();
    linkFont.setUnderline(true);
    lblURLlabel->setFont(linkFont);
    QPalette navy = lblURLlabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    lblURLlabel->setPalette(navy);
    lblURLlabel->installEventFilter(this);
    linkLine->addWidget(lblURLlabel);
    linkLine->addStretch(1);
    texts->addLayout(linkLine);
    row->addLayout(texts, 1);
    return pnlAbout;
}

QWidget *ScanWindow::buildProgressPanel()
{
    pnlProgressbar = new QWidget(this);
    pnlProgressbar->setObjectName(QStringLiteral("pnlProgressbar"));
    pnlProgressbar->setFixedHeight(kPanelHeight);
    auto *row = new QHBoxLayout(pnlProgressbar);
    row->setContentsMargins(4, 4, 8, 4);
    imgRadar = label(pnlProgressbar, "imgRadar");
    imgRadar->setFixedSize(42, 42);
    imgRadar->setPixmap(scanwindow::radarFrame(m_radarFrame));
    row->addWidget(imgRadar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    lblFileName = label(pnlProgressbar, "lblFileName");
    lblProcess = label(pnlProgressbar, "lblProcess");
    prBar = new QProgressBar(pnlProgressbar);
    prBar->setObjectName(QStringLiteral("prBar"));
    prBar->setTextVisible(false);
    prBar->setFixedHeight(8);
    prBar->setRange(0, 100);
    prBar->setValue(0);
    texts->addWidget(lblFileName);
    texts->addWidget(lblProcess);
    texts->addWidget(prBar);
    row->addLayout(texts, 1);
    // Hidden at first; onFileStarted swaps it in for the about panel and onIdle swaps it back.
    pnlProgressbar->hide();
    return pnlProgressbar;
}

void ScanWindow::retranslateUi()
{
    setWindowTitle(kProgramName + QStringLiteral(" - ") + scanwindow::caption());
    const std::pair<QToolButton *, QString> hints[] = {
        {btnClear, tr("Clean")},
        {btnRescan, tr("Rescan")},
        {btnInfoFromSite, tr("Show result on site")},
        {btnCancel, tr("Stop")},
        {btnClose, tr("Exit")},
    };
    for (const auto &[button, hint] : hints) {
        button->setText(hint);
        button->setToolTip(hint);
    }
    lblDescribe->setText(tr("Virus scanner for files up to 128MB"));
    lbl1->setText(tr("Full version on"));
    // The same address is used as the accessible name; it is empty when no web address is
    // configured.
    const QString address = reportSiteAddress();
    lblURLlabel->setText(address);
    lblURLlabel->setAccessibleName(address);
    if (m_processText)
        lblProcess->setText(m_processText());
    // Header captions and row texts are read when drawn, so both are told to redraw in the new
    // language.
    m_model->headerDataChanged(Qt::Horizontal, 0, 1);
    m_model->refreshAll();
}

QString ScanWindow::reportSiteAddress() const
{
    // Before the first addNewTask there is no list, so the configuration is loaded fresh;
    // afterwards the list's own configuration is used.
    const vscan::ServiceConfig config =
        m_list ? m_list->context().config : vscan::ServiceConfig::load();
    // A non-empty reportServer wins over siteRoot; an address that isWebAddress rejects becomes an
    // empty string, which linkClicked then ignores.
    const QString address = config.reportServer.isEmpty() ? config.siteRoot : config.reportServer;
    return scanwindow::isWebAddress(address) ? address : QString();
}

void ScanWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

void ScanWindow::showEvent(QShowEvent *event)
{
    retranslateUi();
    QMainWindow::showEvent(event);
}

void ScanWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (pnlMsg->isVisible())
        pnlMsg->place();
}

bool ScanWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblURLlabel) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            linkClicked();
            // Returning true consumes the event so the label does not process it further.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                linkClicked();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ScanWindow::showInFront()
{
    // Only the first showing is centred on the owner's window; later showings keep wherever the
    // user moved the window.
    if (!m_placed) {
        m_placed = true;
        if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
            QRect frame = frameGeometry();
            frame.moveCenter(owner->frameGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void ScanWindow::sayInCenter(const QString &text, int showTimeMs)
{
    pnlMsg->showNotice(text, showTimeMs);
}

void ScanWindow::addNewTask(const QString &folder)
{
    if (!m_list) {
        // The list gets the timings set before this first call; later setTimings calls no longer
        // reach it.
        m_list = std::make_unique<vscan::ScanTaskList>(vscan::ServiceConfig::load(), m_timings,
                                                       std::make_shared<vscan::SystemClock>());
        // Events are connected before the scheduler starts, so no report emitted by its first jobs
        // is missed.
        connectEvents();
        m_scheduler = std::make_unique<vscan::ScanScheduler>(m_list.get());
        m_scheduler->start();
        // The list now holds its own configuration, so the link label is refreshed from it.
        lblURLlabel->setText(reportSiteAddress());
    }
    // An empty folder adds nothing and only brings the rows up to date.
    if (!folder.isEmpty())
        m_list->addPath(folder);
    onTasksChanged();
}

void ScanWindow::connectEvents()
{
    const ScanEvents *events = m_list->events();
    // The scan reports from its own threads; every report is handled here in turn.
    constexpr auto queued = Qt::QueuedConnection;
    connect(events, &ScanEvents::idle, this, &ScanWindow::onIdle, queued);
    connect(events, &ScanEvents::fileStarted, this, &ScanWindow::onFileStarted, queued);
    connect(events, &ScanEvents::refresh, this, &ScanWindow::onRefresh, queued);
    connect(events, &ScanEvents::progress, this, &ScanWindow::onProgress, queued);
    connect(events, &ScanEvents::showTask, this, &ScanWindow::onShowTask, queued);
    connect(events, &ScanEvents::transfer, this, &ScanWindow::onTransfer, queued);
    connect(events, &ScanEvents::results, this, &ScanWindow::onResults, queued);
    connect(
        events, &ScanEvents::netProblem, this,
        [this] { sayInCenter(scanwindow::internetProblem(), 1000); }, queued);
    connect(events, &ScanEvents::tasksChanged, this, &ScanWindow::onTasksChanged, queued);
    connect(
        events, &ScanEvents::notice, this,
        [this](const QString &text) { sayInCenter(text, kScanNoticeMs); }, queued);
}

void ScanWindow::onIdle()
{
    pnlProgressbar->hide();
    pnlAbout->show();
}

void ScanWindow::onFileStarted(const ScanTaskPtr &task)
{
    if (task)
        lblFileName->setText(scanwindow::shownFileName(task->fileName()));
    pnlAbout->hide();
    pnlProgressbar->show();
}

// Only refresh kind 2 switches the process label to resultsReceived; every kind repaints the rows.
void ScanWindow::onRefresh(int what)
{
    repaintRows();
    if (what == 2) {
        m_processText = &scanwindow::resultsReceived;
        lblProcess->setText(m_processText());
    }
}

void ScanWindow::onProgress(int percent)
{
    repaintRows();
    // The range is reset to 0..100 because onTransfer may have set it to a byte count.
    prBar->setRange(0, 100);
    prBar->setValue(qBound(0, percent, 100));
    // A null text function leaves the previous label text in place.
    if (const scanwindow::TextFunction text = scanwindow::progressLabel(percent)) {
        m_processText = text;
        lblProcess->setText(m_processText());
    }
}

void ScanWindow::onShowTask(const ScanTaskPtr &task)
{
    const QModelIndex row = m_model->indexOf(task);
    if (row.isValid())
        vt2->scrollTo(row, QAbstractItemView::PositionAtCenter);
    repaintRows();
}

void ScanWindow::onTransfer(const ScanTaskPtr &task)
{
    if (!task)
        return;
    const vscan::ScanTaskData d = task->data();
    // A transfer with no known total leaves the bar as it is.
    if (d.totalProgress <= 0)
        return;
    // The bar takes int; a file is at most 128 MiB, but figures come from the network.
    const int total = int(std::min<qint64>(d.totalProgress, std::numeric_limits<int>::max()));
    prBar->setRange(0, total);
    prBar->setValue(int(std::clamp<qint64>(d.currentProgress, 0, total)));
    repaintRows();
}

void ScanWindow::onResults(const ScanTaskPtr &task)
{
    const QModelIndex file = m_model->indexOf(task);
    if (!file.isValid())
        return; // cleared meanwhile
    // The expansion is read before the rebuild; when clean engines exist it is put back, and any
    // detecting engine expands the file regardless.
    const bool wasExpanded = vt2->isExpanded(file);
    m_model->rebuildEngineRows(task);
    const vscan::ScanTaskData d = task->data();
    if (!d.scansNegative.isEmpty())
        vt2->setExpanded(file, wasExpanded);
    if (!d.scansPositive.isEmpty())
        vt2->expand(file);
    updateButtons();
}

void ScanWindow::onTasksChanged()
{
    // Without a list an empty task list is passed, which removes every row.
    m_model->showTasks(m_list ? m_list->tasks() : QList<ScanTaskPtr>());
    updateButtons();
}

void ScanWindow::repaintRows()
{
    m_model->refreshAll();
    updateButtons();
}

ScanTaskPtr ScanWindow::selectedTask() const
{
    // Single selection by rows, so at most the first selected row matters; an engine row maps to
    // its file's task.
    const QModelIndexList rows = vt2->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->taskAt(rows.first());
}

void ScanWindow::updateButtons()
{
    const ScanTaskPtr task = selectedTask();
    // Without a row Rescan and Stop stay pressable: Rescan says that no file is selected.
    const scanwindow::ButtonStates states =
        task ? scanwindow::buttonsFor(task->data()) : scanwindow::ButtonStates{true, false, true};
    btnRescan->setEnabled(states.rescan);
    btnInfoFromSite->setEnabled(states.showOnSite);
    btnCancel->setEnabled(states.stop);
}

void ScanWindow::rowClicked(const QModelIndex &index)
{
    const ScanTaskPtr task = m_model->taskAt(index);
    if (!task)
        return;
    // The full path goes to the status bar flattened to one line.
    stsbrPath->setText(scanwindow::singleLineText(task->fileName()));
    vt2->selectionModel()->select(index,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    repaintRows();
}

void ScanWindow::rescanClicked()
{
    const ScanTaskPtr task = selectedTask();
    if (!task || !m_list) {
        sayInCenter(scanwindow::noFileSelected(), 1000);
        return;
    }
    // The old engine rows are removed after the rescan is requested, so stale results do not
    // remain under the file.
    m_list->rescan(task);
    m_model->removeEngineRows(task);
    repaintRows();
}

void ScanWindow::showOnSiteClicked()
{
    const ScanTaskPtr task = selectedTask();
    if (!task)
        return;
    const QString address = scanwindow::resultAddress(task->data());
    if (!address.isEmpty())
        platform::shellLauncher().openWebAddress(QUrl(address, QUrl::StrictMode));
}

void ScanWindow::stopTask(const ScanTaskPtr &task)
{
    if (!task || !m_list)
        return;
    // The state is read before stop, as the stop call is what ends the upload this check looks
    // for.
    const ScanState before = task->state();
    m_list->stop(task);
    // The upload of this file is over: its progress panel goes at once.
    if (before == ScanState::WebRequest || before == ScanState::WebAnswer)
        onIdle();
    repaintRows();
}

void ScanWindow::stopClicked()
{
    stopTask(selectedTask());
}

void ScanWindow::clearClicked()
{
    bool yes = false;
    // A Questions object, when set, answers instead of a local message box.
    if (m_questions) {
        yes = m_questions->askYesNo(scanwindow::clearCaption(), scanwindow::clearQuestion());
    } else {
        QMessageBox box(QMessageBox::Information, scanwindow::clearCaption(),
                        scanwindow::clearQuestion(), QMessageBox::Yes | QMessageBox::No, this);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        yes = box.exec() == QMessageBox::Yes;
    }
    if (!yes)
        return;
    // The selected task is stopped before the list and the model are emptied, then the path and
    // buttons reset.
    stopTask(selectedTask());
    if (m_list)
        m_list->clear();
    m_model->clear();
    stsbrPath->clear();
    updateButtons();
}

void ScanWindow::linkClicked()
{
    const QString address = reportSiteAddress();
    if (!address.isEmpty())
        platform::shellLauncher().openWebAddress(QUrl(address, QUrl::StrictMode));
}

void ScanWindow::advanceRadar()
{
    // Cycles through 1..kRadarFrames: frame kRadarFrames gives kRadarFrames % kRadarFrames + 1 =
    // 1, and any lower frame f gives f + 1.
    m_radarFrame = m_radarFrame % scanwindow::kRadarFrames + 1;
    imgRadar->setPixmap(scanwindow::radarFrame(m_radarFrame));
}

} // namespace bc
