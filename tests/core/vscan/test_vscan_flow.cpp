// Tasks driven through their states by the scheduler against the local fake service.
#include "scan_fixture.h"

#include "core/platform/logging.h"
#include "core/vscan/http_client.h"
#include "core/vscan/multipart.h"
#include "core/vscan/scan_events.h"
#include "core/vscan/site_load_job.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace bc::vscan;
using bc::test::FakeReply;
using bc::test::FakeService;
using bc::test::ScanFixture;
namespace service = bc::test::service;

namespace {

// Paths the fake answers. kSiteReport is a prefix, and each site request appends the file's
// SHA-256 in hex to it.
const QByteArray kSiteReport = "/ru/file/upload/?sha256=";
const QByteArray kApi = "/vtapi/v2/file/report";
const QByteArray kUpload = "/upload/form";
const QByteArray kPoll = "/analysis/poll";
const QByteArray kReanalyse = "/ru/file/abc/reanalyse/";
// Contents written to each test's file; hashed below to predict what requests must carry.
const QByteArray kContent = "MZ sample file body\r\n\x00\x01";

// Lower-case hex digest, the form compared against request targets, bodies and task data.
QString md5Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}
QString sha256Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Starts from service::cleanEngines(clean, detecting) and appends one detecting engine per count,
// named Bad0, Bad1 … with results Trojan.Gen.0, Trojan.Gen.1 …. For enginesWith(2, 3) the last two
// are Bad0=Trojan.Gen.0 and Bad1=Trojan.Gen.1, the pair that the report-server body is checked to
// end with.
QList<service::Engine> enginesWith(int detecting, int clean)
{
    QList<service::Engine> engines = service::cleanEngines(clean, detecting);
    for (int i = 0; i < detecting; ++i)
        engines.append({QStringLiteral("Bad%1").arg(i), QStringLiteral("Trojan.Gen.%1").arg(i)});
    return engines;
}

// A 302 whose Location says where the upload continues, plus a session cookie that the tests
// expect back on every later poll.
FakeReply redirect(const QByteArray &location)
{
    FakeReply r(302);
    r.headers = {{"Location", location}, {"Set-Cookie", "upload_session=s1; Path=/"}};
    return r;
}

// The progress values and the number of idle notices a window would receive.
struct EventLog : QObject
{
    // Queued connections, so signals sent from other threads are recorded on this object's thread.
    // The lists only grow while an event loop runs, which is why the tests read them through QTRY_
    // macros.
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
    // Every progress value in arrival order, repeats included.
    QList<int> progress;
    int netProblems = 0;
    // Tasks the results signal named, once per emission.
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
    void apiFollowUpWithoutFigures();
    void unknownFileIsUploadedAndPolled();
    void largeFileIsStreamed();
    void analysisPageEndsTheUpload();
    void pollFailures_data();
    void pollFailures();
    void rescanFindsANewerAnalysis();
    void rescanTimesOut();
    void apiAnswers_data();
    void apiAnswers();
    void batchOfThreeIsOnePost();
    void refusedConnection();
    void stalledServiceEndsInError();
    void siteAnswers_data();
    void siteAnswers();
    void uploadGoesNowhereElse_data();
    void uploadGoesNowhereElse();
    void unsendableFileFailsTheUpload_data();
    void unsendableFileFailsTheUpload();
    void stopInEveryStoppableState_data();
    void stopInEveryStoppableState();
    void stopOneTaskOfABatch();
    void rescanDuringAJobIsKept_data();
    void rescanDuringAJobIsKept();
    void clearedListKeepsTasksForTheirJobs();
    void quotaOfFourPostsAMinute();
    void reportSenderPostsOnlyWhenConfigured();
    void nothingLeavesBeforeAScan();
    void apiKeyNeverLogged();
    void schedulerThreadEndsCleanly();
};

void TestVScanFlow::cleanKnownFile()
{
    FakeService fake;
    // The site already knows the file with no detections among 70 engines. The flow therefore
    // stops at ReportAsSiteNegative and the API is never asked.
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
    // The target is the report prefix followed by the content's SHA-256.
    QCOMPARE(asked[0].target, kSiteReport + sha256Of(kContent).toLatin1());
    QCOMPARE(asked[0].header("referer"), fake.root().toLatin1());
    QVERIFY(asked[0].header("user-agent").contains("Chrome/40.0.2214.93"));
    QCOMPARE(fake.countTo(kApi), 0);
}

void TestVScanFlow::detectionsReplaceTheSummary()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(3, 70, "2024-01-31 09:05:00")});
    // Three detections on the site make the flow ask the API for the named engines. The API
    // answers with 3 detecting and 67 clean.
    fake.on("POST", kApi,
            {service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(3, 67))});
    ScanFixture f(bc::test::configFor(fake.root()));
    EventLog log(f.list.events());
    const ScanTaskPtr task = f.add(QStringLiteral("bad.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportAsSitePositive));
    // The site's figures come first; the API follow-up then names the engines.
    QTRY_VERIFY(!task->data().permalink.isEmpty());
    const ScanTaskData d = task->data();
    // 67 clean plus the three Bad engines: the API's lists, not the site's totals.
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
    // The follow-up is multipart with its own boundary. The MD5 travels as a form field value
    // between a blank line and CR LF.
    QVERIFY(posts[0].header("content-type").endsWith("_MyVi_r_usInfo_boundary_"));
    QVERIFY(posts[0].body.contains("\r\n\r\n" + md5Of(kContent).toLatin1() + "\r\n"));
    QCOMPARE(posts[0].header("referer"), fake.root().toLatin1());
    // The task is announced through the results signal as well.
    QTRY_VERIFY(log.resultsFor.contains(task));
}

void TestVScanFlow::apiFollowUpFailsThenSchedulerAsks()
{
    FakeService fake;
    FakeService reports;
    // A second fake that stands for the report server; any POST to / succeeds.
    reports.on("POST", "/", {FakeReply(200, "ok")});
    fake.on("GET", kSiteReport, {service::siteKnown(2, 5, "2024-01-31 09:05:00")});
    // The first API answer is a 500, so the site-triggered follow-up fails. The scheduler's own
    // later request gets the finished report. That is why two API requests reach the fake and one
    // post counts against the quota.
    fake.on("POST", kApi,
            {FakeReply(500, "busy"),
             service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(2, 3))});
    // The report server's address ends in a slash, matching the fake's / route.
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
    // The finished report goes to the report server once.
    QTRY_COMPARE(reports.requests().size(), 1);
    const bc::test::RecordedRequest sent = reports.requests()[0];
    QCOMPARE(sent.header("user-agent"), QByteArray("Windows-RSS-Platform"));
    QVERIFY(sent.header("content-type").isEmpty());
    // Split on LF: every line ends in CR LF, so each piece but the last keeps a trailing CR. The
    // second piece is the MD5.
    const QList<QByteArray> lines = sent.body.split('\n');
    QCOMPARE(lines.size(), 7); // six lines and the empty rest after the last CR LF
    QCOMPARE(lines[1], md5Of(kContent).toLatin1() + "\r");
    QVERIFY(sent.body.endsWith("Bad0=Trojan.Gen.0\r\nBad1=Trojan.Gen.1\r\n"));
}

void TestVScanFlow::apiFollowUpWithoutFigures()
{
    // The site saw detections; the API report names the engines but leaves out its
    // figures. The named engines are kept, not sized away to nothing.
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(2, 5, "2024-01-31 09:05:00")});
    // Built from the full finished report, then stripped of its positives and total members.
    QJsonObject report =
        QJsonDocument::fromJson(
            service::finishedReport(md5Of(kContent), sha256Of(kContent), enginesWith(2, 3)))
            .object();
    report.remove(QStringLiteral("positives"));
    report.remove(QStringLiteral("total"));
    // Served as compact JSON; the task must still end with two detecting and three clean engines.
    fake.on("POST", kApi, {QJsonDocument(report).toJson(QJsonDocument::Compact)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("bad.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportAsSitePositive));
    QTRY_VERIFY(!task->data().permalink.isEmpty());
    const ScanTaskData d = task->data();
    QCOMPARE(d.scansPositive.size(), 2);
    for (const EngineResult &e : d.scansPositive)
        QVERIFY(e.detected && e.name.startsWith(u"Bad"));
    QCOMPARE(d.scansNegative.size(), 3);
}

void TestVScanFlow::unknownFileIsUploadedAndPolled()
{
    FakeService fake;
    const QString uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    // The site does not know the file. Its answer gives the upload address and the remote address
    // that the upload form must carry.
    fake.on("GET", kSiteReport, {service::siteUnknown(uploadUrl, "198.51.100.7")});
    // The upload is redirected to the poll address with an id. The fake then answers four polls in
    // turn: queued, analysing with 20 engines, analysing with 45, and completed with 70.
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
    // A completed analysis leaves both progress values full.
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
    // The content type text is compared exactly, including the two spaces before boundary.
    QVERIFY(type.startsWith("multipart/form-data;  boundary="));
    // The boundary is everything after the first equals sign of the header.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    QVERIFY(boundary.endsWith("_xXx_send_boundary_xXx"));
    // The file part: its name, the executable content type, the raw bytes, then a blank line
    // before the next boundary.
    QVERIFY(
        uploads[0].body.contains("filename=\"new.exe\"\r\nContent-Type: application/x-msdownload"
                                 "\r\n\r\n" +
                                 kContent + "\r\n\r\n--" + boundary + "\r\n"));
    // Rebuilds the expected multipart head and tail with uploadFrame from the same fields and
    // boundary. The sent body must then equal head + content + tail byte for byte.
    UploadForm form;
    form.fileName = "new.exe";
    form.remoteAddr = "198.51.100.7";
    form.sha256 = sha256Of(kContent).toLatin1();
    // The form's date is the file's modification time as formatted by uploadTimeText.
    form.lastModified = uploadTimeText(QFileInfo(task->fileName()).lastModified()).toLatin1();
    const UploadFrame frame = uploadFrame(form, boundary);
    QCOMPARE(uploads[0].body, frame.head + kContent + frame.tail);
    // The upload's cookie goes with every poll.
    const auto polls = fake.requestsTo(kPoll);
    QCOMPARE(polls.size(), 4);
    for (const auto &p : polls)
        QCOMPARE(p.header("cookie"), QByteArray("upload_session=s1"));
    // 20, then 45, then 70 engines: 60, 85, 100.
    QTRY_VERIFY(log.progress.contains(100));
    // Checks that 10, 60, 85 and 100 appear in this order, with any other values allowed between
    // them. For progress 10, 10, 60, 85, 100 the index walks to 4 and the check passes; 60
    // arriving before any 10 would leave it short.
    const QList<int> wanted{10, 60, 85, 100};
    qsizetype at = 0;
    for (int p : log.progress)
        if (at < wanted.size() && p == wanted[at])
            ++at;
    // On failure the message lists every value seen, joined by commas.
    QVERIFY2(at == wanted.size(), qPrintable(QStringLiteral("progress seen: %1").arg([&] {
                 QStringList s;
                 for (int p : log.progress)
                     s << QString::number(p);
                 return s.join(u',');
             }())));
}

void TestVScanFlow::largeFileIsStreamed()
{
    // Read from disk while it is sent, in many pieces; the server gets every byte.
    FakeService fake;
    const QString uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    fake.on("GET", kSiteReport, {service::siteUnknown(uploadUrl, "1.2.3.4")});
    fake.on("POST", kUpload, {redirect(kPoll)});
    fake.on("GET", kPoll, {service::analysis("completed", enginesWith(0, 3))});
    ScanFixture f(bc::test::configFor(fake.root()));
    // 12 MiB plus 3 bytes, filled from a multiplicative hash of each index. The bytes vary, so a
    // misplaced or repeated piece would not match.
    QByteArray content(12 * 1024 * 1024 + 3, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 2654435761u) >> 13);
    const ScanTaskPtr task = f.add(QStringLiteral("large.bin"), content);
    // The whole flow is allowed 60 seconds here.
    QVERIFY(f.reaches(task, ScanState::WebComplete, 60000));
    const auto uploads = fake.requestsTo(kUpload);
    QCOMPARE(uploads.size(), 1);
    const QByteArray &body = uploads[0].body;
    // The content is taken to start after the first blank line of the body, and it must be
    // followed by CR LF CR LF.
    const qsizetype start = body.indexOf("\r\n\r\n") + 4;
    QCOMPARE(body.mid(start, content.size()), content);
    QCOMPARE(body.mid(start + content.size(), 4), QByteArray("\r\n\r\n"));
}

void TestVScanFlow::analysisPageEndsTheUpload()
{
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteUnknown(fake.root() + QString::fromLatin1(kUpload), "1.2.3.4")});
    fake.on("POST", kUpload, {redirect(kPoll)});
    // The poll answers an HTML analysis page, marked by its text/html content type, instead of
    // JSON. The page reports 4 of 66 and a scan date.
    FakeReply page(200, service::analysisPage(4, 66, "2024-02-01 10:00:00"));
    page.contentType = "text/html";
    fake.on("GET", kPoll, {page});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("page.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    const ScanTaskData d = task->data();
    QCOMPARE(d.positives, 4);
    QCOMPARE(d.total, 66);
    // The page gives only figures: one summary entry named after the count of detections, and 66 -
    // 4 = 62 clean entries.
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
    // The fake answers a number of 500s before the completed analysis. Five are retried until it
    // arrives; with six the task ends in Error before the completed reply is served.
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
    // Runs the scheduler until the task is in a final state, whichever it is.
    QVERIFY(f.runUntil([&] { return isFinal(task->state()); }));
    QCOMPARE(task->state(), state);
}

void TestVScanFlow::rescanFindsANewerAnalysis()
{
    FakeService fake;
    // Three site answers in turn: the first scan, a first rescan poll that still shows the old
    // date, and a newer analysis with one detection.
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
    // The old analysis date is kept from the first scan's date.
    QCOMPARE(task->data().oldAnalysisDate, QDateTime(QDate(2024, 1, 31), QTime(9, 5)));
    // The first poll sees the old analysis and changes nothing; a later one the new.
    QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) >= 2; }));
    QVERIFY(f.reaches(task, ScanState::ReportAsSitePositive));
    // Three site requests in all: the scan and two rescan polls.
    QCOMPARE(fake.countTo(kSiteReport), 3);
    QCOMPARE(task->data().scanDate, QStringLiteral("2024-02-01 11:00:00"));
    // The API follow-up replaces the site's summary entry with the named engine.
    QTRY_COMPARE(task->data().scansPositive.value(0).name, QStringLiteral("Bad0"));
    // 69 clean, as the API listed them.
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
    // The fake keeps answering the old analysis, so the polls go on without leaving
    // ReportAfterRescan.
    QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) >= 3; }));
    QCOMPARE(task->state(), ScanState::ReportAfterRescan);
    // 599 s on the fixture's clock still leaves the task waiting. One more second ends the rescan
    // in Error, so the limit falls at 600 s after the rescan began.
    f.clock->advance(599 * 1000);
    for (int i = 0; i < 6; ++i)
        f.scheduler.runPass();
    // Waits for any running poll to finish before the state is checked.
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
    // Each row is one API answer and the state it leaves the task in. A 204 gives None and an
    // unknown file gives ScanNeed. A 403 and unreadable or oversized answers end in Error. A 500
    // or a readable answer that names nothing keeps ReportAfterScan, so the task is asked again.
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
    // 50 000 nested unclosed brackets.
    QTest::newRow("deep json") << 200 << QByteArray(50000, '[') << ScanState::Error;
    // Ten bytes over kMaxAnswerBytes.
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
    // Skips the site step: the task starts where an API request is due, with both hashes known, so
    // the one pass below sends it.
    task->modify([](ScanTaskData &d) {
        d.state = ScanState::ReportAfterScan;
        d.md5 = md5Of(kContent);
        d.sha256 = sha256Of(kContent);
    });
    f.scheduler.runPass();
    // Report is the state while the request is out; this waits until the answer moves the task on.
    QTRY_VERIFY(task->state() != ScanState::Report);
    QCOMPARE(task->state(), state);
    QCOMPARE(f.list.postsRecorded(), 1);
    const auto posts = fake.requestsTo(kApi);
    QCOMPARE(posts.size(), 1);
    // The built-in key is sent as the apikey form field.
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
        // Each task gets distinct contents and is set straight to Report with a given MD5.
        batch.append(f.add(QStringLiteral("b%1.exe").arg(i), QByteArray::number(i)));
        batch.last()->modify([&](ScanTaskData &d) {
            d.state = ScanState::Report;
            d.md5 = md5s[i];
        });
    }
    // All three go in one post, counted once.
    QVERIFY(f.list.sendMultiRequest(batch));
    QCOMPARE(f.list.postsRecorded(), 1);
    QTRY_VERIFY(batch[2]->state() != ScanState::Report);
    QCOMPARE(batch[0]->state(), ScanState::ReportComplete);
    QCOMPARE(batch[0]->data().scansPositive.size(), 1);
    QCOMPARE(batch[1]->state(), ScanState::ScanNeed);
    // The first task is finished; the second is unknown and so waits for an upload.
    QCOMPARE(batch[2]->state(), ScanState::ReportAfterScan);
    const auto posts = fake.requestsTo(kApi);
    QCOMPARE(posts.size(), 1);
    // The MD5s travel in one field, joined by comma and space.
    QVERIFY(
        posts[0].body.contains("\r\n\r\n" + md5s.join(QStringLiteral(", ")).toLatin1() + "\r\n"));
    // An empty batch and a six-task batch holding each task twice are both refused, and neither
    // counts a post.
    QVERIFY(!f.list.sendMultiRequest({}));
    QVERIFY(!f.list.sendMultiRequest(batch + batch));
    QCOMPARE(f.list.postsRecorded(), 1);
}

void TestVScanFlow::refusedConnection()
{
    // Port 9 on the loopback address, where the test expects no listener, so every connection is
    // refused.
    ScanFixture f(bc::test::configFor(QStringLiteral("http://127.0.0.1:9")));
    EventLog log(f.list.events());
    // One task goes through the API path, the other through the site path; each failure sends one
    // net-problem notice.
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

void TestVScanFlow::stalledServiceEndsInError()
{
    // A service that takes the request and never answers must not keep the task
    // working for ever.
    FakeService fake;
    // The reply is held for 120 s while the idle timeout is cut to 1 s.
    fake.on("GET", kSiteReport, {FakeReply(200, "{}", 120000)});
    ScanTimings timings = bc::test::fastTimings();
    timings.idleTimeoutMs = 1000;
    ScanFixture f(bc::test::configFor(fake.root()), timings);
    EventLog log(f.list.events());
    const ScanTaskPtr task = f.add(QStringLiteral("s.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::Error));
    // No answer was ever sent, so the idle timeout alone ended the request.
    QCOMPARE(fake.answersSent(), 0);
    QTRY_COMPARE(log.netProblems, 1);
}

void TestVScanFlow::siteAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ScanState>("state");
    QTest::newRow("not found") << 404 << QByteArray("{}") << ScanState::Error;
    QTest::newRow("html") << 200 << QByteArray("<html>") << ScanState::Error;
    // 3000 nested object openings.
    QTest::newRow("deep json") << 200 << QByteArray("{\"a\":").repeated(3000) << ScanState::Error;
    QTest::newRow("array") << 200 << QByteArray("[true]") << ScanState::Error;
    // An object without the expected members is read as an unknown file that needs an upload.
    QTest::newRow("missing members") << 200 << QByteArray("{}") << ScanState::ScanNeed;
    // A known file whose ratio cannot be used still ends as a negative report.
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
    // Waits until the task leaves the hashing and site-report states.
    QVERIFY(f.runUntil([&] {
        const ScanState s = task->state();
        return s != ScanState::None && s != ScanState::GettingHash && s != ScanState::HaveHash &&
               s != ScanState::ReportAsSite;
    }));
    QCOMPARE(task->state(), state);
    // A claimed total of two billion must not grow the clean list past 1000 entries.
    QVERIFY(task->data().scansNegative.size() <= 1000);
}

void TestVScanFlow::uploadGoesNowhereElse_data()
{
    QTest::addColumn<QString>("uploadUrl");
    QTest::addColumn<QByteArray>("location");
    // Upload and poll addresses off the fake's host or scheme, and a redirect without Location.
    // Each must end in Error without any poll.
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
    // Rows without an upload address use the fake's own, so only the poll location differs.
    if (uploadUrl.isEmpty())
        uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    fake.on("GET", kSiteReport, {service::siteUnknown(uploadUrl, "1.2.3.4")});
    // The empty location row gets a bare 302 with no Location or cookie.
    fake.on("POST", kUpload, {location.isEmpty() ? FakeReply(302) : redirect(location)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("u.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::Error));
    QCOMPARE(fake.countTo(kPoll), 0);
}

void TestVScanFlow::unsendableFileFailsTheUpload_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "removed";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("a pipe in its place") << "pipe";
    QTest::newRow("grown past the limit") << "grown";
}

void TestVScanFlow::unsendableFileFailsTheUpload()
{
    QFETCH(QString, change);
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteUnknown(fake.root() + QString::fromLatin1(kUpload), "1.2.3.4")});
    fake.on("POST", kUpload, {redirect(kPoll)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("v.exe"), kContent);
    // The task waits in ScanNeed, and the file is changed before its upload starts.
    QVERIFY(f.runUntil([&] { return task->state() == ScanState::ScanNeed; }));
    const QString path = task->fileName();
    if (change == u"grown") {
        // One byte over the scan size limit.
        QVERIFY(QFile::resize(path, kScanSizeLimit + 1));
    } else {
        QVERIFY(QFile::remove(path));
        if (change == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (change == u"pipe")
            QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
    }
    QVERIFY(f.reaches(task, ScanState::Error));
    // Nothing at all reached the upload path.
    QCOMPARE(fake.countTo(kUpload), 0);
}

void TestVScanFlow::stopInEveryStoppableState_data()
{
    // Each row gives the state to stop in, the path whose answer the fake holds, and the pause
    // between polls. Rows with no path stop in a waiting state or a pause.
    QTest::addColumn<ScanState>("state");
    QTest::addColumn<QByteArray>("slowPath"); // where the fake holds its answer
    QTest::addColumn<int>("pollPauseMs");
    QTest::newRow("site report") << ScanState::ReportAsSite << kSiteReport << 10;
    QTest::newRow("api report") << ScanState::Report << kApi << 10;
    QTest::newRow("uploading") << ScanState::WebAnswer << kUpload << 10;
    QTest::newRow("polling the analysis") << ScanState::WebAnswer << kPoll << 10;
    // A two-minute pause and no held answer: the stop lands between polls.
    QTest::newRow("pause between polls") << ScanState::WebAnswer << QByteArray() << 120000;
    QTest::newRow("reanalysis request") << ScanState::RescanRequest << kReanalyse << 10;
    QTest::newRow("rescan poll") << ScanState::ReportAfterRescan << kSiteReport << 10;
    QTest::newRow("upload waiting") << ScanState::ScanNeed << QByteArray() << 10;
    QTest::newRow("rescan waiting") << ScanState::RescanNeed << QByteArray() << 10;
}

void TestVScanFlow::stopInEveryStoppableState()
{
    QFETCH(ScanState, state);
    QFETCH(QByteArray, slowPath);
    QFETCH(int, pollPauseMs);
    FakeService fake;
    const QString uploadUrl = fake.root() + QString::fromLatin1(kUpload);
    // Held far longer than the test waits: only Stop ends the transfer.
    const auto slow = [&](const QByteArray &path, FakeReply reply) {
        if (path == slowPath)
            reply.delayMs = 120000;
        return reply;
    };
    fake.on("GET", kSiteReport, {slow(kSiteReport, service::siteUnknown(uploadUrl, "1.2.3.4"))});
    fake.on("POST", kApi, {slow(kApi, service::unknownReport("x"))});
    fake.on("POST", kUpload, {slow(kUpload, redirect(kPoll))});
    fake.on("GET", kPoll, {slow(kPoll, service::analysis("analysing", {}))});
    fake.on("GET", kReanalyse, {slow(kReanalyse, FakeReply(200, "{}"))});
    ScanTimings timings = bc::test::fastTimings();
    timings.pollPauseMs = pollPauseMs;
    ScanFixture f(bc::test::configFor(fake.root()), timings);
    const ScanTaskPtr task = f.add(QStringLiteral("stop.exe"), kContent);
    // Only the pause row counts as pausing, by its pause above one second.
    const bool pausing = pollPauseMs > 1000;
    // States only reached after a report or a rescan are set up directly. Report starts from
    // ReportAfterScan, RescanRequest from RescanNeed, and the rest from the state itself. Each
    // gets hashes, a reanalysis address on the fake and a rescan start at the clock's now.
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
        // Stop while the job waits on the fake (or in its pause), not before.
        if (pausing)
            return fake.countTo(kPoll) > 0;
        return slowPath.isEmpty() || fake.countTo(slowPath) > 0;
    }));
    // Rows that hold an answer must have a job when Stop comes; this is checked below.
    const bool hadJob = task->currentJob() != nullptr;
    f.list.stop(task);
    QCOMPARE(task->state(), ScanState::UserStop);
    // Three more passes give the scheduler the chance to restart anything it still thinks is due.
    for (int i = 0; i < 3; ++i)
        f.scheduler.runPass();
    // The job ends while the fake still holds its answer (or the pause has minutes to
    // go): nothing but the Stop can have ended it.
    QTRY_VERIFY(!task->currentJob());
    QVERIFY(hadJob || slowPath.isEmpty());
    if (!slowPath.isEmpty())
        QCOMPARE(fake.countTo(slowPath), 1);
    QCOMPARE(task->state(), ScanState::UserStop);
}

void TestVScanFlow::stopOneTaskOfABatch()
{
    // Stop aborts the batch's one request; the other tasks are asked again later, not
    // left in Report for good.
    FakeService fake;
    // An empty array held for 120 s, so the batch's one request is still out at Stop.
    fake.on("POST", kApi, {FakeReply(200, "[]", 120000)});
    ScanFixture f(bc::test::configFor(fake.root()));
    QList<ScanTaskPtr> batch;
    for (int i = 0; i < 3; ++i) {
        batch.append(f.add(QStringLiteral("b%1.exe").arg(i), QByteArray::number(i)));
        batch.last()->modify([](ScanTaskData &d) {
            d.state = ScanState::Report;
            d.md5 = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
        });
    }
    QVERIFY(f.list.sendMultiRequest(batch));
    QTRY_COMPARE(fake.countTo(kApi), 1);
    f.list.stop(batch[1]);
    QTRY_VERIFY(!batch[1]->currentJob());
    QCOMPARE(batch[0]->state(), ScanState::ReportAfterScan);
    QCOMPARE(batch[1]->state(), ScanState::UserStop);
    QCOMPARE(batch[2]->state(), ScanState::ReportAfterScan);
    // The fake never answered, so the stop alone ended the request.
    QCOMPARE(fake.answersSent(), 0);
}

void TestVScanFlow::rescanDuringAJobIsKept_data()
{
    QTest::addColumn<QByteArray>("path"); // the request whose answer comes after the Rescan
    QTest::newRow("api report finishes") << kApi;
    QTest::newRow("upload is refused") << kUpload;
}

void TestVScanFlow::rescanDuringAJobIsKept()
{
    QFETCH(QByteArray, path);
    FakeService fake;
    fake.on("GET", kSiteReport,
            {service::siteUnknown(fake.root() + QString::fromLatin1(kUpload), "1.2.3.4")});
    // The refused upload and the finished API report each arrive 1.5 s after their requests, which
    // leaves time for the Rescan to come first.
    fake.on("POST", kUpload, {FakeReply(500, "no", 1500)});
    fake.on(
        "POST", kApi,
        {FakeReply(200, service::finishedReport(md5Of(kContent), "s", enginesWith(1, 2)), 1500)});
    ScanFixture f(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("r.exe"), kContent);
    // The API row skips the site step and starts where an API request is due.
    if (path == kApi)
        task->modify([](ScanTaskData &d) {
            d.state = ScanState::ReportAfterScan;
            d.md5 = md5Of(kContent);
        });
    // Rescan while the chosen request waits for its answer.
    QVERIFY(f.runUntil([&] { return fake.countTo(path) == 1; }));
    f.list.rescan(task);
    // The late answer must not overwrite what the user asked for.
    QTRY_VERIFY(fake.answersSent() >= 1 && !task->currentJob());
    // The task keeps the state Rescan gave it, whatever the answer said.
    QCOMPARE(task->state(), ScanState::RescanNeed);
}

void TestVScanFlow::clearedListKeepsTasksForTheirJobs()
{
    FakeService fake;
    // The site answer, with detections, is held one second, so the task is still busy when the
    // list is cleared.
    fake.on("GET", kSiteReport,
            {FakeReply(200, service::siteKnown(2, 9, "2024-01-31 09:05:00"), 1000)});
    fake.on("POST", kApi, {service::finishedReport(md5Of(kContent), "s", enginesWith(2, 7))});
    ScanFixture f(bc::test::configFor(fake.root()));
    // Watches the task's lifetime without keeping it alive.
    std::weak_ptr<ScanTask> weak;
    {
        // The test's own pointer lives only in this block.
        const ScanTaskPtr task = f.add(QStringLiteral("c.exe"), kContent);
        weak = task;
        QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) == 1; }));
    }
    f.list.clear();
    QCOMPARE(f.list.size(), 0);
    // The site job and its API follow-up still write the task: it lives until they end.
    QVERIFY(!weak.expired());
    // Once the jobs end, the last owner goes and the task is freed.
    QTRY_VERIFY(weak.expired());
    // The API follow-up still went out after the clear.
    QCOMPARE(fake.countTo(kApi), 1);
}

void TestVScanFlow::quotaOfFourPostsAMinute()
{
    FakeService fake;
    // Every API answer is a queued report, so each waiting task stays due and keeps asking.
    fake.on("POST", kApi, {service::queuedReport("x")});
    fake.on("GET", kSiteReport, {service::siteKnown(0, 70, "2024-01-31 09:05:00")});
    ScanFixture f(bc::test::configFor(fake.root()));
    QList<ScanTaskPtr> waiting;
    // Five tasks are all due for an API request, one more than the quota allows.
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
    // Four posts are let out, and 20 more passes still send no fifth.
    QVERIFY(f.runUntil([&] { return f.list.postsRecorded() == 4; }));
    for (int i = 0; i < 20; ++i)
        f.scheduler.runPass();
    QTRY_COMPARE(fake.countTo(kApi), 4);
    QCOMPARE(f.list.postsRecorded(), 4);
    // Nothing else starts meanwhile, not even hashing a new file.
    const ScanTaskPtr fresh = f.add(QStringLiteral("fresh.exe"), "new");
    // Two site requests show the scheduler kept running while the new file sat in None.
    QVERIFY(f.runUntil([&] { return fake.countTo(kSiteReport) >= 2; }));
    QCOMPARE(fresh->state(), ScanState::None);
    QCOMPARE(fake.countTo(kApi), 4);
    // The four posts were made at one clock time. A pass 60 001 ms later still starts nothing for
    // the new file; one more millisecond lets the fifth post out.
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
    // After shutdown, every request ever made can be checked.
    f.list.shutdown();
    // Only the API was asked: nothing went to any other path of any server.
    for (const auto &r : fake.requests())
        QCOMPARE(r.target, kApi);
}

void TestVScanFlow::nothingLeavesBeforeAScan()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(0, 70, "2024-01-31 09:05:00")});
    ScanFixture f(bc::test::configFor(fake.root()));
    // A list and its scheduler with nothing to scan, and files that are never sent.
    for (int i = 0; i < 10; ++i)
        f.scheduler.runPass();
    QFile large(f.dir.filePath(QStringLiteral("large.bin")));
    // One byte over the size limit, so adding it marks it TooLarge at once.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(kScanSizeLimit + 1));
    large.close();
    f.list.addPath(large.fileName());
    QCOMPARE(f.list.tasks().last()->state(), ScanState::TooLarge);
    // A task added already in Error.
    f.list.addTask(
        std::make_shared<ScanTask>(f.dir.filePath(QStringLiteral("x")), ScanState::Error));
    for (int i = 0; i < 10; ++i)
        f.scheduler.runPass();
    f.list.shutdown();
    QVERIFY(fake.requests().isEmpty());

    // The same scheduler reaches the fake once a file is to be scanned.
    ScanFixture g(bc::test::configFor(fake.root()));
    const ScanTaskPtr task = g.add(QStringLiteral("a.exe"), kContent);
    QVERIFY(g.reaches(task, ScanState::ReportAsSiteNegative));
    // A single site request: the negative report needs no API follow-up.
    QCOMPARE(fake.requests().size(), 1);
}

namespace {
// Shared with keepMessage, which may run on threads other than the test's.
QMutex g_logLock;
QStringList g_log;
// Keeps every message text under the lock, ignoring type and context.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_logLock);
    g_log.append(message);
}
} // namespace

void TestVScanFlow::apiKeyNeverLogged()
{
    // 64 hex characters, the pattern written twice.
    const QString key = QStringLiteral("00112233445566778899aabbccddeeff").repeated(2);
    FakeService fake;
    fake.on("GET", kSiteReport, {service::siteKnown(1, 3, "2024-01-31 09:05:00")});
    // The API answers 500, so the flow keeps asking and produces more requests and log lines.
    fake.on("POST", kApi, {FakeReply(500, "busy")});
    ServiceConfig config = bc::test::configFor(fake.root());
    config.apiKey = key;
    // Turns on debug output for the brindlecap categories so the vscan lines are produced.
    QLoggingCategory::setFilterRules(QStringLiteral("brindlecap.debug=true"));
    // The previous handler is kept and put back only after the fixture is gone, so late messages
    // from its threads are still caught.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        ScanFixture f(config);
        const ScanTaskPtr task = f.add(QStringLiteral("k.exe"), kContent);
        // The site report, its API follow-up, then the scheduler's own API request.
        QVERIFY(f.runUntil([&] { return fake.countTo(kApi) >= 2; }));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("brindlecap.debug=false"));
    // The key really left in every API post, so the log had a chance to show it.
    for (const auto &post : fake.requestsTo(kApi))
        QVERIFY(post.body.contains(key.toLatin1()));
    QMutexLocker lock(&g_logLock);
    // At least three vscan lines, so the check below has something to look at.
    QVERIFY(g_log.filter(QStringLiteral("vscan:")).size() >= 3);
    for (const QString &line : std::as_const(g_log))
        QVERIFY2(!line.contains(key, Qt::CaseInsensitive), qPrintable(line));
}

void TestVScanFlow::schedulerThreadEndsCleanly()
{
    FakeService fake;
    fake.on("GET", kSiteReport, {FakeReply(200, "{}", 120000)});
    {
        ScanFixture f(bc::test::configFor(fake.root()));
        const ScanTaskPtr task = f.add(QStringLiteral("t.exe"), kContent);
        // Runs the scheduler on its own thread instead of passes driven by the test.
        f.scheduler.start();
        QTRY_COMPARE(fake.countTo(kSiteReport), 1);
        QCOMPARE(task->state(), ScanState::ReportAsSite);
        // Stop returns with the thread finished.
        f.scheduler.stop();
        QVERIFY(!f.scheduler.isRunning());
        // The list ends its jobs with it, though the fake still holds the answer.
    }
    // After the fixture is gone the held answer was never sent: the request ended with the list.
    QCOMPARE(fake.answersSent(), 0);
}

QTEST_GUILESS_MAIN(TestVScanFlow)
#include "test_vscan_flow.moc"
