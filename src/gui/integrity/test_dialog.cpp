#include "gui/integrity/test_dialog.h"

#include "core/dialogs/progress_cases.h"
#include "core/engine/jobs/test_job.h"
#include "gui/app/app_forms.h"
#include "gui/app/dialog_questions.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"

#include <QScopedValueRollback>

namespace bc {

TestDialog::TestDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTest"));
}

void TestDialog::TestingArch(const QString &folder, const QString &name, const QString &password)
{
    if (m_testing)
        return;
    const QScopedValueRollback testing(m_testing, true);
    DialogQuestions questions(this, [](const QString &text) {
        if (MainWindow *main = forms().frmMainArch)
            main->SayErrorInCenter(text);
    });
    engine::TestJob job({folder, name, password, {}}, questions);
    ProgressDialog *progress = forms().frmProgress;
    const bool console = job.backend() == engine::Backend::Console;
    // The console test has always left the main window usable while it runs.
    if (console)
        progress->showModeless();
    progress->runJob(job, console ? ProgressCase::ConsoleTest : ProgressCase::LibraryTest,
                     console ? name : job.archivePath());
    if (job.outcome() != engine::JobOutcome::Succeeded)
        return;
    PackInfoDialog *info = forms().frmPackInfo;
    info->fCase = 1;
    info->PackInfo = job.summary();
    info->exec();
}

} // namespace bc
