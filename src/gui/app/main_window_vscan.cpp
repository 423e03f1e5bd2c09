// The Virus scan command: the selected entries of the open archive are extracted into a
// folder of their own, which the scan window then checks file by file.
#include "gui/app/main_window.h"

#include "core/browse/selection.h"
#include "core/engine/engine_table.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/engine/questions.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "gui/extract/extract_dialog.h"
#include "gui/vscan/scan_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>

namespace bc {

namespace {

// A new, private folder "Tmp$<n>" in the view folder; empty when none could be made. A
// folder left from an earlier run is never reused: its files would be sent with the
// ones the user chose now.
QString makeScanFolder(const QString &viewFolderPath)
{
    QDir parent(viewFolderPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral("Tmp$") + QString::number(QRandomGenerator::global()->bounded(100000));
        if (parent.exists(name))
            continue;
        if (parent.mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return parent.filePath(name);
    }
    return {};
}

} // namespace

void MainWindow::startVirusScan()
{
    if (m_fileSystemView) {
        showNotice(strings().strlFileInArc, 1500);
        return;
    }
    ed->setText(ed->text().trimmed());
    ScanWindow *scanWindow = ScanWindow::of(this);
    scanWindow->setQuestions(m_context.questions);
    scanWindow->showInFront();

    OwningList<ViewRow> selection = selectedEntries(SelectionFilter::FilesAndFolders, true);
    if (selection.empty()) {
        showNotice(strings().strlNeedXXX, 1500);
        return;
    }
    std::optional<ExtractSource> source = openArchiveSource(std::move(selection));
    if (!source)
        return;
    const QString tmp = viewFolder(m_context.workingFolder);
    const QString folder =
        ensureViewFolder(m_context.workingFolder) ? makeScanFolder(tmp) : QString();
    if (folder.isEmpty()) {
        m_context.questions->showError(tr("Cannot create a folder in %1.").arg(tmp));
        return;
    }
    // A failed or cancelled extraction removes the folder itself.
    if (!m_extract->extractInto(std::move(*source), folder, ExtractPurpose::Scanning))
        return;
    scanWindow->addNewTask(folder);
    scanWindow->showInFront();
}

} // namespace bc
