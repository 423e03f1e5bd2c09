// Tasks driven through their states by the scheduler against the local fake service.
#include "scan_fixture.h"

#include "core/vscan/http_client.h"
#include "core/vscan/scan_events.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

using namespace bc::vscan;
using bc::test::FakeReply;
using bc::test::FakeService;
using bc::test::ScanFixture;
namespace service = bc::test::service;

namespace {

const QByteArray kSiteReport = "/ru/file/upload/?sha256=";
const QByteArray kApi = "/vtapi/v2/file/report";
const QByteArray kUpload = "/upload/form";
const QByteArray kPoll = "/analysis/poll";
const QByteArray kReanalyse = "/ru/file/abc/reanalyse/";
const QByteArray kContent = "MZ sample file body\r\n\x00\x01";

QString md5Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}
QString sha256Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

QList<service::Engine> enginesWith(int detecting, int clean)
{
    QList<service::Engine> engines = service::cleanEngines(clean, detecting);
    for (int i = 0; i < detecting; ++i)
        engines.append({QStringLiteral("Bad%1").arg(i), QStringLiteral("Trojan.Gen.%1").arg(i)});
    return engines;
}

FakeReply redirect(const QByteArray &location)
{
    FakeReply r(302);
    r.headers = {{"Location", location}, {"Set-Cookie", "upload_session=s1; Path=/"}};
    return r;
}

// The progress values and the number of idle notices a window would receive.
struct EventLog : QObject
{
    explicit EventLog(ScanEvents *events)
    {
        connect(
            events, &ScanEvents::progress, this, [this](int p) { progress.append(p); },
            Qt::QueuedConnection);
        connect(
            events, &ScanEvents::netProblem, this, [this] { ++netProblems; }, Qt::QueuedConnection);
        connect(
            events, &ScanEvents::results, this,
            [this](const ScanTaskPtr &t) { resultsFor.append(t); }, Qt::QueuedConnection);
    }
    QList<int> progress;
    int netProblems = 0;
    QList<ScanTaskPtr> resultsFor;
};

} // namespace

class TestVScanFlow : public QObject
{
    Q_OBJECT
private slots:
    void cleanKnownFile();
    void detectionsReplaceTheSummary();
    void apiFollowUpFailsThenSchedulerAsks();
    void unknownFileIsUploadedAndPolled();
    void analysisPageEndsTheUpload();
    void pollFailures_data();
    void pollFailures();
    void rescanFindsANewerAnalysis();
    void rescanTimesOut();
    void apiAnswers_data();
    void apiAnswers();
    void batchOfThreeIsOnePost();
    void refusedConnection();
    void siteAnswers_data();
    void siteAnswers();
    void uploadGoesNowhereElse_data();
    void uploadGoesNowhereElse();
    void vanishedFileFailsTheUpload();
    void stopInEveryStoppableState_data();
    void stopInEveryStoppableState();
    void quotaOfFourPostsAMinute();
    void reportSenderPostsOnlyWhenConfigured();
    void schedulerThreadEndsCleanly();
};

void TestVScanFlow::cleanKnownFile()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(0, 70, "2024-01-31 09:05:00")});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("clean.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportAsSiteNegative));
    const ScanTaskData d = task->data();
    QVERIFY(d.scansPositive.isEmpty());
    QCOMPARE(d.scansNegative.size(), 70);
    QCOMPARE(d.scanDate, QStringLiteral("2024-01-31 09:05:00"));
    QCOMPARE(d.reanalyseUrl, fake.root() + QStringLiteral("/ru/file/abc/reanalyse/"));
    QCOMPARE(d.lastAnalysisUrl, fake.root() + QStringLiteral("/ru/file/abc/analysis/"));
    const auto asked = fake.requestsTo(kSiteReport);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].target, kSiteReport + sha256Of(kContent).toLatin1());
    QCOMPARE(asked[0].header("referer"), fake.root().toLatin1());
    QVERIFY(asked[0].header("user-agent").contains("Chrome/40.0.2214.93"));
    QCOMPARE(fake.countTo(kApi), 0);
}

void TestVScanFlow::detectionsReplaceTheSummary()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(3, 70, "2024-01-31 09:05:00")});
    fake.on("POST", kApi,
            {service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(3, 67))});
    ScanFixture f(bc::test::configFor(fake.root()));
    EventLog log(f.list.events());
    const ScanTaskPtr task = f.add(QStringLiteral("bad.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportAsSitePositive));
    // The site's figures come first; the API follow-up then names the engines.
    QTRY_VERIFY(!task->data().permalink.isEmpty());
    const ScanTaskData d = task->data();
    QCOMPARE(d.scansNegative.size(), 67);
    QCOMPARE(d.scansPositive.size(), 3);
    for (const EngineResult &e : d.scansPositive) {
        QVERIFY(e.name.startsWith(u"Bad"));
        QVERIFY(e.result.startsWith(u"Trojan.Gen."));
    }
    QVERIFY(!d.permalink.isEmpty());
    // The follow-up is not counted against the quota, and carries the site's headers.
    QCOMPARE(f.list.postsRecorded(), 0);
    const auto posts = fake.requestsTo(kApi);
    QCOMPARE(posts.size(), 1);
    QVERIFY(posts[0].header("content-type").endsWith("_MyVi_r_usInfo_boundary_"));
    QVERIFY(posts[0].body.contains("\r\n\r\n" + md5Of(kContent).toLatin1() + "\r\n"));
    QCOMPARE(posts[0].header("referer"), fake.root().toLatin1());
    QTRY_VERIFY(log.resultsFor.contains(task));
}

void TestVScanFlow::apiFollowUpFailsThenSchedulerAsks()
{
    FakeService fake;
    FakeService reports;
    reports.on("POST", "/", {FakeReply(200, "ok")});
    fake.on("GET", kSiteReport, {service::siteKnown(2, 5, "2024-01-31 09:05:00")});
    fake.on("POST", kApi,
            {FakeReply(500, "busy"),
             service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(2, 3))});
    ScanFixture f(bc::test::configFor(fake.root(), reports.root() + u'/'));
    const ScanTaskPtr task = f.add(QStringLiteral("bad.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    const ScanTaskData d = task->data();
    QCOMPARE(d.scansPositive.size(), 2);
    QCOMPARE(d.scansNegative.size(), 3);
    QCOMPARE(f.list.postsRecorded(), 1);
    QCOMPARE(fake.countTo(kApi), 2);
    // The finished report keeps the SHA-256 of the hash step.
    QCOMPARE(d.sha256, sha256Of(kContent));
    QCOMPARE(d.sha1, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    QTRY_COMPARE(reports.requests().size(), 1);
    const bc::test::RecordedRequest sent = reports.requests()[0];
    QCOMPARE(sent.header("user-agent"), QByteArray("Windows-RSS-Platform"));
    QVERIFY(sent.header("content-type").isEmpty());
    const QList<QByteArray> lines = sent.body.split('\n');
    QCOMPARE(lines.size(), 7); // six lines and the empty rest after the last CR LF
    QCOMPARE(lines[1], md5Of(kContent).toLatin1() + "\r");
    QVERIFY(sent.body.endsWith("Bad0=Trojan.Gen.0\r\nBad1=Trojan.Gen.1\r\n"));
}

void TestVScanFlow::unknownFileIsUploadedAndPolled()
{
    FakeService fake;
    const QString uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    fake.on("GET", kSiteReport, {service::siteUnknown(uploadUrl, "198.51.100.7")});
    fake.on("POST", kUpload, {redirect(kPoll + "?id=1")});
    fake.on("GET", kPoll,
            {service::analysis("queued", {}), service::analysis("analysing", enginesWith(0, 20)),
             service::analysis("analysing", enginesWith(1, 44)),
             service::analysis("completed", enginesWith(2, 68))});
    ScanFixture f(bc::test::configFor(fake.root()));
    EventLog log(f.list.events());
    const ScanTaskPtr task = f.add(QStringLiteral("new.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::WebComplete));
    const ScanTaskData d = task->data();
    QCOMPARE(d.currentProgress, 100);
    QCOMPARE(d.totalProgress, 100);
    QCOMPARE(d.scansPositive.size(), 2);
    QCOMPARE(d.scansNegative.size(), 68);
    QCOMPARE(d.scansPositive[0].update, QStringLiteral("30.01.2024"));
    QCOMPARE(d.lastAnalysisUrl, fake.root() + QStringLiteral("/ru/file/abc/analysis/1706692000/"));
    QCOMPARE(d.remoteAddr, QStringLiteral("198.51.100.7"));

    const auto uploads = fake.requestsTo(kUpload);
    QCOMPARE(uploads.size(), 1);
    const QByteArray type = uploads[0].header("content-type");
    QVERIFY(type.startsWith("multipart/form-data;  boundary="));
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    QVERIFY(boundary.endsWith("_xXx_send_boundary_xXx"));
    QVERIFY(
        uploads[0].body.contains("filename=\"new.exe\"\r\nContent-Type: application/x-msdownload"
                                 "\r\n\r\n" +
                                 kContent + "\r\n\r\n--" + boundary + "\r\n"));
    QVERIFY(uploads[0].body.contains("name=\"remote_addr\"\r\n\r\n198.51.100.7\r\n"));
    QVERIFY(uploads[0].body.contains("name=\"sha256\"\r\n\r\n" + sha256Of(kContent).toLatin1()));
    // The upload's cookie goes with every poll.
    const auto polls = fake.requestsTo(kPoll);
    QCOMPARE(polls.size(), 4);
    for (const auto &p : polls)
        QCOMPARE(p.header("cookie"), QByteArray("upload_session=s1"));
    // 20, then 45, then 70 engines: 60, 85, 100.
    QTRY_VERIFY(log.progress.contains(100));
    const QList<int> wanted{10, 60, 85, 100};
    qsizetype at = 0;
    for (int p : log.progress)
        if (at < wanted.size() && p == wanted[at])
            ++at;
    QVERIFY2(at == wanted.size(), qPrintable(QStringLiteral("progress seen: %1").arg([&] {
                 QStringList s;
                 for (int p : log.progress)
                     s << QString::number(p);
                 return s.join(u',');
             }())));
}

void TestVScanFlow::analysisPageEndsTheUpload()
{
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteUnknown(fake.root() + QString::fromLatin1(kUpload), "1.2.3.4")});
    fake.on("POST", kUpload, {redirect(kPoll)});
    FakeReply page(200, service::analysisPage(4, 66, "2024-02-01 10:00:00"));
    page.contentType = "text/html";
    fake.on("GET", kPoll, {page});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("page.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    const ScanTaskData d = task->data();
    QCOMPARE(d.positives, 4);
    QCOMPARE(d.total, 66);
    QCOMPARE(d.scansPositive.size(), 1);
    QCOMPARE(d.scansPositive[0].name, QStringLiteral("4"));
    QCOMPARE(d.scansPositive[0].result, QStringLiteral(" подозрение на вирус"));
    QCOMPARE(d.scansNegative.size(), 62);
    QCOMPARE(d.scanDate, QStringLiteral("2024-02-01 10:00:00"));
    QCOMPARE(d.reanalyseUrl, fake.root() + QStringLiteral("/ru/file/abc/reanalyse/"));
}

void TestVScanFlow::pollFailures_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<ScanState>("state");
    QTest::newRow("five failures are retried") << 5 << ScanState::WebComplete;
    QTest::newRow("the sixth fails the upload") << 6 << ScanState::Error;
}

void TestVScanFlow::pollFailures()
{
    QFETCH(int, failures);
    QFETCH(ScanState, state);
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteUnknown(fake.root() + QString::fromLatin1(kUpload), "1.2.3.4")});
    fake.on("POST", kUpload, {redirect(kPoll)});
    QList<FakeReply> polls(failures, FakeReply(500, "oops"));
    polls.append(service::analysis("completed", enginesWith(0, 3)));
    fake.on("GET", kPoll, polls);
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("x.exe"), kContent);
    QVERIFY(f.runUntil([&] { return isFinal(task->state()); }));
    QCOMPARE(task->state(), state);
}

void TestVScanFlow::rescanFindsANewerAnalysis()
{
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteKnown(0, 70, "2024-01-31 09:05:00"),
             service::siteKnown(0, 70, "2024-01-31 09:05:00"),
             service::siteKnown(1, 70, "2024-02-01 11:00:00")});
    fake.on("GET", kReanalyse, {FakeReply(200, "{}")});
    fake.on("POST", kApi,
            {service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(1, 69))});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("r.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportAsSiteNegative));
    f.list.rescan(task);
    QVERIFY(f.reaches(task, ScanState::ReportAfterRescan));
    QCOMPARE(fake.countTo(kReanalyse), 1);
    QCOMPARE(task->data().oldAnalysisDate, QDateTime(QDate(2024, 1, 31), QTime(9, 5)));
    // The first poll sees the old analysis and changes nothing; a later one the new.
    QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) >= 2; }));
    QVERIFY(f.reaches(task, ScanState::ReportAsSitePositive));
    QCOMPARE(fake.countTo(kSiteReport), 3);
    QCOMPARE(task->data().scanDate, QStringLiteral("2024-02-01 11:00:00"));
    // The API follow-up replaces the site's summary entry with the named engine.
    QTRY_COMPARE(task->data().scansPositive.value(0).name, QStringLiteral("Bad0"));
    QCOMPARE(task->data().scansNegative.size(), 69);
}

void TestVScanFlow::rescanTimesOut()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(0, 70, "2024-01-31 09:05:00")});
    fake.on("GET", kReanalyse, {FakeReply(200, "{}")});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("r.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportAsSiteNegative));
    f.list.rescan(task);
    QVERIFY(f.reaches(task, ScanState::ReportAfterRescan));
    QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) >= 3; }));
    QCOMPARE(task->state(), ScanState::ReportAfterRescan);
    f.clock->advance(599 * 1000);
    for (int i = 0; i < 6; ++i)
        f.scheduler.runPass();
    QTRY_VERIFY(!task->data().rescanPollRunning);
    QCOMPARE(task->state(), ScanState::ReportAfterRescan);
    f.clock->advance(1000);
    QVERIFY(f.reaches(task, ScanState::Error));
}

void TestVScanFlow::apiAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ScanState>("state");
    const QString md5 = md5Of(kContent);
    QTest::newRow("204 empty") << 204 << QByteArray() << ScanState::None;
    QTest::newRow("403") << 403 << QByteArray("{}") << ScanState::Error;
    QTest::newRow("500") << 500 << QByteArray("oops") << ScanState::ReportAfterScan;
    QTest::newRow("unknown") << 200 << service::unknownReport(md5) << ScanState::ScanNeed;
    QTest::newRow("queued") << 200 << service::queuedReport(md5) << ScanState::ReportAfterScan;
    QTest::newRow("finished") << 200 << service::finishedReport(md5, "x", enginesWith(0, 5))
                              << ScanState::ReportComplete;
    QTest::newRow("batch array of one")
        << 200 << "[" + service::finishedReport(md5, "x", enginesWith(1, 5)) + "]"
        << ScanState::ReportComplete;
    QTest::newRow("empty array") << 200 << QByteArray("[]") << ScanState::ReportAfterScan;
    QTest::newRow("unknown message")
        << 200 << QByteArray("{\"verbose_msg\":\"?\"}") << ScanState::ReportAfterScan;
    QTest::newRow("html instead of json")
        << 200 << QByteArray("<html><body>Maintenance</body></html>") << ScanState::Error;
    QTest::newRow("truncated json")
        << 200 << service::finishedReport(md5, "x", {}).left(30) << ScanState::Error;
    QTest::newRow("deep json") << 200 << QByteArray(50000, '[') << ScanState::Error;
    QTest::newRow("huge answer") << 200 << QByteArray(kMaxAnswerBytes + 10, ' ')
                                 << ScanState::Error;
    QTest::newRow("missing members") << 200 << QByteArray("{}") << ScanState::ReportAfterScan;
}

void TestVScanFlow::apiAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(ScanState, state);
    FakeService fake;
    fake.on("POST", kApi, {FakeReply(status, body)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("a.exe"), kContent);
    task->modify([](ScanTaskData &d) {
        d.state = ScanState::ReportAfterScan;
        d.md5 = md5Of(kContent);
        d.sha256 = sha256Of(kContent);
    });
    f.scheduler.runPass();
    QTRY_VERIFY(task->state() != ScanState::Report);
    QCOMPARE(task->state(), state);
    QCOMPARE(f.list.postsRecorded(), 1);
    const auto posts = fake.requestsTo(kApi);
    QCOMPARE(posts.size(), 1);
    QVERIFY(posts[0].body.contains("name=\"apikey\";\r\nContent-Type: text/plain\r\n\r\n" +
                                   builtInApiKey().toLatin1() + "\r\n"));
}

void TestVScanFlow::batchOfThreeIsOnePost()
{
    FakeService fake;
    const QStringList md5s{QStringLiteral("0cc175b9c0f1b6a831c399e269772661"),
                           QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f"),
                           QStringLiteral("4a8a08f09d37b73795649038408b5f33")};
    // The answer names two of the three: in order, and the third is asked again.
    fake.on("POST", kApi,
            {"[" + service::finishedReport(md5s[0], "s0", enginesWith(1, 2)) + "," +
             service::unknownReport(md5s[1]) + "]"});
    ScanFixture f(bc::test::configFor(fake.root()));
    QList<ScanTaskPtr> batch;
    for (int i = 0; i < 3; ++i) {
        batch.append(f.add(QStringLiteral("b%1.exe").arg(i), QByteArray::number(i)));
        batch.last()->modify([&](ScanTaskData &d) {
            d.state = ScanState::Report;
            d.md5 = md5s[i];
        });
    }
    QVERIFY(f.list.sendMultiRequest(batch));
    QCOMPARE(f.list.postsRecorded(), 1);
    QTRY_VERIFY(batch[2]->state() != ScanState::Report);
    QCOMPARE(batch[0]->state(), ScanState::ReportComplete);
    QCOMPARE(batch[0]->data().scansPositive.size(), 1);
    QCOMPARE(batch[1]->state(), ScanState::ScanNeed);
    QCOMPARE(batch[2]->state(), ScanState::ReportAfterScan);
    const auto posts = fake.requestsTo(kApi);
    QCOMPARE(posts.size(), 1);
    QVERIFY(
        posts[0].body.contains("\r\n\r\n" + md5s.join(QStringLiteral(", ")).toLatin1() + "\r\n"));
    QVERIFY(!f.list.sendMultiRequest({}));
    QVERIFY(!f.list.sendMultiRequest(batch + batch));
    QCOMPARE(f.list.postsRecorded(), 1);
}

void TestVScanFlow::refusedConnection()
{
    ScanFixture f(bc::test::configFor(QStringLiteral("http://127.0.0.1:9")));
    EventLog log(f.list.events());
    const ScanTaskPtr api = f.add(QStringLiteral("a.exe"), kContent);
    api->modify([](ScanTaskData &d) {
        d.state = ScanState::ReportAfterScan;
        d.md5 = md5Of(kContent);
    });
    f.scheduler.runPass();
    QTRY_COMPARE(api->state(), ScanState::Error);
    const ScanTaskPtr site = f.add(QStringLiteral("b.exe"), kContent);
    QVERIFY(f.reaches(site, ScanState::Error));
    QTRY_COMPARE(log.netProblems, 2);
}

void TestVScanFlow::siteAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ScanState>("state");
    QTest::newRow("not found") << 404 << QByteArray("{}") << ScanState::Error;
    QTest::newRow("html") << 200 << QByteArray("<html>") << ScanState::Error;
    QTest::newRow("deep json") << 200 << QByteArray("{\"a\":").repeated(3000) << ScanState::Error;
    QTest::newRow("array") << 200 << QByteArray("[true]") << ScanState::Error;
    QTest::newRow("missing members") << 200 << QByteArray("{}") << ScanState::ScanNeed;
    QTest::newRow("ratio of wrong types")
        << 200 << QByteArray("{\"file_exists\":true,\"detection_ratio\":[\"x\",{}]}")
        << ScanState::ReportAsSiteNegative;
    QTest::newRow("absurd ratio")
        << 200 << QByteArray("{\"file_exists\":true,\"detection_ratio\":[0,2000000000]}")
        << ScanState::ReportAsSiteNegative;
}

void TestVScanFlow::siteAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(ScanState, state);
    FakeService fake;
    fake.on("GET", kSiteReport, {FakeReply(status, body)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("s.exe"), kContent);
    QVERIFY(f.runUntil([&] {
        const ScanState s = task->state();
        return s != ScanState::None && s != ScanState::GettingHash && s != ScanState::HaveHash &&
               s != ScanState::ReportAsSite;
    }));
    QCOMPARE(task->state(), state);
    QVERIFY(task->data().scansNegative.size() <= 1000);
}

void TestVScanFlow::uploadGoesNowhereElse_data()
{
    QTest::addColumn<QString>("uploadUrl");
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("upload address elsewhere") << "http://127.0.0.2:9/upload" << QByteArray(kPoll);
    QTest::newRow("upload to a file") << "file:///etc/passwd" << QByteArray(kPoll);
    QTest::newRow("poll address elsewhere") << QString() << QByteArray("http://127.0.0.2:9/poll");
    QTest::newRow("poll without location") << QString() << QByteArray();
}

void TestVScanFlow::uploadGoesNowhereElse()
{
    QFETCH(QString, uploadUrl);
    QFETCH(QByteArray, location);
    FakeService fake;
    if (uploadUrl.isEmpty())
        uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    fake.on("GET", kSiteReport, {service::siteUnknown(uploadUrl, "1.2.3.4")});
    fake.on("POST", kUpload, {location.isEmpty() ? FakeReply(302) : redirect(location)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("u.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::Error));
    QCOMPARE(fake.countTo(kPoll), 0);
}

void TestVScanFlow::vanishedFileFailsTheUpload()
{
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteUnknown(fake.root() + QString::fromLatin1(kUpload), "1.2.3.4")});
    fake.on("POST", kUpload, {redirect(kPoll)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("v.exe"), kContent);
    QVERIFY(f.runUntil([&] { return task->state() == ScanState::ScanNeed; }));
    QVERIFY(QFile::remove(task->fileName()));
    QVERIFY(f.reaches(task, ScanState::Error));
    QCOMPARE(fake.countTo(kUpload), 0);
}

void TestVScanFlow::stopInEveryStoppableState_data()
{
    QTest::addColumn<ScanState>("state");
    QTest::addColumn<QByteArray>("slowPath"); // where the fake holds its answer
    QTest::newRow("site report") << ScanState::ReportAsSite << kSiteReport;
    QTest::newRow("api report") << ScanState::Report << kApi;
    QTest::newRow("uploading") << ScanState::WebAnswer << kUpload;
    QTest::newRow("polling the analysis") << ScanState::WebAnswer << kPoll;
    QTest::newRow("reanalysis request") << ScanState::RescanRequest << kReanalyse;
    QTest::newRow("rescan poll") << ScanState::ReportAfterRescan << kSiteReport;
    QTest::newRow("upload waiting") << ScanState::ScanNeed << QByteArray();
    QTest::newRow("rescan waiting") << ScanState::RescanNeed << QByteArray();
}

void TestVScanFlow::stopInEveryStoppableState()
{
    QFETCH(ScanState, state);
    QFETCH(QByteArray, slowPath);
    FakeService fake;
    const QString uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    const auto slow = [&](const QByteArray &path, FakeReply reply) {
        if (path == slowPath)
            reply.delayMs = 60000;
        return reply;
    };
    fake.on("GET", kSiteReport, {slow(kSiteReport, service::siteUnknown(uploadUrl, "1.2.3.4"))});
    fake.on("POST", kApi, {slow(kApi, service::unknownReport("x"))});
    fake.on("POST", kUpload, {slow(kUpload, redirect(kPoll))});
    fake.on("GET", kPoll, {slow(kPoll, service::analysis("analysing", {}))});
    fake.on("GET", kReanalyse, {slow(kReanalyse, FakeReply(200, "{}"))});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("stop.exe"), kContent);
    if (state == ScanState::Report || state == ScanState::RescanRequest ||
        state == ScanState::ReportAfterRescan || state == ScanState::RescanNeed) {
        task->modify([&](ScanTaskData &d) {
            d.md5 = md5Of(kContent);
            d.sha256 = sha256Of(kContent);
            d.reanalyseUrl = fake.root() + QString::fromLatin1(kReanalyse);
            d.rescanStart = f.clock->now();
            d.state = state == ScanState::Report          ? ScanState::ReportAfterScan
                      : state == ScanState::RescanRequest ? ScanState::RescanNeed
                                                          : state;
        });
    }
    QVERIFY(f.runUntil([&] {
        if (task->state() != state)
            return false;
        // Stop while the job waits on the fake, not before it has asked.
        return slowPath.isEmpty() || fake.countTo(slowPath) > 0;
    }));
    f.list.stop(task);
    QCOMPARE(task->state(), ScanState::UserStop);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i)
        f.scheduler.runPass();
    f.list.shutdown();
    QVERIFY2(timer.elapsed() < 20000, "a stopped transfer went on");
    QCOMPARE(task->state(), ScanState::UserStop);
}

void TestVScanFlow::quotaOfFourPostsAMinute()
{
    FakeService fake;
    fake.on("POST", kApi, {service::queuedReport("x")});
    fake.on("GET", kSiteReport, {service::siteKnown(0, 70, "2024-01-31 09:05:00")});
    ScanFixture f(bc::test::configFor(fake.root()));
    QList<ScanTaskPtr> waiting;
    for (int i = 0; i < 5; ++i) {
        waiting.append(f.add(QStringLiteral("q%1.exe").arg(i), QByteArray::number(i)));
        waiting.last()->modify([](ScanTaskData &d) {
            d.state = ScanState::ReportAfterScan;
            d.md5 = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
        });
    }
    // A pending rescan is polled whatever the quota says.
    const ScanTaskPtr rescan = f.add(QStringLiteral("rescan.exe"), "r");
    rescan->modify([&](ScanTaskData &d) {
        d.state = ScanState::ReportAfterRescan;
        d.sha256 = sha256Of("r");
        d.rescanStart = f.clock->now();
        d.oldAnalysisDate = QDateTime(QDate(2024, 1, 31), QTime(9, 5));
    });
    QVERIFY(f.runUntil([&] { return f.list.postsRecorded() == 4; }));
    for (int i = 0; i < 20; ++i)
        f.scheduler.runPass();
    QTRY_COMPARE(fake.countTo(kApi), 4);
    QCOMPARE(f.list.postsRecorded(), 4);
    // Nothing else starts meanwhile, not even hashing a new file.
    const ScanTaskPtr fresh = f.add(QStringLiteral("fresh.exe"), "new");
    QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) >= 2; }));
    QCOMPARE(fresh->state(), ScanState::None);
    QCOMPARE(fake.countTo(kApi), 4);
    f.clock->advance(60001);
    f.scheduler.runPass();
    QCOMPARE(fresh->state(), ScanState::None);
    f.clock->advance(1);
    QVERIFY(f.runUntil([&] { return fake.countTo(kApi) >= 5; }));
}

void TestVScanFlow::reportSenderPostsOnlyWhenConfigured()
{
    FakeService fake;
    fake.on("POST", kApi,
            {service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(1, 2))});
    ScanFixture f(bc::test::configFor(fake.root())); // no report server
    const ScanTaskPtr task = f.add(QStringLiteral("a.exe"), kContent);
    task->modify([](ScanTaskData &d) {
        d.state = ScanState::ReportAfterScan;
        d.md5 = md5Of(kContent);
    });
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    f.list.shutdown();
    // Only the API was asked: nothing went to any other path of any server.
    for (const auto &r : fake.requests())
        QCOMPARE(r.target, kApi);
}

void TestVScanFlow::schedulerThreadEndsCleanly()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {FakeReply(200, "{}", 60000)});
    QElapsedTimer timer;
    timer.start();
    {
        ScanFixture f(bc::test::configFor(fake.root()));
        const ScanTaskPtr task = f.add(QStringLiteral("t.exe"), kContent);
        f.scheduler.start();
        QTRY_COMPARE(fake.countTo(kSiteReport), 1);
        QCOMPARE(task->state(), ScanState::ReportAsSite);
        f.scheduler.stop();
        QVERIFY(!f.scheduler.isRunning());
        // The list ends its jobs with it, though the fake still holds the answer.
    }
    QVERIFY(timer.elapsed() < 30000);
}

QTEST_GUILESS_MAIN(TestVScanFlow)
#include "test_vscan_flow.moc"
