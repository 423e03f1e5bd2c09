/*
 * Runs one archive test. It builds a TestJob from the folder, the name, the password and the name
 * code page the context picks for the archive path, then hands the job to the shared progress
 * window. The console backend shows that window modeless before the run. Only a job whose outcome
 * is Succeeded opens the information window with the job's summary; any other outcome ends here
 * without it.
 */
#include "gui/integrity/test_dialog.h"

#include "core/dialogs/progress_cases.h"
#include "core/engine/jobs/test_job.h"
#include "core/util/path_utils.h"
#include "gui/app/operation_context.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"

#include <QScopedValueRollback>

namespace bc {

TestDialog::TestDialog(const OperationContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmTest"));
}

void TestDialog::testArchive(const QString &folder, const QString &name, const QString &password)
{
    if (m_testing)
        return;
    // Set back to false on every return below, including the early one after a failed test.
    const QScopedValueRollback testing(m_testing, true);
    const QString archive = joinPath(folderPathText(folder), name);
    engine::TestJob job({folder, name, password, {}, m_context.nameCodePage(archive)},
                        *m_context.questions);
    ProgressDialog *progress = m_context.progress;
    const bool console = job.backend() == engine::Backend::Console;
    // The console test has always left the main window usable while it runs.
    if (console)
        progress->showModeless();
    progress->runJob(job, console ? ProgressCase::ConsoleTest : ProgressCase::LibraryTest,
                     console ? name : job.archivePath());
    if (job.outcome() != engine::JobOutcome::Succeeded)
        return;
    PackInfoDialog *info = m_context.packInfo;
    info->displayCase = 1;
    info->summary = job.summary();
    info->exec();
}

} // namespace bc
