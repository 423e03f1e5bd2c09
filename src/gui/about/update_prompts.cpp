/*
 * Connects the signals of an update check to the screen. An offer becomes a modal
 * UpdateOfferDialog whose answer goes back to the check. The no-newer-version and fetch-failed
 * signals become stay-on-top message boxes. Every connection uses the check as its context object,
 * so each one ends with the check, and finished schedules the check for deletion. startUpdateCheck
 * parents the check to the application and connects it before start(), so even signals emitted
 * during start() reach the handlers.
 */
#include "gui/about/update_prompts.h"

#include "core/update/update_texts.h"
#include "core/update/web_pages.h"
#include "gui/about/update_offer_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace bc {

namespace {

void showMessage(const QString &caption, const QString &text, QMessageBox::Icon icon)
{
    // Owned by no window, kept above the others: the check may end over any window.
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("updateMessage"));
    // Plain text, so the message is shown as written and never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

void showUpdateCheckOnScreen(update::UpdateCheck *check)
{
    using update::UpdateCheck;
    QObject::connect(check, &UpdateCheck::offerReady, check,
                     [check](const update::UpdateOffer &offer) {
                         // exec() runs a nested event loop, and the check may be deleted while the
                         // dialog is open. The QPointer then becomes null, so answerOffer is only
                         // called on a check that still exists.
                         QPointer<UpdateCheck> alive(check);
                         UpdateOfferDialog dialog(offer);
                         dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
                         dialog.exec();
                         if (alive)
                             alive->answerOffer(dialog.command() == UpdateOfferDialog::Download,
                                                dialog.skipChecked());
                     });
    QObject::connect(check, &UpdateCheck::noNewerVersion, check, [] {
        showMessage(QStringLiteral(" "), update::texts::kNoNewerVersion, QMessageBox::NoIcon);
    });
    QObject::connect(check, &UpdateCheck::fetchFailed, check, [] {
        showMessage(QString(), update::texts::kFetchFailed, QMessageBox::Critical);
    });
    // deleteLater instead of delete, because finished is emitted from the check's own code.
    QObject::connect(check, &UpdateCheck::finished, check, &QObject::deleteLater);
}

update::UpdateCheck *startUpdateCheck(bool manual, const QStringList &argumentsWithoutProgram)
{
    auto *check = new update::UpdateCheck(
        update::UpdateCheckOptions::forProgram(manual, argumentsWithoutProgram),
        QCoreApplication::instance());
    showUpdateCheckOnScreen(check);
    check->start();
    return check;
}

} // namespace bc
