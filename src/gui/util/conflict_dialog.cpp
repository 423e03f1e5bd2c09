/*
 * Asks about each copy or move conflict in a modal message box. The box describes the existing
 * target and the incoming source by path, size and modification time. The button pressed and the
 * "for all" box are turned into a ConflictAnswer. Fixed object names on the box and its controls
 * let each be found by name.
 */
#include "gui/util/conflict_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace bc {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ConflictDialog", text);
}

// A directory shows only its native path; a file adds a localized size and a short-format
// modification time on a second line.
QString describe(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QDir::toNativeSeparators(path);
    return tr("%1\n%2, %3")
        .arg(QDir::toNativeSeparators(path), QLocale().formattedDataSize(info.size()),
             QLocale().toString(info.lastModified(), QLocale::ShortFormat));
}

} // namespace

ConflictAnswer ConflictDialogResolver::askConflict(const QString &source,
                                                   const QString &existingTarget)
{
    // m_parent is a QPointer, so if the parent widget has been deleted since construction the box
    // opens without a parent.
    QMessageBox box(m_parent.data());
    box.setObjectName(QStringLiteral("conflictDialog"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("File conflict"));
    box.setText(
        tr("The destination already holds \"%1\".").arg(QFileInfo(existingTarget).fileName()));
    box.setInformativeText(
        tr("Existing:\n%1\n\nNew:\n%2").arg(describe(existingTarget), describe(source)));
    QPushButton *overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(tr("Skip"), QMessageBox::RejectRole);
    QPushButton *rename = box.addButton(tr("Rename"), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::DestructiveRole);
    overwrite->setObjectName(QStringLiteral("btnOverwrite"));
    skip->setObjectName(QStringLiteral("btnSkip"));
    rename->setObjectName(QStringLiteral("btnRename"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Skip as default means Enter never overwrites; Escape maps to Cancel.
    box.setDefaultButton(skip);
    box.setEscapeButton(cancel);
    // setCheckBox gives the box ownership of the check box, so it is still alive and readable
    // after exec until the box goes out of scope.
    auto *forAll = new QCheckBox(tr("Do this for all conflicts"));
    forAll->setObjectName(QStringLiteral("chkForAll"));
    box.setCheckBox(forAll);
    box.exec();

    ConflictAnswer answer;
    // The check box is read whatever button was pressed, so Cancel with the box checked still
    // reports forAll true.
    answer.forAll = forAll->isChecked();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked == overwrite)
        answer.choice = ConflictChoice::Overwrite;
    else if (clicked == rename)
        answer.choice = ConflictChoice::Rename;
    else if (clicked == skip)
        answer.choice = ConflictChoice::Skip;
    else
        answer.choice = ConflictChoice::Cancel; // closed without an answer: stop
    return answer;
}

} // namespace bc
