/*
 * Lets the user edit an archive's comment in a plain text box and writes it through
 * engine::CommentJob only when the user changed the text. editComment() seeds the fields, runs the
 * dialog modally and, once it closes, hands back the comment and password the archive is left
 * with. loadFromFile() and writeAndClose() run from the two buttons in between. m_changed links
 * them: it is cleared on entry, set by user edits and by loads, and read on OK.
 */
#include "gui/comment/comment_dialog.h"

#include "core/engine/jobs/comment_job.h"
#include "gui/app/operation_context.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bc {

CommentDialog::CommentDialog(const OperationContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmComment"));
    resize(420, 300);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    btnLoad = new QPushButton(this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLoad);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);

    // Default chooser, the standard open-file dialog; tests assign their own.
    chooseCommentFile = [](QWidget *parent, const QString &title, const QString &folder,
                           const QString &filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
    // Only the user's edits mark the text changed, not the text the dialog puts in.
    connect(Memo->document(), &QTextDocument::contentsChange, this, [this] {
        // The setPlainText() in editComment() runs before exec() shows the dialog, so it never
        // sets the flag.
        if (isVisible())
            m_changed = true;
    });
    connect(btnLoad, &QPushButton::clicked, this, &CommentDialog::loadFromFile);
    connect(btnOK, &QPushButton::clicked, this, &CommentDialog::writeAndClose);
    retranslateUi();
}

QString CommentDialog::editComment(const QString &archive, const QString &comment,
                                   QString &password)
{
    m_archive = archive;
    m_comment = comment;
    m_password = password;
    Memo->setPlainText(comment);
    // Cleared after the text is in place, so nothing left from an earlier session counts as a
    // change.
    m_changed = false;
    retranslateUi();
    exec();
    // Written back even when no write ran; it is then the password passed in.
    password = m_password;
    // Still the comment passed in unless a write succeeded, including when the dialog was closed
    // with Escape or the window's close button.
    return m_comment;
}

void CommentDialog::loadFromFile()
{
    const QString path =
        chooseCommentFile(this, tr("Select comment file"), QFileInfo(m_archive).absolutePath(),
                          tr("Text files (*.txt);;All files (*)"));
    // An empty path means the user cancelled the chooser; the text stays as it was.
    if (path.isEmpty())
        return;
    const std::optional<QString> text = engine::readCommentFile(path);
    if (!text) {
        m_context.sayError(tr("Cannot open file %1").arg(path));
        return;
    }
    Memo->setPlainText(*text);
    // Set explicitly so a loaded file always counts as a change.
    m_changed = true;
}

void CommentDialog::writeAndClose()
{
    if (m_changed) {
        engine::CommentRequest request;
        request.archive = m_archive;
        request.action = engine::CommentAction::Write;
        request.text = Memo->toPlainText();
        request.changed = true;
        request.password = m_password;
        request.workFolder = m_context.workingFolder;
        // exec() returns the job's outcome; the context's questions answer any prompt the job
        // raises during the write.
        engine::CommentJob job(std::move(request), *m_context.questions);
        // A write that did not complete left the archive's comment as it was.
        if (job.exec() == engine::JobOutcome::Succeeded) {
            m_comment = Memo->toPlainText();
            // The job's password can differ from the one passed in when it had to ask for one.
            m_password = job.password();
        }
    }
    // The dialog closes whether or not the write succeeded.
    accept();
}

void CommentDialog::showEvent(QShowEvent *event)
{
    // Its top-right corner at the main window's, where the user's eyes already are.
    if (QWidget *owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        // frameGeometry().right() is the last pixel column, hence +1: an owner whose right edge is
        // 999 and a dialog 420 wide give x = 580, covering 580..999.
        move(frame.right() - frameGeometry().width() + 1, frame.top());
    }
    QDialog::showEvent(event);
}

void CommentDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void CommentDialog::retranslateUi()
{
    // Only the file name goes into the title, not the whole path.
    setWindowTitle(tr("Archive %1 comment").arg(QFileInfo(m_archive).fileName()));
    btnLoad->setText(tr("Load from file"));
    btnOK->setText(tr("Ok"));
}

} // namespace bc
