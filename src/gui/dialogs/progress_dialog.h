#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace bc {

class ElidedLabel;
namespace engine {
class ArchiveJob;
class Questions;
} // namespace engine

// What the progress dialog calls when the user agrees to stop the running operation.
using CancelHook = std::function<void()>;

// Shows a running archive operation, follows its job's signals and cancels the job. One
// instance serves every operation:
//   const int outcome = frmProgress->runJob(job, ProgressCase::LibraryTest, archiveName);
//   // 1 finished, 2 retry/failed, 3 aborted
class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFinished = 1;
    static constexpr int kRetry = 2;
    static constexpr int kAborted = 3;

    explicit ProgressDialog(QWidget *parent = nullptr);

    // Which operation runs (see ProgressCase) and its outcome so far.
    int displayCase = 0;
    int MyResult = kFinished;

    // Sets the case, the archive label, an empty bar of 0..100 and the outcome 1, and
    // installs what a confirmed cancel calls (replacing the previous operation's hook).
    void prepare(int operationCase, const QString &archiveLabel, CancelHook cancelHook = {});

    // Shows the dialog modally (or waits for it when it is already shown) until the
    // operation closes it; returns MyResult. Returns at once when the operation ended
    // before the dialog was shown.
    int showProgress();
    // Runs the job under this dialog: the bar and the labels follow its signals, a
    // confirmed cancel kills it. Returns once the job has finished (its workers no longer
    // write): kFinished when it succeeded, kRetry when it failed, kAborted when cancelled.
    int runJob(engine::ArchiveJob &job, int operationCase, const QString &archiveLabel);

    // Shows the dialog without modality (the console test).
    void showModeless();

    // Asks whether to stop; on Yes stops the operation through the hook, removes the
    // archiver's work files a cancelled console add leaves, and closes with the outcome 3.
    // True when the operation was stopped.
    bool cancelOperation();

    // Where cancelOperation asks; nullptr: a message box.
    void setQuestions(engine::Questions *questions);

    QLabel *lblArchCaption = nullptr;
    ElidedLabel *lblArchName = nullptr;
    QLabel *lblFilesSizeCaption = nullptr;
    QLabel *lblFilesSize = nullptr;
    QLabel *lblFileNameCaption = nullptr;
    QLabel *lblFileName = nullptr;
    QProgressBar *PrBar = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    // Escape and closing the window ask like the cancel button.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void retranslateUi();
    void applyCaseLayout();
    void finish(int result);

    CancelHook m_cancelHook;
    engine::Questions *m_questions = nullptr;
    bool m_ended = false; // the operation has closed the dialog since prepare()
};

} // namespace bc
