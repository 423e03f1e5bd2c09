/*
 * Carries out the start requests that finish the program without a main window. Help and version
 * text go to standard output. An error goes to standard error and also to a message box. A silent
 * end only returns its status. Extracting next to the archives, the installer and the association
 * manager return their own status. Extract-here builds its own progress dialog, password dialog
 * and questions object, and runs each job that commandline::ExtractHere hands it.
 */
#include "gui/app/start_without_window.h"

#include "core/commandline/extract_here.h"
#include "core/dialogs/progress_cases.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/engine/jobs/extract_job.h"
#include "core/settings/strings.h"
#include "gui/dialogs/dialog_questions.h"
#include "gui/dialogs/password_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/shell/shell_start.h"

#include <QMessageBox>
#include <cstdio>

namespace bc {

using commandline::StartAction;

namespace {

// Job runs other than extraction, such as listing, run directly with exec. Extractions run inside
// the progress dialog, with the console case for the console backend and the general library case
// otherwise. The exit status comes from ExtractHere::exitStatus applied to the result of run.
int extractHere(const QStringList &archives)
{
    ProgressDialog progress;
    PasswordDialog password;
    DialogQuestions questions(&progress, &password);
    commandline::ExtractHere extract(
        questions, [&](engine::ArchiveJob &job, const QString &archive) {
            auto *extraction = qobject_cast<engine::ExtractJob *>(&job);
            // Listing first is quick and asks at most the password; it needs no window.
            if (!extraction) {
                job.exec();
                return;
            }
            const int progressCase = extraction->backend() == engine::Backend::Console
                                         ? ProgressCase::ConsoleExtract
                                         : libraryProgressCase(ExtractPurpose::General, false);
            progress.runJob(job, progressCase, archive);
        });
    return commandline::ExtractHere::exitStatus(extract.run(archives));
}

} // namespace

std::optional<int> runWithoutWindow(const commandline::StartRequest &request)
{
    switch (request.action) {
    case StartAction::PrintHelp:
    case StartAction::PrintVersion:
        std::fputs(qPrintable(withNewline(request.message)), stdout);
        return request.exitStatus;
    case StartAction::EndWithError:
        std::fputs(qPrintable(withNewline(request.message)), stderr);
        QMessageBox::critical(nullptr, kProgramName, request.message);
        return request.exitStatus;
    case StartAction::EndSilently:
        return request.exitStatus;
    case StartAction::ExtractHere:
        return extractHere(request.files);
    case StartAction::Installer:
        return runInstaller(request.installer);
    case StartAction::Associations:
        return runAssociationManager(request.associationsFirstStart, request.associationChecks);
    // Any other action returns no value, which leaves it to the main window.
    default:
        return std::nullopt;
    }
}

} // namespace bc
