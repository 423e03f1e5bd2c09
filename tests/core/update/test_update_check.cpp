/*
 * Tests the update check against a FakeService that plays the update site, along with its pure
 * helpers: version parsing, update-file parsing, the registry mark and the site settings. runCheck
 * drives one UpdateCheck until it emits finished. It collects the offers and counts the other
 * signals, while the check itself reports how many requests it sent. The mark under kMarkKey is
 * state shared between runs: a day number suppresses further automatic checks that day, and the
 * own version text, written when an offer is skipped, suppresses them while that version stays.
 * init gives each slot an isolated environment and clears the site variable.
 */
#include "core/platform/registry.h"
#include "core/update/update_file.h"
#include "core/update/update_mark.h"
#include "core/update/update_site.h"
#include "core/update/update_texts.h"
#include "core/update/version_number.h"

#include "common/isolated_environment.h"
#include "common/update_fixture.h"

using namespace bc;
using namespace bc::update;
using bc::test::FakeReply;
using bc::test::FakeService;

namespace {

// The program's own version in most checks; the newest line on the site is compared with it.
const QString kOwn = QStringLiteral("5.72.0.5625");
// markRules treats the mark 12 * 4096 + 13 as this day's number.
const QDate kToday(2026, 12, 13);

// What one run produced: the offers received, the counts of noNewerVersion and fetchFailed, the
// requests sent, and the outcome, which stays empty if finished never came.
struct Run
{
    QList<UpdateOffer> offers;
    int noNewer = 0;
    int failed = 0;
    int requests = 0;
    std::optional<UpdateCheck::Outcome> outcome;
};

// Runs a check to its end; an offer is answered with (download, skip).
Run runCheck(const UpdateCheckOptions &options, bool download = false, bool skip = false)
{
    // The offer is answered from inside the offerReady slot, so the check goes on without a
    // dialog; the lambdas capture run and check by reference, and both live until this function
    // returns.
    Run run;
    UpdateCheck check(options);
    QObject::connect(&check, &UpdateCheck::offerReady, [&](const UpdateOffer &offer) {
        run.offers.append(offer);
        check.answerOffer(download, skip);
    });
    QObject::connect(&check, &UpdateCheck::noNewerVersion, [&] { ++run.noNewer; });
    QObject::connect(&check, &UpdateCheck::fetchFailed, [&] { ++run.failed; });
    QObject::connect(&check, &UpdateCheck::finished,
                     [&](UpdateCheck::Outcome outcome) { run.outcome = outcome; });
    check.start();
    // Waits up to 30 seconds for finished; on timeout only a warning is printed and outcome stays
    // empty.
    if (!QTest::qWaitFor([&] { return run.outcome.has_value(); }, 30000))
        qWarning("the check did not end");
    // Read after the run ends, so the retries of an automatic check are counted too.
    run.requests = check.requestCount();
    return run;
}

// Returns the stored mark, type and text, or nothing when the mark key does not exist.
std::optional<platform::RegValue> mark()
{
    const auto key = platform::RegistryKey::open(platform::Hive::CurrentUser, kMarkKey);
    return key ? key->value(kProductNumber) : std::nullopt;
}

void writeMark(const QString &text)
{
    // Writes the mark with the same type the check stores, which
    // skippedVersionUntilTheVersionChanges confirms is ExpandString.
    auto key = platform::RegistryKey::create(platform::Hive::CurrentUser, kMarkKey);
    QVERIFY(key);
    QVERIFY(key->writeString(kProductNumber, text, platform::RegType::ExpandString));
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::IsolatedEnvironment> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        // The variable redirects UpdateSite::load; clearing it keeps a value set by
        // siteConfiguration out of other slots.
        qunsetenv("BRINDLECAP_UPDATE_SITE");
    }

    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        // Each part keeps its leading digits and only its low 16 bits: 65537 is 65536 + 1, so it
        // reads 1, 70000 − 65536 gives 4464, "-1" wraps to 65535, a missing part reads 0 and a
        // fifth part is dropped.
        QTest::newRow("four parts") << "5.72.0.5626"
                                    << "5.72.0.5626";
        QTest::newRow("missing parts are 0") << "5.73"
                                             << "5.73.0.0";
        QTest::newRow("digits at the start of a part") << "5.7x3.1beta.2"
                                                       << "5.7.1.2";
        QTest::newRow("low 16 bits") << "65537.70000"
                                     << "1.4464.0.0";
        QTest::newRow("sign") << "-1.+2"
                              << "65535.2.0.0";
        QTest::newRow("not a version") << "garbage"
                                       << "0.0.0.0";
        QTest::newRow("more than four parts") << "1.2.3.4.5"
                                              << "1.2.3.4";
        QTest::newRow("empty") << ""
                               << "0.0.0.0";
    }
    void versions()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QCOMPARE(versionText(parseVersion(text)), read);
    }

    void updateFileNotes()
    {
        // The leading byte-order mark is dropped, the second line is skipped and notes are
        // trimmed; they end at the line holding only spaces and a control byte, as they end at an
        // empty line, so "c" is left out.
        const UpdateFile f =
            parseUpdateFile(QStringLiteral("\xFEFF"
                                           "5.73\r\nignored\r\n a \r\nb\t\r\n \x01 \r\nc\r\n"));
        QCOMPARE(f.newest, parseVersion(u"5.73"));
        QCOMPARE(f.versionLine, QStringLiteral("5.73"));
        QCOMPARE(f.notes, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        // offerNotesText puts the bullet before each note and CRLF after it; offerVersionLine
        // prefixes the version line as read.
        QCOMPARE(offerNotesText(f), texts::kNoteBullet + "a\r\n" + texts::kNoteBullet + "b\r\n");
        QCOMPARE(offerVersionLine(f), texts::kVersionPrefix + "5.73");
    }

    void hostileUpdateFile()
    {
        // A version line of 5003 characters, an empty line and 500 notes of over 10,000
        // characters, each ending in an escape sequence: parsing must cap the line length and the
        // note count, and strip the escape byte.
        QStringList lines{QStringLiteral("9.0") + QString(5000, u'9'), QString()};
        for (int i = 0; i < 500; ++i)
            lines.append(QString(10000, u'n') + QChar(0x1b) + QStringLiteral("[2J"));
        const UpdateFile f = parseUpdateFile(lines.join(QStringLiteral("\r\n")));
        QCOMPARE(f.notes.size(), kMaxNotes);
        QCOMPARE(f.versionLine.size(), kMaxLineLength);
        for (const QString &note : f.notes) {
            QVERIFY(note.size() <= kMaxLineLength);
            QVERIFY(!note.contains(QChar(0x1b)));
        }
    }

    // The version comparisons against a local site, as a manual check sees them.
    void offerOrNot_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one build newer") << kOwn << "5.72.0.5626" << true;
        QTest::newRow("same version") << kOwn << "5.72.0.5625" << false;
        QTest::newRow("short newer line") << kOwn << "5.73" << true;
        QTest::newRow("older on the site") << kOwn << "5.71.9.9999" << false;
        QTest::newRow("malformed line") << kOwn << "new!" << false;
        QTest::newRow("byte-order mark") << kOwn << QString(QChar(0xFEFF)) + "5.73" << true;
    }
    void offerOrNot()
    {
        QFETCH(QString, own);
        QFETCH(QString, newest);
        QFETCH(bool, offered);
        FakeService site;
        // The file's second line "x" is skipped and the notes stop at the empty line, so only "a"
        // and "b" become the offer's notes.
        site.on("GET", test::kUpdatePath,
                {FakeReply(test::updateFile({newest, "x", "a", "b", "", "c"}))});
        // A manual check, so when nothing is offered noNewerVersion is emitted once.
        const Run run = runCheck(test::checkOptions(site, true, own));
        QCOMPARE(run.requests, 1);
        QCOMPARE(run.offers.size(), offered ? 1 : 0);
        QCOMPARE(run.noNewer, offered ? 0 : 1);
        QCOMPARE(run.failed, 0);
        if (offered) {
            QCOMPARE(run.offers[0].notes,
                     texts::kNoteBullet + "a\r\n" + texts::kNoteBullet + "b\r\n");
            QVERIFY(run.offers[0].versionLine.startsWith(texts::kVersionPrefix));
        }
    }

    void requestAsTheSiteSeesIt()
    {
        FakeService site;
        site.on("GET", test::kUpdatePath, {FakeReply(test::updateFile({"1.0"}))});
        runCheck(test::checkOptions(site, true, kOwn));
        // The check must send a single GET to the update path with a fixed user agent and a
        // no-cache header.
        const auto requests = site.requestsTo(test::kUpdatePath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].target, test::kUpdatePath);
        QCOMPARE(requests[0].header("user-agent"), QByteArray("open support"));
        QCOMPARE(requests[0].header("cache-control"), QByteArray("no-cache"));
    }

    void offerAnsweredWritesTheDayMarkAndOpensDownload()
    {
        test::RecordingWebOpener opener;
        FakeService site;
        site.on("GET", test::kUpdatePath, {FakeReply(test::updateFile({"5.73", ""}))});
        // Answered with download and without skip: the site's download page is opened and the day
        // mark is written.
        const Run run = runCheck(test::checkOptions(site, false, kOwn), true, false);
        QCOMPARE(run.outcome, UpdateCheck::Outcome::Offered);
        QCOMPARE(opener.opened, QList<QUrl>({QUrl(site.root() + QStringLiteral("/download"))}));
        // The day mark is the month times 4096 plus the day, here 12 * 4096 + 13 = 49165 for 13
        // December, stored as text.
        const platform::RegValue expected{platform::RegType::ExpandString,
                                          QString::number(12 * 4096 + 13)};
        QCOMPARE(mark(), std::optional(expected));

        // A second automatic check the same UTC day asks nothing.
        const Run again = runCheck(test::checkOptions(site, false, kOwn));
        QCOMPARE(again.requests, 0);
        QCOMPARE(again.outcome, UpdateCheck::Outcome::Suppressed);
        // The site saw only the first run's request.
        QCOMPARE(site.countTo(test::kUpdatePath), 1);
        // The next day it asks again.
        const Run tomorrow = runCheck(test::checkOptions(site, false, kOwn, kToday.addDays(1)));
        QCOMPARE(tomorrow.requests, 1);
    }

    void skippedVersionUntilTheVersionChanges()
    {
        test::RecordingWebOpener opener;
        FakeService site;
        site.on("GET", test::kUpdatePath, {FakeReply(test::updateFile({"5.73", ""}))});
        // Answered with skip: no page opens, and the mark holds the own version text instead of a
        // day number.
        const Run run = runCheck(test::checkOptions(site, false, kOwn), false, true);
        QCOMPARE(run.offers.size(), 1);
        QVERIFY(opener.opened.isEmpty()); // cancelled: no download page
        QCOMPARE(mark()->text, kOwn);
        QCOMPARE(mark()->type, platform::RegType::ExpandString);

        // Three days later an automatic check still sends nothing, because a skipped-version mark
        // does not expire with the day.
        QCOMPARE(runCheck(test::checkOptions(site, false, kOwn, kToday.addDays(3))).requests, 0);
        // Another own version asks again.
        QCOMPARE(runCheck(test::checkOptions(site, false, QStringLiteral("5.72.0.5626"))).requests,
                 1);
        // A manual check still asks.
        writeMark(kOwn);
        QCOMPARE(runCheck(test::checkOptions(site, true, kOwn)).requests, 1);
    }

    void installRunsAreNotChecked_data()
    {
        // The arguments go into the options of an automatic check; an -install or -uninstall
        // argument, matched in any case and at any position, stops the request.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("requests");
        QTest::newRow("-install") << QStringList{"-install"} << 0;
        QTest::newRow("-uninstall, upper case") << QStringList{"/tmp/a.zip", "-UNINSTALL"} << 0;
        QTest::newRow("plain file") << QStringList{"/tmp/a.zip"} << 1;
    }
    void installRunsAreNotChecked()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, requests);
        FakeService site;
        site.on("GET", test::kUpdatePath, {FakeReply(test::updateFile({"1.0"}))});
        UpdateCheckOptions o = test::checkOptions(site, false, kOwn);
        o.arguments = arguments;
        QCOMPARE(runCheck(o).requests, requests);
        QCOMPARE(site.countTo(test::kUpdatePath), requests);
    }

    void notFoundIsNoAnswer()
    {
        FakeService site; // nothing routed: every request gets 404
        const Run automatic = runCheck(test::checkOptions(site, false, kOwn));
        // An automatic check retries after each 404 and gives up after five requests, neither
        // showing anything nor writing a mark; a manual check asks once and reports the failure.
        QCOMPARE(automatic.requests, 5);
        QCOMPARE(automatic.outcome, UpdateCheck::Outcome::NoAnswer);
        QCOMPARE(automatic.failed, 0); // silent
        QVERIFY(!mark());
        const Run manual = runCheck(test::checkOptions(site, true, kOwn));
        QCOMPARE(manual.requests, 1);
        QCOMPARE(manual.failed, 1);
        QCOMPARE(manual.noNewer, 0);
    }

    void automaticRetriesUntilAnAnswer()
    {
        FakeService site;
        // Replies in order: a server error, an empty 200 body, then a valid file, so the first two
        // count as no answer and the third ends the retries.
        site.on(
            "GET", test::kUpdatePath,
            {FakeReply(500), FakeReply(200, QByteArray()), FakeReply(test::updateFile({"1.0"}))});
        const Run run = runCheck(test::checkOptions(site, false, kOwn));
        QCOMPARE(run.requests, 3);
        // The site's 1.0 is older than kOwn, so the outcome is NoNewer.
        QCOMPARE(run.outcome, UpdateCheck::Outcome::NoNewer);
        QCOMPARE(run.noNewer, 0); // automatic: nothing shown
    }

    void oversizedAnswerIsNoAnswer()
    {
        FakeService site;
        // A body of 300 KiB after a valid start is refused whole, so the manual check reports one
        // failure instead of an offer.
        site.on("GET", test::kUpdatePath, {FakeReply("9.0\r\n\r\n" + QByteArray(300 * 1024, 'a'))});
        QCOMPARE(runCheck(test::checkOptions(site, true, kOwn)).failed, 1);
    }

    void destroyingStopsAWaitingRequest()
    {
        FakeService site;
        site.on("GET", test::kUpdatePath, {FakeReply(200, "9.0", 20000)});
        QElapsedTimer timer;
        timer.start();
        {
            // The check is destroyed at the end of this block, right after its request reaches the
            // site; the elapsed time shows that its destructor stopped the request instead of
            // waiting for the reply.
            UpdateCheck check(test::checkOptions(site, true, kOwn));
            check.start();
            QTRY_COMPARE(site.countTo(test::kUpdatePath), 1);
        }
        QVERIFY2(timer.elapsed() < 10000, "the check waited for the answer");
    }

    void markRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("due");
        // Only today's day number or the exact own version suppresses the check; "15.72.0.56250"
        // holds kOwn inside it and still does not match, and neither an over-long nor an empty
        // mark suppresses it.
        QTest::newRow("today") << QString::number(12 * 4096 + 13) << false;
        QTest::newRow("yesterday") << QString::number(12 * 4096 + 12) << true;
        QTest::newRow("skipped own version") << kOwn << false;
        QTest::newRow("skipped other version") << "5.72.0.5624" << true;
        QTest::newRow("longer version holding ours") << "15.72.0.56250" << true;
        QTest::newRow("too long for the mark") << QString(40, u'1') << true;
        QTest::newRow("empty") << "" << true;
    }
    void markRules()
    {
        QFETCH(QString, stored);
        QFETCH(bool, due);
        // No mark exists yet in the fresh environment, so the check is due before the write.
        QVERIFY(isUpdateCheckDue(kOwn, kToday)); // no mark yet
        writeMark(stored);
        QCOMPARE(isUpdateCheckDue(kOwn, kToday), due);
    }

    void dayMarkOfAnotherMonthHoldingTodaysDigits()
    {
        // 11 October is 40971, which holds 4097 (1 January) as a part of its digits.
        writeMark(QString::number(dayNumber(QDate(2026, 10, 11))));
        // Only a mark equal to today's whole day number suppresses the check, so a day that shares
        // its digits stays due.
        QVERIFY(isUpdateCheckDue(kOwn, QDate(2027, 1, 1)));
    }

    void siteConfiguration_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("root");
        // An empty variable gives the default site, an http address keeps only scheme, host and
        // port, "off" gives an empty root, and a non-http address or one with user info falls back
        // to the default.
        QTest::newRow("default") << "" << kDefaultUpdateSite;
        QTest::newRow("local site") << "http://127.0.0.1:8080/ignored"
                                    << "http://127.0.0.1:8080";
        QTest::newRow("off") << "off"
                             << "";
        QTest::newRow("not http") << "ftp://example.org" << kDefaultUpdateSite;
        QTest::newRow("with a user") << "http://u:p@example.org" << kDefaultUpdateSite;
    }
    void siteConfiguration()
    {
        QFETCH(QString, env);
        QFETCH(QString, root);
        qputenv("BRINDLECAP_UPDATE_SITE", env.toUtf8());
        const UpdateSite site = UpdateSite::load();
        QCOMPARE(site.root, root);
        // An enabled site builds every page address from its root; a disabled one yields no update
        // file address.
        if (site.enabled()) {
            QCOMPARE(site.updateFileUrl().toString(), root + "/updates/73.txt");
            QCOMPARE(site.helpUrl().toString(), root + "/help/");
            QCOMPARE(site.supportUrl().toString(), root + "/support/");
            QCOMPARE(site.downloadUrl().toString(), root + "/download");
        } else {
            QVERIFY(site.updateFileUrl().isEmpty());
        }
        // Cleared so the value does not reach later slots.
        qunsetenv("BRINDLECAP_UPDATE_SITE");
    }

    void noSiteNoRequest()
    {
        // Options with no site: even a manual check is suppressed without a request.
        UpdateCheckOptions o;
        o.manual = true;
        o.ownVersion = kOwn;
        const Run run = runCheck(o);
        QCOMPARE(run.outcome, UpdateCheck::Outcome::Suppressed);
        QCOMPARE(run.requests, 0);
    }

    void webPagesOnlyHttp()
    {
        test::RecordingWebOpener opener;
        // Only http addresses reach the recording opener: the file and javascript ones are refused
        // and not recorded, so exactly one page opens.
        QVERIFY(!openWebPage(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!openWebPage(QUrl(QStringLiteral("javascript:alert(1)"))));
        QVERIFY(openWebPage(QUrl(QStringLiteral("http://127.0.0.1/help/"))));
        QCOMPARE(opener.opened.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
