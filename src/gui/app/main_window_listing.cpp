// Opening an archive: the engine choice, both listings and their messages.
#include "gui/app/main_window.h"

#include "core/app/console_list_sink.h"
#include "core/app/strings.h"
#include "core/app/working_paths.h"
#include "core/archive/console/command_lines.h"
#include "core/archive/console/exec_thread.h"
#include "core/archive/console/list_output.h"
#include "core/browse/listing/archive_kinds.h"
#include "core/browse/listing/library_list_thread.h"
#include "core/browse/listing/list_entry_message.h"
#include "core/util/archive_types.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "core/util/text_messages.h"
#include "gui/app/app_forms.h"
#include "gui/app/user_prompts.h"
#include "gui/browse/grid_model.h"
#include "gui/integrity/test_form.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace bc {

using namespace platform;

ConsoleListSink::ConsoleListSink(TfrmMainArch &window) : w(window) {}

void ConsoleListSink::promptDetected()
{
    sendMessage(&w, WM_NEED_PASSWORD, kConsoleListing, 0);
}

void ConsoleListSink::notArchiveDetected()
{
    sendMessage(&w, WM_LIST_NOT_ARCHIVE, 0, 0);
}

void ConsoleListSink::busyStart()
{
    w.RoundTimerVisible(true);
}

void ConsoleListSink::listEntry(const console::ListEntry &entry)
{
    w.storeListEntry(entry.isFolder, entry.path, entry.size, entry.date);
}

void TfrmMainArch::OpenSingleArchExecute()
{
    const QList<PFilesFlat> rows = selectedRows();
    if (rows.size() > 1) {
        SayInCenter(strings().strlNeedXXX, 1500);
        return;
    }
    if (rows.isEmpty()) {
        SayInCenter(strings().strlNoSelArchive, 1000);
        return;
    }
    if (!fMode || rows.first()->isFolder)
        return;
    openRowAsArchive(*rows.first());
}

void TfrmMainArch::openRowAsArchive(const TFilesFlat &row)
{
    const QString name = row.Name;
    fDirectory = FolderPathText(ed->text());
    OldFS = fMode;
    OldRoot = ed->text();
    fPassword.clear();
    fArchID = row.id;
    const QModelIndex top = grid->indexAt(QPoint(5, 5));
    fTopNodeID = top.isValid() ? view.row(top.row())->id : -1;
    OpenAnyArch(fDirectory, name, true);
}

// By value: the names often belong to a grid row, and starting a listing clears the rows.
void TfrmMainArch::OpenAnyArch(QString dir, QString archName, bool)
{
    const QString path = JoinPath(FolderPathText(dir), archName);
    // Comments of .arc archives are read once the comment commands exist.
    if (isListedByConsole(archName)) {
        fArc = true;
        ListArchiveConsole(path, std::nullopt);
    } else {
        fArc = false;
        ListArchiveLibrary(path, std::nullopt, std::nullopt);
    }
    setWindowTitle(kProgramName + QStringLiteral(" - ") + archName);
    ShowModeMenus(fMode);
}

bool TfrmMainArch::isListing() const
{
    return !List7zJediThread.isNull() || !execthread.isNull();
}

void TfrmMainArch::startListing(const QString &archive)
{
    fArcname = archive;
    memo->clear();
    this->archive.startListing(FileModifiedDate(archive));
    fMemoCommentFile = MakeUniqueTempName(QStringLiteral("1.txt"), viewFolder(fUserTmpDir));
    btnBackStep->setEnabled(false);
    fError = false;
    ++m_listingGeneration;
    // Entries of the old view point into the model just cleared.
    gridModel->reset([this] { view.clear(); });
}

void TfrmMainArch::ListArchiveLibrary(const QString &archive,
                                      const std::optional<QString> &editText,
                                      const std::optional<QString> &password)
{
    if (editText)
        ed->setText(*editText);
    startListing(archive);
    sBarText->setText(archive);
    auto *thread = new TListJediThread(archive, this, password, strings().strlFileNoArchive,
                                       m_listingGeneration);
    List7zJediThread = thread;
    thread->start();
}

void TfrmMainArch::ListArchiveConsole(const QString &archive,
                                      const std::optional<QString> &password)
{
    startListing(archive);
    ed->clear();
    if (!m_listSink)
        m_listSink = std::make_unique<ConsoleListSink>(*this);
    m_listParser = std::make_unique<console::ListOutputParser>(*m_listSink);
    const console::ConsoleCommand command =
        console::listCommandLine(console::programFolder(), archive, password.value_or(QString()));
    const WParam generation = m_listingGeneration;
    console::ListOutputParser *parser = m_listParser.get();
    execthread = new console::TExecThread(
        command, [parser](const QString &chunk) { parser->ParseListOutput(chunk); },
        // The end runs on the runner's thread: it only sends messages.
        [this, generation] {
            sendMessage(this, WM_BUSY_INDICATOR, 1, 1);
            sendMessage(this, WM_LIST_DONE, generation, 0);
        },
        true, console::TExecThread::kDefaultChildWaitMs, this);
}

void TfrmMainArch::storeListEntry(bool isFolder, const QString &path, qint64 size,
                                  const QDateTime &date)
{
    if (isFolder) {
        archive.FindOrAddFolder(ExcludeTrailingBackslashes(path.trimmed()), date);
        return;
    }
    const qint32 folder = archive.FindOrAddFolder(ArchiveModel::directoryPart(path).trimmed(), {});
    archive.AddArchiveFile(folder, ArchiveModel::lastComponent(path), date, size);
}

void TfrmMainArch::onListFile(WParam wParam, LParam lParam, bool isFolder)
{
    const ListEntryMessage entry = readListEntry(wParam, lParam);
    storeListEntry(isFolder, entry.path, entry.size, entry.date);
}

void TfrmMainArch::onListDone(WParam generation, LParam failed)
{
    // The end of a listing given up for a newer one (a password retry) changes nothing.
    if (generation != m_listingGeneration)
        return;
    if (failed == 1)
        fError = true;
    if (fError) {
        ed->setText(OldRoot);
        fMode = OldFS;
        FillView(OldRoot, OldFS, fArchID, fTopNodeID);
    } else {
        OldFS = fMode;
        OldRoot = ed->text();
        ed->clear();
        fMode = false;
        FillView(QString(), false, -1, -1);
    }
    ShowModeMenus(fMode);
    updateCaption();
    activateWindow();
}

void TfrmMainArch::onNeedPassword(WParam operation)
{
    if (operation == kLibraryListing) {
        if (List7zJediThread)
            List7zJediThread->kill();
    } else if (operation == kConsoleListing) {
        if (execthread)
            execthread->Kill();
    } else {
        return;
    }
    // The listing that asked is given up: its end, which may arrive while the dialog is
    // open, must not show a half-read archive.
    ++m_listingGeneration;
    const std::optional<QString> password = userPrompts().askPassword(this, fArcname);
    if (!password) {
        fError = true;
        onListDone(m_listingGeneration, 1);
        return;
    }
    fPassword = *password;
    if (operation == kLibraryListing)
        ListArchiveLibrary(fArcname, std::nullopt, fPassword);
    else
        ListArchiveConsole(fArcname, fPassword);
}

void TfrmMainArch::TestArchExecute()
{
    if (!fMode) {
        const QFileInfo archivePath(fArcname);
        forms().frmTest->TestingArch(archivePath.absolutePath(), archivePath.fileName(), fPassword);
        return;
    }
    const OwningList<TFilesFlat> files = GetSelectedFileList(TSelectCase::OnlyFiles, false);
    if (files.empty()) {
        SayInCenter(strings().strlNoSelArchive, 1000);
        return;
    }
    const QString name = files.front()->Name;
    if (!IsArchByExt(name)) {
        SayErrorInCenter(strings().strlFileNoArchive);
        return;
    }
    forms().frmTest->TestingArch(ed->text(), name, QString());
}

void TfrmMainArch::onListNotArchive()
{
    RoundTimerVisible(false);
    fError = true;
    if (execthread)
        execthread->Kill();
    userPrompts().showError(this, strings().strlFileNoArchive);
}

} // namespace bc
