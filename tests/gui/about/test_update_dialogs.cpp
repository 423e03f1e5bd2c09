/*
 * GUI tests for the update offer dialog, the manual update check's messages and the about box,
 * each slot starting from a new IsolatedEnvironment made by init. Modal dialogs are driven by
 * whenModal: it is called before exec or before a check starts, and its timer later finds the
 * modal widget and acts on it once. runOnScreen starts a check against a FakeService site and
 * waits until the check deletes itself. Results are read back from the dialogs, a
 * RecordingWebOpener and registry values.
 */
#include "core/platform/registry.h"
#include "core/platform/version.h"
#include "core/settings/language_dispatcher.h"
#include "core/update/update_mark.h"
#include "core/update/update_texts.h"
#include "gui/about/about_dialog.h"
#include "gui/about/update_offer_dialog.h"
#include "gui/about/update_prompts.h"

#include "common/isolated_environment.h"
#include "common/update_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace bc;
using namespace bc::update;
using bc::test::FakeReply;
using bc::test::FakeService;

namespace {

// The version the checks are told the program has; the message test's update file lists this same
// version.
const QString kOwn = QStringLiteral("5.72.0.5625");

// Polls every 10 ms, up to 1000 tries (about 10 seconds), for an active modal widget of type T,
// and runs act once on it. If none appears, polling simply stops and the test's own wait fails.
// step captures a shared pointer to itself so each timer can queue it again.
template <typename T> void whenModal(std::function<void(T *)> act)
{
    auto tries = std::make_shared<int>(0);
    auto step = std::make_shared<std::function<void()>>();
    *step = [act, tries, step] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (++*tries < 1000)
            QTimer::singleShot(10, *step);
    };
    // A zero delay still waits for the event loop, so the first try runs only once exec or the
    // check is spinning it.
    QTimer::singleShot(0, *step);
}

// The notes carry markup and a CRLF so that tests can see they are shown as text.
UpdateOffer sampleOffer()
{
    return {texts::kVersionPrefix + QStringLiteral("5.73"),
            texts::kNoteBullet + QStringLiteral("<b>bold?</b>\r\n")};
}

// Runs a check shown on screen until it has deleted itself.
void runOnScreen(const UpdateCheckOptions &options)
{
    // The check deletes itself, so it is created on the heap and watched through a QPointer that
    // becomes null when it goes.
    auto *check = new UpdateCheck(options);
    QPointer<UpdateCheck> alive(check);
    showUpdateCheckOnScreen(check);
    check->start();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
}

} // namespace

// init replaces m_env before every slot, so registry writes from one test are not seen by the
// next.
class TestUpdateDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::IsolatedEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::IsolatedEnvironment>(); }

    void offerShowsTheSiteTextAsPlainText()
    {
        UpdateOfferDialog d(sampleOffer());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A fixed 400x370 size, a frameless window, and a 19x19 close button.
        QCOMPARE(d.size(), QSize(400, 370));
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(d.lblHeading->text(), texts::kOfferHeading);
        QCOMPARE(d.lblVersion->text(), texts::kVersionPrefix + "5.73");
        // PlainText makes the <b> tags show as characters.
        QCOMPARE(d.lblNotes->textFormat(), Qt::PlainText);
        QVERIFY(d.lblNotes->text().contains(u"<b>bold?</b>"));
        QCOMPARE(d.chkSkip->text(), texts::kSkipVersion);
        QCOMPARE(d.btnDownload->text(), texts::kDownload);
        QCOMPARE(d.btnCancel->text(), texts::kCancel);
        QCOMPARE(d.btnClose->size(), QSize(19, 19));
    }

    // command is the exec() result expected for each way of leaving; the skip rows first tick the
    // checkbox by clicking 8 px into it.
    void offerCommands_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("skip");
        QTest::newRow("download") << "btnDownload" << int(UpdateOfferDialog::Download) << false;
        QTest::newRow("cancel with skip") << "btnCancel" << int(UpdateOfferDialog::Cancel) << true;
        QTest::newRow("close button with skip")
            << "btnClose" << int(UpdateOfferDialog::Close) << true;
        QTest::newRow("escape") << "escape" << int(UpdateOfferDialog::Cancel) << false;
    }
    void offerCommands()
    {
        QFETCH(QString, how);
        QFETCH(int, command);
        QFETCH(bool, skip);
        UpdateOfferDialog d(sampleOffer());
        whenModal<UpdateOfferDialog>([&](UpdateOfferDialog *dialog) {
            if (skip)
                QTest::mouseClick(dialog->chkSkip, Qt::LeftButton, {},
                                  QPoint(8, dialog->chkSkip->height() / 2));
            if (how == u"escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QAbstractButton *>(how), Qt::LeftButton);
        });
        QCOMPARE(d.exec(), command);
        QCOMPARE(int(d.command()), command);
        QCOMPARE(d.skipChecked(), skip);
    }

    // A press at y 20 is inside the top band, so a move of (30,30) moves the window by the same
    // amount.
    void offerIsDraggedByItsTop()
    {
        UpdateOfferDialog d(sampleOffer());
        d.move(100, 100);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QPoint before = d.pos();
        QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(50, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 50), d.mapToGlobal(QPointF(80, 50)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&d, &move);
        QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(80, 50));
        QCOMPARE(d.pos(), before + QPoint(30, 30));
        // Below the top band nothing moves.
        const QPoint after = d.pos();
        QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(50, 200));
        QMouseEvent move2(QEvent::MouseMove, QPointF(90, 240), d.mapToGlobal(QPointF(90, 240)),
                          Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&d, &move2);
        QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(90, 240));
        QCOMPARE(d.pos(), after);
    }

    void manualCheckOfferDownloadAndMark()
    {
        test::RecordingWebOpener opener;
        FakeService site;
        site.on("GET", test::kUpdatePath,
                {FakeReply(test::updateFile({"5.73", "", "a", "b", "", "c"}))});
        QString notes;
        whenModal<UpdateOfferDialog>([&](UpdateOfferDialog *d) {
            notes = d->lblNotes->text();
            QTest::mouseClick(d->btnDownload, Qt::LeftButton);
        });
        runOnScreen(test::checkOptions(site, true, kOwn));
        QCOMPARE(notes, texts::kNoteBullet + "a\r\n" + texts::kNoteBullet + "b");
        QCOMPARE(opener.opened, QList<QUrl>({QUrl(site.root() + QStringLiteral("/download"))}));
        const auto key = platform::RegistryKey::open(platform::Hive::CurrentUser, kMarkKey);
        QVERIFY(key);
        // The mark stores a day number as decimal text under kProductNumber.
        QCOMPARE(key->readString(kProductNumber), QString::number(dayNumber(QDate(2026, 12, 13))));
    }

    void manualCheckMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        // Status 200 listing the program's own version gives a message with no icon whose caption
        // is a single space.
        QTest::newRow("no newer version")
            << 200 << " " << texts::kNoNewerVersion << int(QMessageBox::NoIcon);
        // A 404 shows the fetch-failed text with a Critical icon and an empty caption.
        QTest::newRow("404") << 404 << "" << texts::kFetchFailed << int(QMessageBox::Critical);
    }
    void manualCheckMessages()
    {
        QFETCH(int, status);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, icon);
        FakeService site;
        site.on("GET", test::kUpdatePath, {FakeReply(status, "5.72.0.5625\r\n")});
        QString seenCaption, seenText;
        int seenIcon = -1;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        runOnScreen(test::checkOptions(site, true, kOwn));
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenText, text);
        QCOMPARE(seenIcon, icon);
    }

    void aboutBox()
    {
        // Points the update site at loopback port 9 so the link text is known in advance.
        qputenv("BRINDLECAP_UPDATE_SITE", "http://127.0.0.1:9");
        test::RecordingWebOpener opener;
        AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(about.windowTitle(), QStringLiteral("Brindlecap"));
        QCOMPARE(about.lblVersion->text(), platform::programVersionText());
        QCOMPARE(about.lblDescription->text(), QStringLiteral("Brindlecap multifunction archiver"));
        QCOMPARE(about.lblLink->text(), QStringLiteral("http://127.0.0.1:9/ru/"));
        // The version line is centred under the description, with 8-pixel gaps.
        const int left = about.lblProductName->x();
        const int right = about.lblVersion->geometry().right();
        const QRect description = about.lblDescription->geometry();
        // left and right are the outer edges of the product-name and version row; their gaps to
        // the description's edges may differ by at most 1 px.
        QVERIFY(qAbs((left - description.left()) - (description.right() - right)) <= 1);
        QCOMPARE(about.lblVersionCaption->x(), about.lblProductName->geometry().right() + 1 + 8);
        QTest::mouseClick(about.lblLink, Qt::LeftButton);
        QCOMPARE(opener.opened, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1:9/ru/"))}));
        // Switching to English shows the international site.
        LanguageDispatcher::instance().setActiveLanguage(Language::Russian);
        LanguageDispatcher::instance().setActiveLanguage(Language::English);
        QTRY_COMPARE(about.lblLink->text(), QStringLiteral("http://127.0.0.1:9/"));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        qunsetenv("BRINDLECAP_UPDATE_SITE");
    }
};

QTEST_MAIN(TestUpdateDialogs)
#include "test_update_dialogs.moc"
