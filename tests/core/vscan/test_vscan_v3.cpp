// Tasks driven through their states over the service's API v3, against the local fake.
#include "scan_fixture.h"

#include "common/isolated_environment.h"
#include "core/platform/registry.h"
#include "core/settings/settings.h"
#include "core/vscan/api_report.h"
#include "core/vscan/scan_notice.h"
#include "core/vscan/service_config.h"
#include "core/vscan/v3_json.h"
#include "core/vscan/v3_upload_job.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>

using namespace bc::vscan;
using bc::test::FakeReply;
using bc::test::FakeService;
using bc::test::ScanFixture;
namespace service = bc::test::service;
namespace v3 = bc::test::service::v3;

namespace {

// Sixty-four hex characters, made by repeating a sixteen-character string four times. The value is
// distinctive, so a plain substring search finds it if it leaks into a request target, body,
// header or log line.
const QString kKey = QStringLiteral("0123456789abcdef").repeated(4);
// The trailing slash sets this apart from kFilesRoot. countOf compares whole targets, so a lookup
// under this prefix with a hash appended is never counted as an upload to kFilesRoot.
const QByteArray kFiles = "/api/v3/files/";
const QByteArray kFilesRoot = "/api/v3/files";
const QByteArray kUploadUrl = "/api/v3/files/upload_url";
// Polls go to this prefix with the analysis id appended, as the last-target check in
// unknownFileIsUploadedAndPolled expects.
const QByteArray kAnalyses = "/api/v3/analyses/";
// The fake's upload address is built from fake.root() plus this path, so the one-time upload stays
// on the service's own origin.
const QByteArray kOneTime = "/upload/one-time/AMmfu6b";
// sha256Of hashes this content to form the lookup path. The fake's file answers are registered
// under that same hash, so a mismatch would show up as a wrong permalink or target.
const QByteArray kContent = "MZ sample file body\r\n\x00\x01";
// The id contains ':' and '=' yet is expected to be accepted and sent verbatim in the poll target.
// By contrast, ids containing a space or "../" are expected to be refused.
const QString kAnalysisId = QStringLiteral("NjY0MjRlOTFjMDIy:MTQ3NTA0ODI3Nw==");

// Gives lowercase hex, because QByteArray::toHex writes lowercase. That is the form compared
// against request targets and the permalink tail.
QString sha256Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// The fake's root is the service address and kKey is marked as the user's own key.
// withoutOwnKeyNothingIsSent shows that with ownKey false no request is made at all.
ServiceConfig v3Config(const QString &root)
{
    ServiceConfig c = bc::test::configFor(root);
    c.protocol = ServiceProtocol::ApiV3;
    c.apiKey = kKey;
    c.ownKey = true;
    return c;
}

// The detecting engines are appended after the clean ones and named Bad0, Bad1… with results
// Trojan.Gen.0, Trojan.Gen.1…. For example, enginesWith(3, 60) leads knownFiles to expect 63
// engines in total, 3 of them positive.
QList<service::Engine> enginesWith(int detecting, int clean)
{
    QList<service::Engine> engines = service::cleanEngines(clean, detecting);
    for (int i = 0; i < detecting; ++i)
        engines.append({QStringLiteral("Bad%1").arg(i), QStringLiteral("Trojan.Gen.%1").arg(i)});
    return engines;
}

// Both the method and the whole target must match. A request to kFiles plus a hash is therefore
// not counted under kFiles itself, and a GET to kFilesRoot is not counted as the POST upload.
int countOf(const FakeService &fake, const QByteArray &method, const QByteArray &path)
{
    int n = 0;
    for (const auto &r : fake.requests())
        n += r.method == method && r.target == path ? 1 : 0;
    return n;
}

// The key travels in the x-apikey header of every request and nowhere else.
void verifyKeyOnlyInHeader(const FakeService &fake)
{
    const QList<bc::test::RecordedRequest> requests = fake.requests();
    // Without at least one request, the loop below would pass vacuously.
    QVERIFY(!requests.isEmpty());
    const QByteArray key = kKey.toLatin1();
    for (const auto &r : requests) {
        // Every request, including uploads and polls, must carry exactly this key in x-apikey.
        QCOMPARE(r.header("x-apikey"), key);
        QVERIFY2(!r.target.contains(key), r.target.constData());
        QVERIFY(!r.body.contains(key));
        // Each header is a name/value pair. The key may appear only as the value of x-apikey,
        // never inside any other header.
        for (const auto &[name, value] : r.headers)
            QVERIFY2(name == "x-apikey" || !value.contains(key), name.constData());
    }
}

// The message handler can be called from any thread that logs, so appends to g_log are serialised
// through this mutex.
QMutex g_logLock;
QStringList g_log;
// Once installed as the Qt message handler, this keeps every message and prints nothing, so
// keyNeverLogged can scan all output afterwards.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_logLock);
    g_log.append(message);
}

// Records the notice texts and the number of network-problem signals. The connections are queued,
// so the counts change only when the test thread's event loop runs; this is why the checks on them
// use QTRY_.
struct Notices : QObject
{
    explicit Notices(ScanEvents *events)
    {
        connect(
            events, &ScanEvents::notice, this, [this](const QString &t) { texts.append(t); },
            Qt::QueuedConnection);
        connect(
            events, &ScanEvents::netProblem, this, [this] { ++netProblems; }, Qt::QueuedConnection);
    }
    QStringList texts;
    int netProblems = 0;
};

} // namespace

// QTest runs the private slots in order of declaration. Each *_data slot supplies the rows for the
// test slot with the same name.
class TestVScanV3 : public QObject
{
    Q_OBJECT
private slots:
    void knownFiles_data();
    void knownFiles();
    void unknownFileIsUploadedAndPolled();
    void keyNeverLogged();
    void largeFileGoesThroughTheUploadAddress();
    void uploadAddressElsewhereSendsNothing_data();
    void uploadAddressElsewhereSendsNothing();
    void rescanCompletes();
    void rescanOfAnUnknownFileUploads();
    void quotaExceededBacksOff();
    void fourRequestsAMinute();
    void keyRefused_data();
    void keyRefused();
    void withoutOwnKeyNothingIsSent();
    void refusedConnection();
    void badReports_data();
    void badReports();
    void badAnalyses_data();
    void badAnalyses();
    void stopInEveryStoppableState_data();
    void stopInEveryStoppableState();
    void verdictReading();
    void protocolFollowsTheKey_data();
    void protocolFollowsTheKey();
};

void TestVScanV3::knownFiles_data()
{
    QTest::addColumn<int>("detecting");
    QTest::addColumn<int>("clean");
    // Seventy clean engines and no detections; the expected total is 70.
    QTest::newRow("clean") << 0 << 70;
    QTest::newRow("with detections") << 3 << 60;
}

// A file the service already knows needs only the lookup by hash. The task must reach
// ReportComplete after exactly one GET, with no upload and no poll.
void TestVScanV3::knownFiles()
{
    QFETCH(int, detecting);
    QFETCH(int, clean);
    FakeService fake;
    const QString sha = sha256Of(kContent);
    // The fake answers the lookup with a full report built from the row's engine counts.
    fake.on("GET", kFiles, {v3::file(sha, enginesWith(detecting, clean))});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("known.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    const ScanTaskData d = task->data();
    QCOMPARE(d.positives, detecting);
    QCOMPARE(d.total, detecting + clean);
    // Engines are split by verdict, so the two list sizes must match the row's counts exactly.
    QCOMPARE(d.scansPositive.size(), detecting);
    QCOMPARE(d.scansNegative.size(), clean);
    for (int i = 0; i < detecting; ++i) {
        const auto found = std::find_if(
            d.scansPositive.cbegin(), d.scansPositive.cend(),
            [&](const EngineResult &r) { return r.name == QStringLiteral("Bad%1").arg(i); });
        QVERIFY(found != d.scansPositive.cend());
        QVERIFY(found->detected);
        QCOMPARE(found->result, QStringLiteral("Trojan.Gen.%1").arg(i));
        // Each detecting engine must also keep its version from the fake's report.
        QCOMPARE(found->version, QStringLiteral("1.0"));
    }
    for (const EngineResult &r : d.scansNegative)
        QVERIFY(!r.detected && r.result.isEmpty() && r.name.startsWith(u"Engine"));
    QCOMPARE(d.scanDate, QStringLiteral("2024-01-31 09:06:40"));
    // The permalink is the service root followed by /gui/file/ and the content's hash.
    QCOMPARE(d.permalink, fake.root() + QStringLiteral("/gui/file/") + sha);
    // Only one request, the lookup, may have been made.
    QCOMPARE(fake.requests().size(), 1);
    QCOMPARE(fake.requests()[0].target, kFiles + sha.toLatin1());
    verifyKeyOnlyInHeader(fake);
}

void TestVScanV3::unknownFileIsUploadedAndPolled()
{
    FakeService fake;
    const QString sha = sha256Of(kContent);
    fake.on("GET", kFiles, {v3::error(404, "NotFoundError", "File not found")});
    fake.on("POST", kFilesRoot, {v3::analysisRef(kAnalysisId)});
    fake.on("GET", kAnalyses,
            {v3::analysis(kAnalysisId, "queued"), v3::analysis(kAnalysisId, "in-progress"),
             v3::analysis(kAnalysisId, "completed", enginesWith(2, 5))});
    ScanFixture f(v3Config(fake.root()));
    QList<int> progress;
    QObject::connect(
        f.list.events(), &ScanEvents::progress, &f.list, [&](int p) { progress.append(p); },
        Qt::QueuedConnection);
    const ScanTaskPtr task = f.add(QStringLiteral("new \"one\".exe"), kContent);
    // Five requests: the quota's minute has to pass once.
    QVERIFY(f.runUntil([&] {
        // Moving the clock one quota window forward on each check keeps the request limit from
        // holding the task: the lookup, the upload and three polls make five requests.
        f.clock->advance(f.list.context().timings.quotaWindowMs + 1);
        return task->state() == ScanState::WebComplete;
    }));
    const ScanTaskData d = task->data();
    QCOMPARE(d.positives, 2);
    QCOMPARE(d.total, 7);
    QCOMPARE(d.scansPositive.size(), 2);
    QCOMPARE(d.scansNegative.size(), 5);
    QCOMPARE(d.scanDate, QStringLiteral("2024-01-31 10:06:40"));
    QCOMPARE(d.permalink, fake.root() + QStringLiteral("/gui/file/") + sha);
    // Once completed, progress must read 100, and a progress signal with 100 must also be emitted.
    QCOMPARE(d.currentProgress, qint64(100));

    const auto posts = fake.requestsTo(kFilesRoot);
    const auto upload = std::find_if(posts.cbegin(), posts.cend(),
                                     [](const auto &r) { return r.method == "POST"; });
    QVERIFY(upload != posts.cend());
    QCOMPARE(upload->target, kFilesRoot);
    const QByteArray type = upload->header("content-type");
    QVERIFY(type.startsWith("multipart/form-data; boundary="));
    // The boundary is everything after the first '=' in the content-type value.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // The quote in the name cannot end the part's header early.
    QCOMPARE(upload->body,
             "--" + boundary +
                 "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"new %22one%22.exe\""
                 "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                 kContent + "\r\n--" + boundary + "--\r\n");
    // One poll for each queued answer: queued, in-progress and completed.
    QCOMPARE(fake.countTo(kAnalyses), 3);
    QCOMPARE(fake.requestsTo(kAnalyses).last().target, kAnalyses + kAnalysisId.toLatin1());
    // The progress signal is queued, so QTRY_ lets the event loop deliver it.
    QTRY_VERIFY(progress.contains(100));
    verifyKeyOnlyInHeader(fake);
}

void TestVScanV3::keyNeverLogged()
{
    FakeService fake;
    fake.on("GET", kFiles, {v3::error(404, "NotFoundError")});
    fake.on("POST", kFilesRoot, {v3::analysisRef(kAnalysisId)});
    fake.on("GET", kAnalyses, {v3::analysis(kAnalysisId, "completed", enginesWith(1, 1))});
    QLoggingCategory::setFilterRules(QStringLiteral("brindlecap.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        ScanFixture f(v3Config(fake.root()));
        const ScanTaskPtr task = f.add(QStringLiteral("k.exe"), kContent);
        QVERIFY(f.reaches(task, ScanState::WebComplete));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("brindlecap.debug=false"));
    QMutexLocker lock(&g_logLock);
    // At least three "vscan:" lines show that debug logging was really active; otherwise the key
    // check below would prove nothing.
    QVERIFY(g_log.filter(QStringLiteral("vscan:")).size() >= 3);
    // The key is hex, so the comparison ignores case in case a log line prints it in upper case.
    for (const QString &line : std::as_const(g_log))
        QVERIFY2(!line.contains(kKey, Qt::CaseInsensitive), qPrintable(line));
}

void TestVScanV3::largeFileGoesThroughTheUploadAddress()
{
    FakeService fake;
    fake.on("GET", kFiles, {v3::error(404, "NotFoundError")});
    fake.on("GET", kUploadUrl, {v3::uploadUrl(fake.root() + QString::fromLatin1(kOneTime))});
    fake.on("POST", kOneTime, {v3::analysisRef(kAnalysisId)});
    fake.on("GET", kAnalyses, {v3::analysis(kAnalysisId, "completed", enginesWith(0, 4))});
    ScanFixture f(v3Config(fake.root()));
    // One byte over the limit is the smallest size that must take this path.
    QByteArray big(kV3DirectUploadLimit + 1, '\0');
    // A marker byte every 4096 bytes makes the payload differ between blocks, so dropped or
    // reordered chunks fail the comparison below.
    for (qsizetype i = 0; i < big.size(); i += 4096)
        big[i] = char(i / 4096);
    const ScanTaskPtr task = f.add(QStringLiteral("big.bin"), big);
    // The timeout is raised to 60 seconds for the larger transfer.
    QVERIFY(f.reaches(task, ScanState::WebComplete, 60000));
    QCOMPARE(countOf(fake, "POST", kFilesRoot), 0);
    QCOMPARE(countOf(fake, "GET", kUploadUrl), 1);
    const auto sent = fake.requestsTo(kOneTime);
    QCOMPARE(sent.size(), 1);
    const QByteArray &body = sent[0].body;
    const QByteArray type = sent[0].header("content-type");
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // The payload starts right after the blank line that ends the part's header.
    const qsizetype start = body.indexOf("\r\n\r\n") + 4;
    QVERIFY(body.startsWith("--" + boundary + "\r\n"));
    // Besides the boundary itself, the trailer "\r\n--B--\r\n" is eight bytes. For a 10-byte
    // boundary, the body is therefore the header plus the payload plus 18 bytes.
    QCOMPARE(body.size(), start + big.size() + boundary.size() + 8);
    QVERIFY(body.mid(start, big.size()) == big);
    QVERIFY(body.endsWith("\r\n--" + boundary + "--\r\n"));
    verifyKeyOnlyInHeader(fake);
}

void TestVScanV3::uploadAddressElsewhereSendsNothing_data()
{
    // %1: the service's port; %2: the port of another server that would take the file.
    QTest::addColumn<QString>("address");
    QTest::newRow("another host name") << "http://localhost:%1/upload";
    QTest::newRow("another port") << "http://127.0.0.1:%2/upload";
    QTest::newRow("user info") << "http://user@127.0.0.1:%1/upload";
    QTest::newRow("another scheme") << "ftp://127.0.0.1:%1/upload";
    QTest::newRow("empty") << "";
}

// An upload address that differs from the service's origin in host name, port, user info or
// scheme, or that is empty, must end the task in Error without the file being posted anywhere.
void TestVScanV3::uploadAddressElsewhereSendsNothing()
{
    QFETCH(QString, address);
    FakeService fake;
    FakeService elsewhere;
    fake.on("GET", kFiles, {v3::error(404, "NotFoundError")});
    // The row's placeholders are filled with the fake's port and the other server's port.
    fake.on("GET", kUploadUrl,
            {v3::uploadUrl(QString(address)
                               .replace(QStringLiteral("%1"), QString::number(fake.port()))
                               .replace(QStringLiteral("%2"), QString::number(elsewhere.port())))});
    // Both servers would accept a POST. A file that was wrongly sent would therefore show up as a
    // recorded request rather than as a failed transfer.
    fake.on("POST", "/", {v3::analysisRef(kAnalysisId)});
    elsewhere.on("POST", "/", {v3::analysisRef(kAnalysisId)});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task =
        f.add(QStringLiteral("big.bin"), QByteArray(kV3DirectUploadLimit + 1, 'x'));
    QVERIFY(f.reaches(task, ScanState::Error, 60000));
    // The upload address is asked for exactly once; after that, only GETs may reach the service.
    QCOMPARE(countOf(fake, "GET", kUploadUrl), 1);
    for (const auto &r : fake.requests())
        QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(elsewhere.requests().size(), 0);
}

void TestVScanV3::rescanCompletes()
{
    FakeService fake;
    const QString sha = sha256Of(kContent);
    fake.on("GET", kFiles, {v3::file(sha, enginesWith(0, 5))});
    fake.on("POST", kFiles, {v3::analysisRef(kAnalysisId)});
    fake.on("GET", kAnalyses,
            {v3::analysis(kAnalysisId, "queued"),
             v3::analysis(kAnalysisId, "completed", enginesWith(1, 6))});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("again.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    QCOMPARE(task->data().positives, 0);
    f.list.rescan(task);
    // rescan changes the state at once, before any request is made.
    QCOMPARE(task->state(), ScanState::RescanNeed);
    // The task's state is read through QTRY_ only after both polls have been answered, because the
    // last answer is still processed after it arrives.
    QVERIFY(f.runUntil([&] { return fake.countTo(kAnalyses) == 2; }));
    QTRY_COMPARE(task->state(), ScanState::ReportComplete);
    const ScanTaskData d = task->data();
    QCOMPARE(d.positives, 1);
    QCOMPARE(d.total, 7);
    QCOMPARE(d.scansPositive.first().name, QStringLiteral("Bad0"));
    // The date and verdict now come from the new analysis, not from the first report.
    QCOMPARE(d.scanDate, QStringLiteral("2024-01-31 10:06:40"));
    QCOMPARE(countOf(fake, "POST", kFiles + sha.toLatin1() + "/analyse"), 1);
    verifyKeyOnlyInHeader(fake);
}

void TestVScanV3::rescanOfAnUnknownFileUploads()
{
    FakeService fake;
    const QString sha = sha256Of(kContent);
    fake.on("POST", kFiles, {v3::error(404, "NotFoundError")});
    fake.on("POST", kFilesRoot, {v3::analysisRef(kAnalysisId)});
    fake.on("GET", kAnalyses, {v3::analysis(kAnalysisId, "completed", enginesWith(0, 3))});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("gone.exe"), kContent);
    task->modify([&](ScanTaskData &d) {
        d.sha256 = sha;
        d.state = ScanState::RescanNeed;
    });
    QVERIFY(f.reaches(task, ScanState::WebComplete));
    QCOMPARE(countOf(fake, "POST", kFilesRoot), 1);
}

void TestVScanV3::quotaExceededBacksOff()
{
    FakeService fake;
    const QString sha = sha256Of(kContent);
    fake.on(
        "GET", kFiles,
        {v3::error(429, "QuotaExceededError", "Quota exceeded"), v3::file(sha, enginesWith(1, 2))});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("q.exe"), kContent);
    // One answer sent with the task back in HaveHash shows that the 429 was taken as "wait", not
    // as an error.
    QVERIFY(f.runUntil(
        [&] { return fake.answersSent() == 1 && task->state() == ScanState::HaveHash; }));
    // Not failed, and not asked again while the service's minute runs.
    for (int i = 0; i < 20; ++i)
        f.scheduler.runPass();
    QTest::qWait(50);
    QCOMPARE(task->state(), ScanState::HaveHash);
    QCOMPARE(fake.countTo(kFiles), 1);
    // Once the clock passes the quota window, the second lookup is answered with the report.
    f.clock->advance(f.list.context().timings.quotaWindowMs + 1);
    QVERIFY(f.reaches(task, ScanState::ReportComplete));
    QCOMPARE(fake.countTo(kFiles), 2);
    QCOMPARE(task->data().positives, 1);
}

void TestVScanV3::fourRequestsAMinute()
{
    // Every request counts, the upload and the polls too: six requests take two minutes.
    FakeService fake;
    fake.on("GET", kFiles, {v3::error(404, "NotFoundError")});
    fake.on("POST", kFilesRoot, {v3::analysisRef(kAnalysisId)});
    fake.on("GET", kAnalyses,
            {v3::analysis(kAnalysisId, "queued"), v3::analysis(kAnalysisId, "queued"),
             v3::analysis(kAnalysisId, "queued"), v3::analysis(kAnalysisId, "completed")});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("six.exe"), kContent);
    // Lookup, upload and two polls use up the four requests allowed in one minute.
    QVERIFY(f.runUntil([&] { return fake.requests().size() == 4; }));
    for (int i = 0; i < 20; ++i)
        f.scheduler.runPass();
    QTest::qWait(100);
    QCOMPARE(fake.requests().size(), 4);
    // The task is still waiting for its analysis, held back only by the limit.
    QCOMPARE(task->state(), ScanState::WebAnswer);
    // After one window, the third poll (queued) and the fourth (completed) make six requests.
    f.clock->advance(f.list.context().timings.quotaWindowMs + 1);
    QVERIFY(f.reaches(task, ScanState::WebComplete));
    QCOMPARE(fake.requests().size(), 6);
}

void TestVScanV3::keyRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("code");
    // Both 401 codes and the 403 must be treated as a refused key.
    QTest::newRow("wrong key") << 401 << QByteArray("WrongCredentialsError");
    QTest::newRow("no key") << 401 << QByteArray("AuthenticationRequiredError");
    QTest::newRow("forbidden") << 403 << QByteArray("ForbiddenError");
}

void TestVScanV3::keyRefused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, code);
    FakeService fake;
    fake.on("GET", kFiles, {v3::error(status, code)});
    ScanFixture f(v3Config(fake.root()));
    Notices notices(f.list.events());
    const ScanTaskPtr first = f.add(QStringLiteral("a.exe"), kContent);
    const ScanTaskPtr second = f.add(QStringLiteral("b.exe"), "other");
    QVERIFY(f.runUntil(
        [&] { return first->state() == ScanState::Error && second->state() == ScanState::Error; }));
    QTRY_COMPARE(notices.texts.size(), 1);
    QCOMPARE(notices.texts[0], noticeText(ScanNotice::KeyRefused));
    QVERIFY(notices.texts[0].contains(u"key"));
    // A file added later is not sent with the refused key, and nothing is told twice.
    const qsizetype asked = fake.requests().size();
    // Each of the first two tasks may have asked once before the refusal was known.
    QVERIFY(asked <= 2);
    const ScanTaskPtr third = f.add(QStringLiteral("c.exe"), "third");
    QVERIFY(f.reaches(third, ScanState::Error));
    // The third task fails without sending any request.
    QCOMPARE(fake.requests().size(), asked);
    QCOMPARE(notices.texts.size(), 1);
}

void TestVScanV3::withoutOwnKeyNothingIsSent()
{
    FakeService fake;
    ServiceConfig config = v3Config(fake.root());
    // The built-in key is not the user's own. With ownKey false, tasks stay in HaveHash, a single
    // NoOwnKey notice is shown, and the service receives nothing.
    config.apiKey = builtInApiKey();
    config.ownKey = false;
    ScanFixture f(config);
    Notices notices(f.list.events());
    const ScanTaskPtr a = f.add(QStringLiteral("a.exe"), kContent);
    const ScanTaskPtr b = f.add(QStringLiteral("b.exe"), "other");
    QVERIFY(f.runUntil(
        [&] { return a->state() == ScanState::HaveHash && b->state() == ScanState::HaveHash; }));
    // Extra passes show that the tasks neither move on nor send anything.
    for (int i = 0; i < 10; ++i)
        f.scheduler.runPass();
    QTRY_COMPARE(notices.texts.size(), 1);
    QCOMPARE(notices.texts[0], noticeText(ScanNotice::NoOwnKey));
    QCOMPARE(a->state(), ScanState::HaveHash);
    QCOMPARE(fake.requests().size(), 0);
}

void TestVScanV3::refusedConnection()
{
    // Port 9 on loopback is expected to refuse the connection. The task must end in Error with
    // exactly one netProblem signal.
    ScanFixture f(v3Config(QStringLiteral("http://127.0.0.1:9")));
    Notices notices(f.list.events());
    const ScanTaskPtr task = f.add(QStringLiteral("a.exe"), kContent);
    QVERIFY(f.reaches(task, ScanState::Error));
    QTRY_COMPARE(notices.netProblems, 1);
}

void TestVScanV3::badReports_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<ScanState>("state");
    // Each row gives the first answer to the lookup and the state that answer must lead to.
    QTest::newRow("not JSON") << FakeReply(200, "<html>busy</html>") << ScanState::Error;
    QTest::newRow("array") << FakeReply(200, "[1,2]") << ScanState::Error;
    QTest::newRow("no data") << FakeReply(200, "{\"meta\": {}}") << ScanState::Error;
    QTest::newRow("data a string") << FakeReply(200, "{\"data\": \"x\"}") << ScanState::Error;
    // A body ten bytes over kMaxAnswerBytes must be refused, even though it is well-formed
    // whitespace.
    QTest::newRow("huge body") << FakeReply(200, QByteArray(kMaxAnswerBytes + 10, ' '))
                               << ScanState::Error;
    FakeReply redirect(302);
    // A redirect to another host must not be followed.
    redirect.headers = {{"Location", "http://127.0.0.2:9/api/v3/files/x"}};
    QTest::newRow("redirect elsewhere") << redirect << ScanState::Error;
    // A 404 without the service's JSON error body is not taken as "file unknown", so no upload
    // follows.
    QTest::newRow("404 not the service's") << FakeReply(404, "<html>no</html>") << ScanState::Error;
    QTest::newRow("bad request") << v3::error(400, "BadRequestError") << ScanState::Error;
    // Not analysed yet, or a server error: asked again later.
    QTest::newRow("not analysed yet")
        << FakeReply(200, v3::fileNotAnalysed("x")) << ScanState::ReportAfterScan;
    // A 503 TransientError puts the task back in HaveHash so that it asks again.
    QTest::newRow("server error") << v3::error(503, "TransientError") << ScanState::HaveHash;
}

void TestVScanV3::badReports()
{
    QFETCH(FakeReply, reply);
    QFETCH(ScanState, state);
    FakeService fake;
    // A second answer would move the task on: only the first is looked at here.
    fake.on("GET", kFiles, {reply, FakeReply(200, "{}", 120000)});
    ScanFixture f(v3Config(fake.root()));
    const ScanTaskPtr task = f.add(QStringLiteral("bad.exe"), kContent);
    QVERIFY(f.runUntil([&] { return fake.answersSent() == 1; }));
    // The first answer has been handled once the task leaves ReportAsSite, the state it holds
    // while the lookup is in flight.
    QTRY_VERIFY(task->state() != ScanState::ReportAsSite);
    // Asked again later means asked again: the next pass takes it up.
    if (state != ScanState::Error) {
        // The task may already have started its second lookup, so either the expected state or a
        // second request passes.
        QVERIFY(task->state() == state || fake.countTo(kFiles) == 2);
        QVERIFY(f.runUntil([&] { return fake.countTo(kFiles) == 2; }));
        // Stopping ends the second lookup, which is still waiting on its held answer.
        f.list.stop(task);
    } else {
        QCOMPARE(task->state(), ScanState::Error);
    }
    QCOMPARE(countOf(fake, "POST", kFilesRoot), 0);
}

void TestVScanV3::badAnalyses_data()
{
    QTest::addColumn<QList<FakeReply>>("uploadReplies");
    QTest::addColumn<QList<FakeReply>>("pollReplies");
    QTest::addColumn<ScanState>("state");
    const QList<FakeReply> ref = {v3::analysisRef(kAnalysisId)};
    const QList<FakeReply> done = {v3::analysis(kAnalysisId, "completed", enginesWith(0, 2))};
    QTest::newRow("upload answer not JSON")
        << QList<FakeReply>{FakeReply(200, "ok")} << done << ScanState::Error;
    // An id containing "../" would leave the analyses path segment, so it is refused before any
    // poll is made.
    QTest::newRow("id leaving its segment")
        << QList<FakeReply>{v3::analysisRef(QStringLiteral("../../files/x"))} << done
        << ScanState::Error;
    QTest::newRow("upload too large")
        << QList<FakeReply>{v3::error(413, "BadRequestError")} << done << ScanState::Error;
    // A busy answer to the upload is retried. The second answer is accepted, and the task
    // completes.
    QTest::newRow("upload busy, then taken")
        << QList<FakeReply>{v3::error(503, "TransientError"), v3::analysisRef(kAnalysisId)} << done
        << ScanState::WebComplete;
    QTest::newRow("poll not JSON")
        << ref << QList<FakeReply>{FakeReply(200, "<html/>")} << ScanState::Error;
    QTest::newRow("poll of wrong shape")
        << ref << QList<FakeReply>{FakeReply(200, "[]")} << ScanState::Error;
    // A poll answer that only ever says queued must end in Error once the poll cap is reached.
    QTest::newRow("poll never completes")
        << ref << QList<FakeReply>{v3::analysis(kAnalysisId, "queued")} << ScanState::Error;
    QTest::newRow("poll fails for good")
        << ref << QList<FakeReply>{FakeReply(500, "x")} << ScanState::Error;
    // A single 500 on a poll is retried and does not fail the task.
    QTest::newRow("poll fails once")
        << ref << QList<FakeReply>{FakeReply(500, "x"), done.first()} << ScanState::WebComplete;
    QTest::newRow("poll over quota once")
        << ref << QList<FakeReply>{v3::error(429, "QuotaExceededError"), done.first()}
        << ScanState::WebComplete;
}

void TestVScanV3::badAnalyses()
{
    QFETCH(QList<FakeReply>, uploadReplies);
    QFETCH(QList<FakeReply>, pollReplies);
    QFETCH(ScanState, state);
    FakeService fake;
    fake.on("GET", kFiles, {v3::error(404, "NotFoundError")});
    fake.on("POST", kFilesRoot, uploadReplies);
    fake.on("GET", kAnalyses, pollReplies);
    ScanTimings timings = bc::test::fastTimings();
    // A cap of five polls with a 1 ms pause lets the "never completes" row reach its limit
    // quickly.
    timings.maxAnalysisPolls = 5;
    timings.pollPauseMs = 1;
    ScanFixture f(v3Config(fake.root()), timings);
    const ScanTaskPtr task = f.add(QStringLiteral("bad.exe"), kContent);
    // A quota minute passes between passes: only the answers decide here.
    QVERIFY(f.runUntil(
        [&] {
            // The clock is moved past a quota window on every check, so the request limit never
            // decides the outcome.
            f.clock->advance(timings.quotaWindowMs + 1);
            return isFinal(task->state());
        },
        30000));
    QCOMPARE(task->state(), state);
    // The poll cap is never exceeded, whatever the answers are.
    QVERIFY(fake.countTo(kAnalyses) <= timings.maxAnalysisPolls);
}

void TestVScanV3::stopInEveryStoppableState_data()
{
    QTest::addColumn<ScanState>("state");
    // An empty path means the row's state has no request in flight.
    QTest::addColumn<QByteArray>("slowPath"); // where the fake holds its answer
    QTest::addColumn<int>("pollPauseMs");
    QTest::addColumn<bool>("quotaSpent");
    QTest::newRow("report") << ScanState::ReportAsSite << kFiles << 10 << false;
    QTest::newRow("report asked again") << ScanState::Report << kFiles << 10 << false;
    QTest::newRow("uploading") << ScanState::WebAnswer << kFilesRoot << 10 << false;
    QTest::newRow("polling") << ScanState::WebAnswer << kAnalyses << 10 << false;
    // With a 120-second pause and no held route, the stop falls in the gap between polls.
    QTest::newRow("pause between polls") << ScanState::WebAnswer << QByteArray() << 120000 << false;
    // Four answered requests use up the minute, so the job is left waiting for the quota.
    QTest::newRow("waiting for the quota") << ScanState::WebAnswer << QByteArray() << 10 << true;
    QTest::newRow("reanalysis request") << ScanState::RescanRequest << kFiles << 10 << false;
    QTest::newRow("reanalysis poll") << ScanState::ReportAfterRescan << kAnalyses << 10 << false;
    // ScanNeed and RescanNeed have no job yet; Stop must still end them.
    QTest::newRow("upload waiting") << ScanState::ScanNeed << QByteArray() << 10 << false;
    QTest::newRow("rescan waiting") << ScanState::RescanNeed << QByteArray() << 10 << false;
}

void TestVScanV3::stopInEveryStoppableState()
{
    QFETCH(ScanState, state);
    QFETCH(QByteArray, slowPath);
    QFETCH(int, pollPauseMs);
    QFETCH(bool, quotaSpent);
    FakeService fake;
    // Held far longer than the test waits: only Stop ends the transfer.
    const auto slow = [&](const QByteArray &path, FakeReply reply) {
        // Answers on the row's route are held for two minutes, which is far beyond the test's
        // waits.
        if (path == slowPath)
            reply.delayMs = 120000;
        return reply;
    };
    fake.on("GET", kFiles, {slow(kFiles, v3::error(404, "NotFoundError"))});
    fake.on("POST", kFiles, {slow(kFiles, v3::analysisRef(kAnalysisId))});
    fake.on("POST", kFilesRoot, {slow(kFilesRoot, v3::analysisRef(kAnalysisId))});
    fake.on("GET", kAnalyses, {slow(kAnalyses, v3::analysis(kAnalysisId, "queued"))});
    ScanTimings timings = bc::test::fastTimings();
    timings.pollPauseMs = pollPauseMs;
    ScanFixture f(v3Config(fake.root()), timings);
    const ScanTaskPtr task = f.add(QStringLiteral("stop.exe"), kContent);
    // States the normal lookup never reaches are entered from their preceding state with the hash
    // already set. Report is reached from ReportAfterScan, and both rescan states from RescanNeed;
    // ScanNeed and RescanNeed are set directly.
    if (state != ScanState::ReportAsSite && state != ScanState::WebAnswer) {
        task->modify([&](ScanTaskData &d) {
            d.sha256 = sha256Of(kContent);
            d.state = state == ScanState::Report              ? ScanState::ReportAfterScan
                      : state == ScanState::RescanRequest     ? ScanState::RescanNeed
                      : state == ScanState::ReportAfterRescan ? ScanState::RescanNeed
                                                              : state;
        });
    }
    // Requests to the held route: a folder's by prefix, others exactly.
    const auto heldRequests = [&] {
        int n = 0;
        for (const auto &r : fake.requests())
            n += slowPath.endsWith('/') ? r.target.startsWith(slowPath) : r.target == slowPath;
        return n;
    };
    QVERIFY(f.runUntil([&] {
        if (task->state() != state)
            return false;
        // Stop while the job waits on the fake (or in its pause, or for the quota).
        if (pollPauseMs > 1000)
            return fake.countTo(kAnalyses) > 0;
        // The fourth request fills the quota minute, as fourRequestsAMinute shows.
        if (quotaSpent)
            return fake.requests().size() == 4;
        return slowPath.isEmpty() || heldRequests() > 0;
    }));
    if (quotaSpent) {
        // The job asks for its next place in vain until the minute has passed.
        QTest::qWait(50);
        // No fifth request is sent while the minute runs.
        QCOMPARE(fake.requests().size(), 4);
    }
    // The job is recorded before Stop, because Stop is expected to drop it.
    const bool hadJob = task->currentJob() != nullptr;
    f.list.stop(task);
    // Stop changes the state at once, not on a later pass.
    QCOMPARE(task->state(), ScanState::UserStop);
    // Later scheduler passes must not restart a stopped task.
    for (int i = 0; i < 3; ++i)
        f.scheduler.runPass();
    QTRY_VERIFY(!task->currentJob());
    // A held request means a job was running when Stop came.
    QVERIFY(hadJob || slowPath.isEmpty());
    if (!slowPath.isEmpty())
        QCOMPARE(heldRequests(), 1);
    QCOMPARE(task->state(), ScanState::UserStop);
    // The held answer was never written: nothing but the Stop ended the transfer.
    QCOMPARE(fake.answersSent(), fake.requests().size() - (slowPath.isEmpty() ? 0 : 1));
}

void TestVScanV3::verdictReading()
{
    const QDate today(2024, 2, 1);
    // Suspicious counts as a detection even without a result; stats give the figures.
    QJsonObject results{{"A", QJsonObject{{"category", "suspicious"}, {"result", QJsonValue()}}},
                        {"B", QJsonObject{{"category", "type-unsupported"}}},
                        {"C", QJsonObject{{"category", "malicious"}, {"result", "Evil"}}},
                        {"D", "not an object"}};
    // The total is 1 + 1 + 5 = 7. The string value for "harmless" adds nothing.
    QJsonObject stats{{"malicious", 1}, {"suspicious", 1}, {"undetected", 5}, {"harmless", "x"}};
    const auto doc = [](const QJsonObject &attributes) {
        return QJsonDocument(QJsonObject{{"data", QJsonObject{{"attributes", attributes}}}})
            .toJson();
    };
    std::optional<V3Verdict> v = parseV3File(
        doc({{"last_analysis_results", results}, {"last_analysis_stats", stats}}), today);
    QVERIFY(v && v->analysed);
    QCOMPARE(v->positives, 2);
    QCOMPARE(v->total, 7);
    QCOMPARE(v->detecting.size(), 2);
    // A suspicious engine with a null result still gets "suspicious" as its result text.
    QCOMPARE(v->detecting[0].result, QStringLiteral("suspicious"));
    QCOMPARE(v->detecting[1].result, QStringLiteral("Evil"));
    // B and D are the two non-detecting entries, so D is expected among the clean ones even though
    // it is not an object.
    QCOMPARE(v->clean.size(), 2);
    // Without last_analysis_date, the date is zero.
    QCOMPARE(v->date, qint64(0));

    // Figures out of range are clamped, engines capped.
    QJsonObject many;
    // 1500 detecting engines are more than the cap allows.
    for (int i = 0; i < 1500; ++i)
        many.insert(QStringLiteral("E%1").arg(i), QJsonObject{{"category", "malicious"}});
    v = parseV3File(
        doc({{"last_analysis_results", many},
             {"last_analysis_stats", QJsonObject{{"malicious", 1e12}, {"undetected", -5}}},
             {"last_analysis_date", "yesterday"}}),
        today);
    QVERIFY(v);
    QCOMPARE(v->detecting.size(), qsizetype(kMaxEngines));
    // malicious = 1e12 and undetected = -5 are expected to give positives and total both equal to
    // kMaxEngines. The date "yesterday" does not stop the parse.
    QCOMPARE(v->positives, kMaxEngines);
    QCOMPARE(v->total, kMaxEngines);

    // Received but not analysed yet: empty results, zero stats, no date.
    v = parseV3File(doc({{"last_analysis_results", QJsonObject()},
                         {"last_analysis_stats", QJsonObject{{"malicious", 0}}}}),
                    today);
    // Empty results with zero stats mean "received, not analysed yet", which is not a parse
    // failure.
    QVERIFY(v && !v->analysed);

    // A top-level array, data given as an array, and 100000 nested brackets must all be rejected.
    QVERIFY(!parseV3File("[]", today));
    QVERIFY(!parseV3File("{\"data\": [1]}", today));
    QVERIFY(!parseV3File(QByteArray(100000, '['), today));
    // An id containing a space yields an empty string.
    QCOMPARE(parseV3AnalysisId(v3::analysisRef(QStringLiteral("a b"))), QString());
    QCOMPARE(parseV3AnalysisId(v3::analysisRef(kAnalysisId)), kAnalysisId);
    QCOMPARE(parseV3ErrorCode(v3::error(404, "NotFoundError").body),
             QStringLiteral("NotFoundError"));
    // An error given as a plain string instead of an object yields no code.
    QCOMPARE(parseV3ErrorCode("{\"error\": \"NotFoundError\"}"), QString());
}

void TestVScanV3::protocolFollowsTheKey_data()
{
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("storedProtocol");
    QTest::addColumn<QString>("envProtocol");
    QTest::addColumn<bool>("v3");
    // Without a key, API v2 is used.
    QTest::newRow("no key") << ""
                            << ""
                            << "" << false;
    // With the user's own key and no choice stored, API v3 is used.
    QTest::newRow("own key") << kKey << ""
                             << "" << true;
    QTest::newRow("own key, v2 chosen") << kKey << "v2"
                                        << "" << false;
    QTest::newRow("no key, v3 chosen") << ""
                                       << "v3"
                                       << "" << true;
    // An unknown stored name is ignored, and the key decides: v3.
    QTest::newRow("unknown name") << kKey << "v9"
                                  << "" << true;
    // The environment variable wins over the stored choice, and its value is read regardless of
    // case.
    QTest::newRow("environment over stored") << kKey << "v3"
                                             << "V2" << false;
}

void TestVScanV3::protocolFollowsTheKey()
{
    QFETCH(QString, storedKey);
    QFETCH(QString, storedProtocol);
    QFETCH(QString, envProtocol);
    QFETCH(bool, v3);
    bc::test::IsolatedEnvironment env;
    // With no key in the environment, only the stored key decides ownKey and apiKey.
    qunsetenv("BRINDLECAP_VSCAN_APIKEY");
    qputenv("BRINDLECAP_VSCAN_PROTOCOL", envProtocol.toUtf8());
    // An empty string is stored for the "no key" rows.
    QVERIFY(storeApiKey(storedKey));
    if (!storedProtocol.isEmpty()) {
        auto key =
            bc::platform::RegistryKey::create(bc::platform::Hive::CurrentUser, bc::kProgramKey);
        QVERIFY(key && key->writeString(kProtocolValue, storedProtocol));
    }
    const ServiceConfig c = ServiceConfig::load();
    QCOMPARE(c.protocol == ServiceProtocol::ApiV3, v3);
    QCOMPARE(c.ownKey, !storedKey.isEmpty());
    // When no key is stored, the built-in key is used and ownKey is false.
    QCOMPARE(c.apiKey, storedKey.isEmpty() ? builtInApiKey() : storedKey);
    // The variable is cleared before the file checks, so it does not leak into later rows.
    qunsetenv("BRINDLECAP_VSCAN_PROTOCOL");
    if (!storedKey.isEmpty()) {
        // The user's settings, key included, are readable by the user alone.
        const QStringList hives = QDir(qEnvironmentVariable("BRINDLECAP_REGISTRY_DIR"))
                                      .entryList({QStringLiteral("*.reg")}, QDir::Files);
        QVERIFY(!hives.isEmpty());
        for (const QString &hive : hives) {
            const QFile::Permissions p =
                QFile::permissions(qEnvironmentVariable("BRINDLECAP_REGISTRY_DIR") + u'/' + hive);
            // Once the owner and user read and write bits are masked out, any remaining bit, such
            // as group, other or execute, fails the check.
            QCOMPARE(
                p & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                QFile::Permissions());
        }
    }
}

// Starts a QCoreApplication without a GUI and runs all the slots of TestVScanV3.
QTEST_GUILESS_MAIN(TestVScanV3)
#include "test_vscan_v3.moc"
