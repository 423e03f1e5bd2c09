#pragma once

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace bc {

struct OperationContext;

// Shows an archive's comment and lets the user change it, type it or load it from a text
// file. OK writes it through a comment job (engine::CommentJob) when it was changed;
// an unchanged comment starts nothing.
class CommentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CommentDialog(const OperationContext &context, QWidget *parent = nullptr);

    // Shows `comment` of `archive` modally. Returns the comment the archive has when the
    // dialog closes: the new text once it was written, else `comment`. `password` is the
    // archive's known password on entry and the one that served the write on return.
    QString editComment(const QString &archive, const QString &comment, QString &password);

    // Replaceable for tests: the open-file dialog (the chosen path, or empty).
    std::function<QString(QWidget *parent, const QString &title, const QString &folder,
                          const QString &filter)>
        chooseCommentFile;

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslateUi();
    void loadFromFile();
    void writeAndClose();

    const OperationContext &m_context;
    QString m_archive;
    QString m_comment; // what the archive holds
    QString m_password;
    bool m_changed = false;
};

} // namespace bc
