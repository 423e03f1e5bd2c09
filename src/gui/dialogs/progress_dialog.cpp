/*
 * Runs an archive job behind a frameless, fixed-size window that shows the archive, its
 * uncompressed size, the current file and a progress bar. runJob() calls prepare(), connects the
 * job's signals to the labels and bar, starts the job and blocks in showProgress() until finish()
 * closes the window. It then waits for the job to stop before returning kFinished, kRetry or
 * kAborted. Cancel, Escape and the close button go through cancelOperation(), which asks first,
 * calls the cancel hook, removes work files for cases that leave them and finishes as aborted.
 * m_ended makes the first finish() after prepare() the one that counts.
 */
#include "gui/dialogs/progress_dialog.h"

#include "core/engine/jobs/archive_job.h"

#include "gui/dialogs/elided_label.h"

#include "core/dialogs/progress_cases.h"
#include "core/dialogs/work_file_cleanup.h"
#include "gui/dialogs/dialog_questions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <limits>

namespace bc {

namespace {

constexpr int kClientWidth = 368;
constexpr int kClientHeight = 128;
constexpr int kBorderWidth = 2;
constexpr int kRowHeight = 16;
constexpr int kCaptionLeft = 8;
constexpr int kCaptionWidth = 150;
constexpr int kValueLeft = 160;
constexpr int kValueWidth = kClientWidth - kValueLeft - 8;
// Lets a killed archiver finish dying before its work files are removed.
constexpr unsigned long kSettleMs = 100;

} // namespace

ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    buildLayout();
    retranslateUi();
    applyCaseLayout();
}

void ProgressDialog::buildLayout()
{
    // The client area plus a border on each side: 368 + 4 by 128 + 4 gives 372 x 132.
    setFixedSize(kClientWidth + 2 * kBorderWidth, kClientHeight + 2 * kBorderWidth);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frmProgressBorder"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(kBorderWidth);
    // The frame covers the whole window and draws the border around the client.
    frame->setGeometry(rect());
    auto *client = new QWidget(frame);
    client->setObjectName(QStringLiteral("frmProgressClient"));
    client->setGeometry(kBorderWidth, kBorderWidth, kClientWidth, kClientHeight);

    const auto label = [client](QLabel *&slot, const char *name) {
        slot = new QLabel(client);
        slot->setObjectName(QLatin1String(name));
    };
    label(lblArchCaption, "lblArchCaption");
    lblArchName = new ElidedLabel(client);
    lblArchName->setObjectName(QStringLiteral("lblArchName"));
    label(lblFilesSizeCaption, "lblFilesSizeCaption");
    label(lblFilesSize, "lblFilesSize");
    label(lblFileNameCaption, "lblFileNameCaption");
    label(lblFileName, "lblFileName");

    PrBar = new QProgressBar(client);
    PrBar->setObjectName(QStringLiteral("PrBar"));
    // 0..100 until the job reports its own total.
    PrBar->setRange(0, 100);
    PrBar->setValue(0);
    PrBar->setTextVisible(false);
    // Spans the client less both margins: 368 - 16 = 352 pixels.
    PrBar->setGeometry(kCaptionLeft, 78, kClientWidth - 2 * kCaptionLeft, kRowHeight);

    btnCancel = new QPushButton(client);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Centred: (368 - 80) / 2 = 144.
    btnCancel->setGeometry((kClientWidth - 80) / 2, 98, 80, 24);
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelOperation(); });
}

void ProgressDialog::retranslateUi()
{
    lblArchCaption->setText(tr("Archive:"));
    lblFilesSizeCaption->setText(tr("Uncompressed size:"));
    const char *fileCaption = fileCaptionText(progressCaseInfo(displayCase).fileCaption);
    // Some cases have no file caption; the label is then left empty.
    lblFileNameCaption->setText(fileCaption ? tr(fileCaption) : QString());
    btnCancel->setText(tr("Cancel"));

    const auto withoutColon = [](QString text) {
        while (text.endsWith(u':'))
            text.chop(1);
        return text;
    };
    lblArchCaption->setAccessibleName(lblArchCaption->text());
    lblArchName->setAccessibleName(withoutColon(lblArchCaption->text()));
    lblFilesSizeCaption->setAccessibleName(lblFilesSizeCaption->text());
    lblFilesSize->setAccessibleName(withoutColon(lblFilesSizeCaption->text()));
    // The caption text varies by case or is empty, so caption and value share a fixed accessible
    // name.
    lblFileNameCaption->setAccessibleName(tr("Current file"));
    lblFileName->setAccessibleName(tr("Current file"));
    PrBar->setAccessibleName(tr("Progress"));
    btnCancel->setAccessibleName(btnCancel->text());
    setAccessibleName(tr("Progress"));
}

void ProgressDialog::applyCaseLayout()
{
    const ProgressCaseInfo info = progressCaseInfo(displayCase);
    const char *fileCaption = fileCaptionText(info.fileCaption);
    lblFileNameCaption->setText(fileCaption ? tr(fileCaption) : QString());

    // Compact cases move the archive row to a different top.
    const int archiveTop = info.compact ? kCompactArchiveRowTop : kArchiveRowTop;
    const int sizeTop = fileCaption ? kSizeRowTop : kSizeRowTopWithoutCaption;
    lblArchCaption->setGeometry(kCaptionLeft, archiveTop, kCaptionWidth, kRowHeight);
    lblArchName->setGeometry(kValueLeft, archiveTop, kValueWidth, kRowHeight);
    lblFilesSizeCaption->setGeometry(kCaptionLeft, sizeTop, kCaptionWidth, kRowHeight);
    lblFilesSize->setGeometry(kValueLeft, sizeTop, kValueWidth, kRowHeight);
    lblFileNameCaption->setGeometry(kCaptionLeft, kFileRowTop, kCaptionWidth, kRowHeight);
    lblFileName->setGeometry(kValueLeft, kFileRowTop, kValueWidth, kRowHeight);

    // The size row would cover the archive row that moved onto it.
    lblFilesSizeCaption->setVisible(!info.compact);
    lblFilesSize->setVisible(!info.compact);
    // Only the caption is hidden; lblFileName stays visible in compact cases.
    lblFileNameCaption->setVisible(!info.compact);
}

void ProgressDialog::prepare(int operationCase, const QString &archiveLabel, CancelHook cancelHook)
{
    displayCase = operationCase;
    // Stays kFinished unless finish() records another result.
    MyResult = kFinished;
    m_ended = false;
    m_cancelHook = std::move(cancelHook);
    lblArchName->setText(archiveLabel);
    lblFilesSize->clear();
    lblFileName->clear();
    // runJob() may have changed the maximum for the previous job.
    PrBar->setRange(0, 100);
    PrBar->setValue(0);
    applyCaseLayout();
}

int ProgressDialog::showProgress()
{
    // A job that ended before this call returns at once: finish() does not call done() while the
    // window is hidden.
    if (m_ended)
        return MyResult;
    // When hidden, exec() shows it modally; when already shown through showModeless(), a local
    // loop runs until done() emits finished.
    if (!isVisible()) {
        exec();
    } else {
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return MyResult;
}

int ProgressDialog::runJob(engine::ArchiveJob &job, int operationCase, const QString &archiveLabel)
{
    using engine::ArchiveJob;
    using engine::JobOutcome;
    // The hook kills this job when the user confirms a cancel.
    prepare(operationCase, archiveLabel, [&job] { job.kill(); });
    const QList<QMetaObject::Connection> connections{
        connect(&job, &ArchiveJob::progressChanged, this,
                [this](qint64 done, qint64 total) {
                    // Values are clamped into int range: a total of 3,000,000,000 becomes
                    // 2,147,483,647, and a negative value becomes 0.
                    const qint64 limit = std::numeric_limits<int>::max();
                    PrBar->setMaximum(int(std::clamp<qint64>(total, 0, limit)));
                    PrBar->setValue(int(std::clamp<qint64>(done, 0, limit)));
                }),
        connect(&job, &ArchiveJob::fileChanged, lblFileName, &QLabel::setText),
        connect(&job, &ArchiveJob::sizeChanged, lblFilesSize, &QLabel::setText),
        connect(&job, &ArchiveJob::finished, this,
                [this](JobOutcome outcome) {
                    // Succeeded maps to kFinished, Failed to kRetry, and any other outcome to
                    // kAborted.
                    finish(outcome == JobOutcome::Succeeded ? kFinished
                           : outcome == JobOutcome::Failed  ? kRetry
                                                            : kAborted);
                }),
    };
    // Started only after the connections exist, so no early signal is lost.
    job.start();
    int result = showProgress();
    // A cancel closes the dialog at once; what the job's workers still write must be
    // done before the caller touches the archive or the destination.
    if (job.isRunning()) {
        QEventLoop loop;
        connect(&job, &ArchiveJob::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Disconnected so the dialog, reused for the next job, no longer reacts to this one.
    for (const auto &connection : connections)
        disconnect(connection);
    hide();
    // A job that ended cancelled is reported as aborted even if the window closed with another
    // result.
    if (result != kAborted && job.outcome() == JobOutcome::Cancelled)
        result = kAborted;
    return result;
}

void ProgressDialog::showModeless()
{
    if (!isVisible())
        show();
}

bool ProgressDialog::cancelOperation()
{
    const QString caption = tr("Archive") + u' ' + QFileInfo(lblArchName->text()).fileName();
    // Without setQuestions(), a local DialogQuestions over this window asks, with no password
    // dialog.
    DialogQuestions boxes(this, nullptr);
    engine::Questions &questions = m_questions ? *m_questions : boxes;
    if (!questions.askYesNo(caption, tr("Do you want to stop current operation?")))
        return false;
    // The operation may have ended while the question was open; there is nothing left
    // to stop then, and its outcome stands.
    if (m_ended)
        return false;
    try {
        if (m_cancelHook)
            m_cancelHook();
    } catch (...) {
        // Stopping is best effort: the operation is closed as aborted all the same.
    }
    QThread::msleep(kSettleMs);
    // Only cases flagged leavesWorkFiles clean up; the folder is derived from the archive label's
    // text.
    if (progressCaseInfo(displayCase).leavesWorkFiles)
        removeArchiverWorkFiles(workFileFolder(lblArchName->text()));
    finish(kAborted);
    // True when the operation was stopped; false when the user said No or it had already ended.
    return true;
}

void ProgressDialog::setQuestions(engine::Questions *questions)
{
    m_questions = questions;
}

void ProgressDialog::finish(int result)
{
    // The first close after prepare() decides; a late signal of a stopped job does not
    // turn an aborted run into a finished one.
    if (m_ended)
        return;
    m_ended = true;
    MyResult = result;
    // While hidden there is nothing to close; showProgress() returns MyResult directly.
    if (isVisible())
        done(result);
}

void ProgressDialog::reject()
{
    // Escape and the close button ask the same question; after a No the dialog stays open, since
    // QDialog::reject() is never called.
    cancelOperation();
}

void ProgressDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void ProgressDialog::showEvent(QShowEvent *event)
{
    // The layout is redone because displayCase may have changed since the last layout.
    applyCaseLayout();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace bc
