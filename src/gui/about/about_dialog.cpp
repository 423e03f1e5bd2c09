/*
 * Builds a fixed-size About window from plain-text labels at fixed positions, fills them with the
 * program name, the version and the site address, and makes the address label act as a link.
 * updateStrings refills every text and re-centres the version line. It runs once from the
 * constructor and again on each language change, choosing the site by whether Russian is active.
 * The link opens through the event filter on its label, on a left-button release or on Return or
 * Space.
 */
#include "gui/about/about_dialog.h"

#include "core/platform/version.h"
#include "core/settings/language_dispatcher.h"
#include "core/settings/strings.h"
#include "core/update/update_site.h"
#include "core/update/web_pages.h"
#include "gui/about/offer_pictures.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace bc {

namespace {

QLabel *label(QWidget *parent, const char *name, const QRect &where)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Plain text, so no label text is ever read as rich text or markup.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(where);
    return l;
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(403, 171);

    imgAbout = label(this, "imgAbout", {16, 22, 128, 128});
    imgAbout->setPixmap(pictures::aboutPicture(128));
    lblProduct = label(this, "lblProduct", {160, 14, 230, 28});
    QFont big = lblProduct->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblProduct->setFont(big);
    lblDescription = label(this, "lblDescription", {160, 44, 230, 48});
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblProductName = label(this, "lblProductName", {160, 96, 80, 18});
    // The three version-line labels share one starting rectangle; placeVersionLine moves them into
    // place.
    lblVersionCaption = label(this, "lblVersionCaption", {160, 96, 80, 18});
    lblVersion = label(this, "lblVersion", {160, 96, 80, 18});
    lblNote = label(this, "lblNote", {190, 119, 200, 18});
    lblNote->setText(QStringLiteral("© Halvenmoor"));
    lblLink = label(this, "lblLink", {160, 142, 230, 18});
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->setFocusPolicy(Qt::StrongFocus);
    QFont linkFont = lblLink->font();
    linkFont.setUnderline(true);
    lblLink->setFont(linkFont);
    QPalette palette = lblLink->palette();
    // The link takes the palette's link colour as its text colour, so it looks like a link while
    // staying a plain label.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    lblLink->setPalette(palette);
    lblLink->installEventFilter(this);
    // The Russian-language site at first; a language switch picks the site of its language.
    updateStrings(true);
}

void AboutDialog::updateStrings(bool russianSite)
{
    setWindowTitle(kProgramName);
    lblProduct->setText(kProgramName);
    lblDescription->setText(tr("%1 multifunction archiver").arg(kProgramName));
    lblProductName->setText(kProgramName);
    lblVersionCaption->setText(tr("version"));
    lblVersion->setText(platform::programVersionText());
    const QString address = update::UpdateSite::load().aboutAddress(russianSite);
    lblLink->setText(address);
    lblLink->setAccessibleName(address);
    // An empty address hides the label, so nothing can be clicked.
    lblLink->setVisible(!address.isEmpty());
    placeVersionLine();
}

void AboutDialog::changeEvent(QEvent *event)
{
    // Any language other than Russian picks the other site.
    if (event->type() == QEvent::LanguageChange)
        updateStrings(LanguageDispatcher::instance().activeLanguage() == Language::Russian);
    QDialog::changeEvent(event);
}

void AboutDialog::showEvent(QShowEvent *event)
{
    // Placed again on each show as well as after text changes, so the line fits the labels'
    // current sizes.
    placeVersionLine();
    QDialog::showEvent(event);
}

void AboutDialog::placeVersionLine()
{
    // Product name, "version" and the number with 8-pixel gaps, centred under the
    // description.
    constexpr int kGap = 8;
    QLabel *parts[] = {lblProductName, lblVersionCaption, lblVersion};
    // Starting at -kGap gives three widths and two gaps: widths 60, 50 and 40 make 150 + 16 = 166.
    int total = -kGap;
    for (QLabel *part : parts) {
        part->adjustSize();
        total += part->width() + kGap;
    }
    const QRect description = lblDescription->geometry();
    // With the description at x 160 and 230 wide, a line of 166 starts at 160 + (230 - 166) / 2 =
    // 192.
    int x = description.x() + (description.width() - total) / 2;
    for (QLabel *part : parts) {
        // The description's bottom() is its last pixel row (44 + 48 - 1 = 91), so the line sits at
        // y 95.
        part->move(x, description.bottom() + 4);
        x += part->width() + kGap;
    }
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLink) {
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        if (click || key) {
            // The label's own text is the address opened.
            update::openWebPage(QUrl(lblLink->text()));
            // Returning true consumes the event, so the label does not handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace bc
