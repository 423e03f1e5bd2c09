// Extracting a whole archive through the extract dialog against `7zz x`.
//   bench_extract [work folder] [entry counts...]    (defaults: /tmp/bc-bench 10000 100000)
// Prints one row per size: seconds for `7zz x` into a new folder, seconds for the dialog's
// extraction into a new folder and into a folder that already holds every file (the
// merge then meets a conflict per file, "overwrite"), and the ratios to 7zz.
#include "bench_archives.h"
#include "gui/app/app_forms.h"
#include "gui/app/main_window.h"
#include "gui/extract/extract_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

namespace {

double sevenZipExtractSeconds(const QString &archive, const QString &into)
{
    QDir(into).removeRecursively();
    QElapsedTimer timer;
    timer.start();
    QProcess x;
    x.setStandardOutputFile(QProcess::nullDevice());
    x.start(QStringLiteral("7zz"), {"x", "-bd", "-y", "-o" + into, archive});
    x.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs the dialog as the user would: destination typed, "overwrite", OK.
double dialogExtractSeconds(const QString &archive, const QString &into)
{
    bc::TfrmExtract *dialog = bc::forms().frmExtract;
    dialog->fArchName = archive;
    dialog->fDir = QFileInfo(archive).absolutePath();
    dialog->fFilesForArch.clear();
    dialog->SelList.clear();
    dialog->fPwd.clear();
    QElapsedTimer timer;
    QTimer::singleShot(0, dialog, [&] {
        dialog->edArchName->setText(into);
        dialog->cbOverwrite->setCurrentIndex(1);
        timer.start();
        dialog->btnOKClick();
    });
    dialog->exec();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchArgs args = bench::parseBenchArgs(QApplication::arguments().mid(1));
    const QString &work = args.work;

    QTextStream out(stdout);
    out << "| entries | 7zz x (s) | new folder (s) | ratio | existing folder (s) | ratio |\n"
        << "|---|---|---|---|---|---|\n";
    bc::createForms();
    for (int entries : args.sizes) {
        const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
        if (!bench::makeArchive(work, entries, archive)) {
            out << "could not make " << archive << "\n";
            return 1;
        }
        const QString into = work + QStringLiteral("/out%1").arg(entries);
        const double reference = sevenZipExtractSeconds(archive, into);
        QDir(into).removeRecursively();
        const double fresh = dialogExtractSeconds(archive, into);
        const double merged = dialogExtractSeconds(archive, into);
        QDir(into).removeRecursively();
        out << "| " << entries << " | " << QString::number(reference, 'f', 2) << " | "
            << QString::number(fresh, 'f', 2) << " | " << QString::number(fresh / reference, 'f', 2)
            << " | " << QString::number(merged, 'f', 2) << " | "
            << QString::number(merged / reference, 'f', 2) << " |\n";
        out.flush();
    }
    bc::destroyForms();
    return 0;
}
