/*
 * Asks a Yes/No question in a message box, where only an explicit Yes answers true.
 */
#include "gui/dialogs/yes_no_question.h"

#include <QMessageBox>

namespace bc {

bool MessageBoxQuestion::ask(QWidget *parent, const QString &caption, const QString &text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace bc
