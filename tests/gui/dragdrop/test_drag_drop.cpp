// Drag and drop and the clipboard of the main window, with real archives, real files and
// the offscreen platform's clipboard. A test's own function stands in for the drop target
// of a drag (QDrag::exec needs a display's drag loop); drops reach the window and the
// folder tree as the events Qt hands the accepting widget.
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "common/window_under_test.h"
#include "core/browse/folder_tree.h"
#include "core/settings/working_paths.h"
#include "core/util/file_list_mime.h"
#include "gui/add/add_dialog.h"
#include "gui/app/main_window.h"
#include "gui/browse/folder_tree_model.h"
#include "gui/dragdrop/deferred_file_mime_data.h"
#include "gui/dragdrop/drag_drop_handler.h"

#include <QAction>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QtEndian>
#include <QtTest>

using namespace bc;

namespace {

// A cabinet of one stored folder: enough for the library to list and open it.
QByteArray storedCabinet(const QList<QPair<QByteArray, QByteArray>> &files)
{
    // Appends v as two bytes, low byte first, so 0x1234 becomes 0x34 then 0x12.
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    // Writes the low 16 bits before the high 16 bits, which makes the whole 32-bit value
    // little-endian.
    auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    // entries collects one record per file and data collects the file bytes back to back, both in
    // the order of files.
    QByteArray entries, data;
    for (const auto &[name, bytes] : files) {
        u32(entries, quint32(bytes.size()));
        // The offset is data's size before this file is appended, so the first file sits at 0 and
        // the second at the first file's size.
        u32(entries, quint32(data.size()));
        u16(entries, 0);                        // folder
        // Packs years since 1980 above bit 9, the month above bit 5 and the day below: (40 << 9) |
        // (1 << 5) | 1 = 20480 + 32 + 1 = 20513.
        u16(entries, (40 << 9) | (1 << 5) | 1); // 2020-01-01
        u16(entries, 0);                        // 00:00
        u16(entries, 0x20);                     // archive attribute
        // Each name ends in a NUL byte because records have no length field for it.
        entries += name + '\0';
        data += bytes;
    }
    // The file records start after the 36 bytes of header written below and the single 8-byte
    // folder record.
    const quint32 filesAt = 36 + 8;
    // The one data block follows the file records directly. For one file "a.txt" there are 16
    // bytes of fields and 6 of name, so dataAt = 44 + 22 = 66.
    const quint32 dataAt = filesAt + quint32(entries.size());
    QByteArray cab("MSCF");
    u32(cab, 0);
    // The total size is the header and records, plus the block's 8-byte header, plus the data: 66
    // + 8 + 5 = 79 for "alpha".
    u32(cab, dataAt + 8 + quint32(data.size()));
    u32(cab, 0);
    u32(cab, filesAt);
    u32(cab, 0);
    cab.append(char(3)).append(char(1));
    // One folder, matching the single folder record written below, then the number of files.
    u16(cab, 1);
    u16(cab, quint16(files.size()));
    u16(cab, 0);
    u16(cab, 0);
    u16(cab, 0);
    u32(cab, dataAt); // the folder's first data block
    // The folder has one data block, which holds every file's bytes.
    u16(cab, 1);
    u16(cab, 0); // stored
    cab += entries;
    u32(cab, 0); // no checksum
    // The compressed and uncompressed sizes are equal because the block is stored. Both are 16
    // bits, so all files together must stay below 65536 bytes.
    u16(cab, quint16(data.size()));
    u16(cab, quint16(data.size()));
    cab += data;
    return cab;
}

// Sends what Qt sends a widget under a drag that ends in a drop; the drop's result.
struct DropResult
{
    // Whether the widget accepted the move event. This stays false when the enter event was
    // refused.
    bool moveAccepted = false;
    // Whether the widget accepted the final drop event.
    bool dropAccepted = false;
};
// Sends enter, move and drop in that order at the same point, offering both copy and move.
DropResult dropOn(QWidget *target, QPoint pos, const QMimeData *mime)
{
    DropResult result;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no move or drop, as under a real drag, so both
    // results stay false.
    if (!enter.isAccepted())
        return result;
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    result.moveAccepted = move.isAccepted();
    // The drop carries no pressed button because the button was released to end the drag.
    QDropEvent drop(QPointF(pos), actions, mime, Qt::NoButton, {});
    QCoreApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    return result;
}

// A file manager's side of a drop: takes the list and moves the files into `folder`.
QStringList receiveInto(const QMimeData *mime, const QString &folder)
{
    // Only names whose rename succeeded are returned, so a file that could not be moved shows up
    // as missing from the result.
    QStringList moved;
    // Reading urls() is where a deferred list is asked for its files, so this is the point at
    // which extraction happens.
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        // Each file keeps its own name in folder. That is why a dragged inner folder's entries
        // arrive without the folder itself.
        const QString target = folder + u'/' + QFileInfo(path).fileName();
        if (QFile::rename(path, target))
            moved << QFileInfo(path).fileName();
    }
    return moved;
}

} // namespace

// init builds a fresh window, work tree and archives for each test, and cleanup destroys them, so
// no state carries from one test to the next.
class TestDragDrop : public QObject
{
    Q_OBJECT
private:
    // Owns the window and its temporary files. Resetting it in cleanup removes them.
    std::unique_ptr<test::WindowUnderTest> m_ui;
    test::RecordingPrompts *m_prompts = nullptr;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QTreeView *vt = nullptr;
    DragDropHandler *handler = nullptr;
    // The work folder holding src, plain.txt and the three test archives. m_out is the empty
    // destination inside it.
    QString m_dir;
    QString m_out;

    // name must be shown in the grid. The folder view's row number is mapped to the grid model's
    // column 0 to get a point inside that row.
    QPoint rowCenter(const QString &name) const
    {
        const int row = w->folderView().rowOfName(name);
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }

    // With no inner, succeeds once the archive opens. Otherwise it steps into inner and judges
    // success by a.txt appearing, which only the archives' docs folder holds.
    bool openArchive(const QString &name, const QString &inner = {})
    {
        if (!test::openArchiveByName(*w, *grid, m_dir, name))
            return false;
        if (inner.isEmpty())
            return true;
        if (!test::selectRowsByName(*w, *grid, {inner}))
            return false;
        w->openCurrentRow();
        return w->folderView().rowOfName(QStringLiteral("a.txt")) >= 0;
    }

    // Presses on the first selected row and moves by `delta` with the button held.
    void dragBy(const QStringList &rows, QPoint delta)
    {
        // One press, one move and one release: the single move decides whether the handler starts
        // a drag, and the release comes only after runDrag has returned.
        QVERIFY(test::selectRowsByName(*w, *grid, rows));
        const QPoint at = rowCenter(rows.first());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(grid->viewport(), at + delta);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at + delta);
    }

    QStringList dragFolders() const
    {
        // Drag folders are the Tmp$* folders in the working folder. Tests read this list as empty
        // to prove a drag cleaned up after itself.
        return QDir(w->workingFolder()).entryList({QStringLiteral("Tmp$*")}, QDir::Dirs);
    }

    // Expands the tree down to `path` as a user's clicks would: through the nodes on its
    // way and the nodes that are no folder ("Computer").
    QModelIndex treeIndexOf(const QString &path, const QModelIndex &parent = {})
    {
        // Walks the tree depth first, expanding only the nodes on the way to path, and returns an
        // invalid index if path is not found.
        auto *model = qobject_cast<FolderTreeModel *>(vt->model());
        for (int r = 0; model && r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            const QString p = model->nodeAt(index)->data.Path;
            if (p == path) {
                // Scrolled into view so that visualRect gives a point inside the viewport.
                vt->scrollTo(index);
                return index;
            }
            // A slash is added only when missing, so the root "/" yields the prefix "/" rather
            // than "//".
            const QString prefix = p.endsWith(u'/') ? p : p + u'/';
            // Absolute nodes are entered only when path lies below them, so "/proc" is skipped
            // while looking for the work folder. Nodes without a path, such as "Computer", are
            // entered whenever they have children.
            if (p.startsWith(u'/') ? path.startsWith(prefix) : model->hasChildren(index)) {
                vt->expand(index);
                const QModelIndex found = treeIndexOf(path, index);
                if (found.isValid())
                    return found;
            }
        }
        return {};
    }

    // Waits for the add dialog, hands it to `drive` and returns whether it came.
    bool whenAddDialogShows(const std::function<void(AddDialog &)> &drive)
    {
        // The dialog is looked up once, before it shows, so it must already exist as a child of
        // the window.
        AddDialog *dialog = w->findChild<AddDialog *>();
        bool driven = false;
        QTimer driver;
        // Polling from a timer lets drive run from whatever event loop is active while the dialog
        // is up.
        connect(&driver, &QTimer::timeout, this, [&] {
            // driven makes drive run only once, even if the dialog stays visible across further
            // ticks.
            if (driven || !dialog->isVisible())
                return;
            driven = true;
            drive(*dialog);
        });
        driver.start(10);
        // Returns false if the dialog never showed, or if it was not closed within 20 seconds.
        return QTest::qWaitFor([&] { return driven && !dialog->isVisible(); }, 20000);
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        m_out = m_ui->filePath(QStringLiteral("work/out"));
        QVERIFY(test::writeTree(m_dir, {{"src/docs/a.txt", "alpha"},
                                        {"src/docs/img/p.txt", "picture"},
                                        {"src/top.txt", "top"},
                                        {"plain.txt", "plain"}}));
        QVERIFY(QDir().mkpath(m_out));
        // Archiving from inside src stores docs and top.txt at the archive root, without an src
        // prefix. This needs 7zz on the PATH.
        QVERIFY(test::runShell(m_dir + QStringLiteral("/src"),
                               QStringLiteral("7zz a -bd ../t.7z docs top.txt >/dev/null && "
                                              "7zz a -bd -tzip ../t.zip docs top.txt >/dev/null")));
        // The cabinet is built byte by byte with storedCabinet, unlike the two archives above,
        // which 7zz makes.
        QFile cab(m_dir + QStringLiteral("/t.cab"));
        QVERIFY(cab.open(QIODevice::WriteOnly));
        cab.write(storedCabinet({{"a.txt", "alpha"}}));
        cab.close();

        // The window starts hidden and is then sized with the tree visible before showing, so
        // every test works on the same layout.
        QVERIFY(m_ui->start(test::WindowUnderTest::Show::Hidden));
        w = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        grid = m_ui->grid;
        vt = w->findChild<QTreeView *>(QStringLiteral("vt"));
        handler = w->findChild<DragDropHandler *>();
        QVERIFY(handler);
        w->resize(900, 600);
        w->setFolderTreeVisible(true);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Every test begins in the file system view of m_dir.
        w->navigateTo(m_dir);
    }

    void cleanup() { m_ui.reset(); }

    // Five pixels along either axis start a drag and four do not, the same limit checked without a
    // window in test_drag_out_folder.
    void dragStartsPastTheThreshold_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("starts");
        QTest::newRow("4 right") << QPoint(4, 0) << false;
        QTest::newRow("4 down") << QPoint(0, 4) << false;
        QTest::newRow("5 right") << QPoint(5, 0) << true;
        QTest::newRow("5 up") << QPoint(0, -5) << true;
    }
    void dragStartsPastTheThreshold()
    {
        QFETCH(QPoint, delta);
        QFETCH(bool, starts);
        QVERIFY(openArchive(QStringLiteral("t.7z"), QStringLiteral("docs")));
        QStringList offered;
        // Replacing runDrag intercepts the QDrag instead of running a drag loop. It records
        // whether the data is deferred and which drag folders exist meanwhile.
        handler->runDrag = [&](QDrag &drag) {
            offered = qobject_cast<DeferredFileMimeData *>(drag.mimeData())
                          ? QStringList{QStringLiteral("deferred")}
                          : QStringList{};
            for (const QString &folder : dragFolders())
                offered << folder;
            return Qt::IgnoreAction; // released where nothing is taken
        };
        dragBy({QStringLiteral("a.txt")}, delta);
        // An empty offered list means runDrag was never called, so no drag started.
        QCOMPARE(!offered.isEmpty(), starts);
        if (starts)
            QCOMPARE(offered.size(), 2); // one drag folder while the drag runs
        // Whatever the outcome, the drag folder goes.
        QTRY_VERIFY(dragFolders().isEmpty());
    }

    void onlyOneArchiveStartsADragInTheFileSystemView_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("starts");
        QTest::newRow("one archive") << QStringList{"t.7z"} << true;
        QTest::newRow("a plain file") << QStringList{"plain.txt"} << false;
        QTest::newRow("two archives") << QStringList{"t.7z", "t.zip"} << false;
        QTest::newRow("a folder") << QStringList{"src"} << false;
    }
    void onlyOneArchiveStartsADragInTheFileSystemView()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, starts);
        bool started = false;
        // The delta of 8 is past the threshold, so only the selected rows decide whether a drag
        // starts.
        handler->runDrag = [&](QDrag &) {
            started = true;
            return Qt::IgnoreAction;
        };
        dragBy(rows, QPoint(0, 8));
        QCOMPARE(started, starts);
    }

    void archiveArrivesAsAFolderOfItsContents()
    {
        QStringList moved;
        bool extractedBeforeAsked = true;
        handler->runDrag = [&](QDrag &drag) {
            // Nothing is extracted until the target asks for the files.
            const QString placeholder =
                w->workingFolder() + u'/' + dragFolders().value(0) + QStringLiteral("/t");
            extractedBeforeAsked = !QDir(placeholder).isEmpty();
            // receiveInto asks for the URLs, which is what triggers extraction into the
            // placeholder, and then moves that folder into m_out.
            moved = receiveInto(drag.mimeData(), m_out);
            return Qt::MoveAction;
        };
        dragBy({QStringLiteral("t.7z")}, QPoint(6, 6));
        QVERIFY(!extractedBeforeAsked);
        // The archive arrives as one folder holding its whole contents.
        QCOMPARE(moved, QStringList{"t"});
        QCOMPARE(test::readTree(m_out), (test::Tree{{"t/docs/a.txt", "alpha"},
                                                    {"t/docs/img/p.txt", "picture"},
                                                    {"t/top.txt", "top"}}));
        QTRY_VERIFY(dragFolders().isEmpty());
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
    }

    void entriesOfAnInnerFolderArriveWithoutIt_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("7z") << "t.7z";
        QTest::newRow("zip") << "t.zip";
    }
    void entriesOfAnInnerFolderArriveWithoutIt()
    {
        QFETCH(QString, archive);
        // Inside docs, the dragged URLs point at placeholders below the drag folder's docs, so
        // moving them leaves docs behind.
        QVERIFY(openArchive(archive, QStringLiteral("docs")));
        QStringList moved;
        handler->runDrag = [&](QDrag &drag) {
            moved = receiveInto(drag.mimeData(), m_out);
            return Qt::MoveAction;
        };
        // A move of exactly 5 pixels already starts a drag.
        dragBy({QStringLiteral("a.txt"), QStringLiteral("img")}, QPoint(5, 0));
        QCOMPARE(moved, (QStringList{"a.txt", "img"}));
        QCOMPARE(test::readTree(m_out), (test::Tree{{"a.txt", "alpha"}, {"img/p.txt", "picture"}}));
        QTRY_VERIFY(dragFolders().isEmpty());
    }

    void cancelledDragExtractsNothing_data()
    {
        QTest::addColumn<bool>("rightButton");
        QTest::newRow("Escape") << false;
        QTest::newRow("right button") << true;
    }
    void cancelledDragExtractsNothing()
    {
        QFETCH(bool, rightButton);
        QVERIFY(openArchive(QStringLiteral("t.7z"), QStringLiteral("docs")));
        // given starts out non-empty, so an empty list afterwards proves that urls() was read and
        // gave nothing.
        QList<QUrl> given{QUrl(QStringLiteral("unset"))};
        test::Tree during;
        handler->runDrag = [&](QDrag &drag) {
            // Gives queued events a turn before the cancel is sent.
            QTest::qWait(20); // the drag's loop is running
            if (rightButton) {
                QTest::mousePress(grid->viewport(), Qt::RightButton, {}, QPoint(10, 10));
                QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, QPoint(10, 10));
            } else {
                QTest::keyClick(grid, Qt::Key_Escape);
            }
            // A target asking afterwards gets nothing, and nothing was taken out.
            given = drag.mimeData()->urls();
            // Read before returning, while the drag folder still exists. The tree shows only an
            // empty a.txt and an empty img folder, so nothing was extracted.
            during = test::readTree(w->workingFolder() + u'/' + dragFolders().value(0));
            return Qt::IgnoreAction;
        };
        dragBy({QStringLiteral("a.txt"), QStringLiteral("img")}, QPoint(5, 5));
        QVERIFY(given.isEmpty());
        QCOMPARE(during, (test::Tree{{"docs/a.txt", ""}, {"docs/img/", ""}}));
        QTRY_VERIFY(dragFolders().isEmpty());
    }

    void copyPutsExtractedFilesOnTheClipboard()
    {
        QVERIFY(openArchive(QStringLiteral("t.zip"), QStringLiteral("docs")));
        QVERIFY(test::selectRowsByName(*w, *grid, {"a.txt", "img"}));
        grid->setFocus();
        // Ctrl+C inside an archive extracts the selected entries and puts their paths on the
        // clipboard.
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        const QStringList paths = fileListFromMimeData(mime);
        QCOMPARE(paths.size(), 2);
        QVERIFY2(paths[0].endsWith(QStringLiteral("/docs/a.txt")), qPrintable(paths[0]));
        QVERIFY2(paths[1].endsWith(QStringLiteral("/docs/img")), qPrintable(paths[1]));
        QVERIFY(paths[0].startsWith(viewFolder(w->workingFolder()) + u'/'));
        // The GNOME list begins with "copy", so a paste copies the files rather than moving them.
        QVERIFY(mime->data(QString::fromLatin1(kGnomeCopiedFilesMime)).startsWith("copy\n"));
        QFile a(paths[0]);
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("alpha"));
        QCOMPARE(test::readTree(paths[1]), (test::Tree{{"p.txt", "picture"}}));

        // A second Copy, from the grid menu, leaves the files of the first where the
        // clipboard had them.
        QVERIFY(test::selectRowsByName(*w, *grid, {"a.txt"}));
        QAction *menuCopy = w->findChild<QAction *>(QStringLiteral("pmCopy"));
        QVERIFY(menuCopy);
        menuCopy->trigger();
        const QStringList second = fileListFromMimeData(QGuiApplication::clipboard()->mimeData());
        QCOMPARE(second.size(), 1);
        // The second copy goes to a new path, and the first copy's file still exists.
        QVERIFY(second[0] != paths[0]);
        QVERIFY(QFileInfo::exists(paths[0]));
    }

    void copyInTheFileSystemViewDoesNothing()
    {
        // Preset text shows whether Copy touched the clipboard at all.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        QVERIFY(test::selectRowsByName(*w, *grid, {"plain.txt"}));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    }

    void filesDroppedOnTheToolbarOpenTheFirst()
    {
        QToolBar *toolbar = w->findChild<QToolBar *>(QStringLiteral("stlbr"));
        QVERIFY(toolbar && toolbar->isVisible());
        std::unique_ptr<QMimeData> mime(
            fileListMimeData({m_dir + QStringLiteral("/t.7z"), m_dir + QStringLiteral("/t.zip")}));
        // The toolbar's centre is used as a point in the window, and the drop is sent to the
        // window itself.
        QVERIFY(dropOn(w, toolbar->geometry().center(), mime.get()).dropAccepted);
        // Waits until the archive's listing has finished.
        QVERIFY(
            QTest::qWaitFor([this] { return !w->isFileSystemView() && !w->isListing(); }, 20000));
        QCOMPARE(w->openArchivePath(), m_dir + QStringLiteral("/t.7z"));
        QVERIFY(w->folderView().rowOfName(QStringLiteral("docs")) >= 0);
        QVERIFY(w->folderView().rowOfName(QStringLiteral("top.txt")) >= 0);
        // a.txt lies inside docs, so seeing only the root entries shows that t.7z was opened and
        // t.zip was not.
        QVERIFY(w->folderView().rowOfName(QStringLiteral("a.txt")) < 0);
    }

    void filesDroppedOnTheGridAddIntoAnUpdatableArchive_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("zip") << "t.zip";
        QTest::newRow("7z") << "t.7z";
    }
    void filesDroppedOnTheGridAddIntoAnUpdatableArchive()
    {
        QFETCH(QString, archive);
        QVERIFY(openArchive(archive, QStringLiteral("docs")));
        std::unique_ptr<QMimeData> mime(fileListMimeData({m_dir + QStringLiteral("/plain.txt")}));
        QString name;
        bool locked = false;
        // The viewport's centre is mapped into the window's coordinates because the event is sent
        // to the window.
        QVERIFY(dropOn(w, grid->viewport()->mapTo(w, grid->viewport()->rect().center()), mime.get())
                    .dropAccepted);
        QVERIFY(whenAddDialogShows([&](AddDialog &dialog) {
            name = dialog.edArchName->text();
            // For an updatable archive, the dialog fixes both the archive name and the password.
            locked = !dialog.edArchName->isEnabled() && !dialog.edPassword->isEnabled();
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        }));
        QCOMPARE(name, m_dir + u'/' + archive);
        QVERIFY(locked);
        QByteArray listing;
        QVERIFY(test::runShell(m_dir, QStringLiteral("7zz l -slt ") + archive, &listing));
        // Dropped while inside docs, so the file is added below docs.
        QVERIFY2(listing.contains("Path = docs/plain.txt"), listing.constData());
        // The archive was read again and shows the new entry.
        QVERIFY(
            QTest::qWaitFor([this] { return !w->isListing() && !w->isFileSystemView(); }, 20000));
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
    }

    void filesDroppedOnACabinetMakeANewArchiveBesideIt()
    {
        // The cabinet is opened at its root. No inner folder is entered.
        QVERIFY(test::openArchiveByName(*w, *grid, m_dir, QStringLiteral("t.cab")));
        std::unique_ptr<QMimeData> mime(fileListMimeData({m_dir + QStringLiteral("/plain.txt")}));
        QVERIFY(dropOn(w, grid->viewport()->mapTo(w, grid->viewport()->rect().center()), mime.get())
                    .dropAccepted);
        QString name;
        bool editable = false;
        QVERIFY(whenAddDialogShows([&](AddDialog &dialog) {
            name = dialog.edArchName->text();
            // Here the name is editable because a new archive is proposed instead.
            editable = dialog.edArchName->isEnabled();
            dialog.reject();
        }));
        QVERIFY(editable);
        // The proposed name sits next to plain.txt in m_dir. Only its start is checked.
        QVERIFY2(name.startsWith(m_dir + QStringLiteral("/plain.")), qPrintable(name));
    }

    void dropsOnTheTreeFolders()
    {
        const QModelIndex proc = treeIndexOf(QStringLiteral("/proc"));
        QVERIFY(proc.isValid());
        std::unique_ptr<QMimeData> mime(fileListMimeData({m_dir + QStringLiteral("/plain.txt")}));
        // Drops on /proc are refused already at the move event, and no add dialog follows.
        const DropResult refused =
            dropOn(vt->viewport(), vt->visualRect(proc).center(), mime.get());
        QVERIFY(!refused.moveAccepted);
        QVERIFY(!refused.dropAccepted);
        QVERIFY(!w->findChild<AddDialog *>()->isVisible());

        const QModelIndex out = treeIndexOf(m_out);
        QVERIFY(out.isValid());
        bool proposedThere = false;
        QVERIFY(dropOn(vt->viewport(), vt->visualRect(out).center(), mime.get()).dropAccepted);
        QVERIFY(whenAddDialogShows([&](AddDialog &dialog) {
            // A drop on an accepted tree folder proposes a new archive inside that folder.
            proposedThere = dialog.edArchName->text().startsWith(m_out + QStringLiteral("/plain."));
            dialog.reject();
        }));
        QVERIFY(proposedThere);
        // The drop also makes the dropped-on folder current.
        QCOMPARE(w->currentFolderText(), m_out);
    }

    void ownDragDroppedOnTheTreeMovesTheEntriesThere()
    {
        QVERIFY(openArchive(QStringLiteral("t.7z"), QStringLiteral("docs")));
        // Expanded before the drag, as a user's tree already is.
        QVERIFY(treeIndexOf(m_out).isValid());
        DropResult result;
        handler->runDrag = [&](QDrag &drag) {
            const QModelIndex out = treeIndexOf(m_out);
            // Hands the drag's own deferred data to the tree, as if the user released over m_out.
            result = dropOn(vt->viewport(), vt->visualRect(out).center(), drag.mimeData());
            return Qt::MoveAction;
        };
        dragBy({QStringLiteral("a.txt"), QStringLiteral("img")}, QPoint(0, 5));
        QVERIFY(result.moveAccepted && result.dropAccepted);
        QCOMPARE(test::readTree(m_out), (test::Tree{{"a.txt", "alpha"}, {"img/p.txt", "picture"}}));
        // After the move the window shows m_out in the file system view.
        QVERIFY(w->isFileSystemView());
        QCOMPARE(w->currentFolderText(), m_out);
        QTRY_VERIFY(dragFolders().isEmpty());
    }
};

// QTEST_MAIN creates a full application because these tests need widgets and the clipboard.
QTEST_MAIN(TestDragDrop)
#include "test_drag_drop.moc"
