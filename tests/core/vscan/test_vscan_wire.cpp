// What goes over the wire and what comes back: request bodies byte for byte, the HTTP
// client against the local fake, and hostile answers read by the parsers.
#include "fake_service.h"

#include "common/isolated_environment.h"
#include "core/platform/registry.h"
#include "core/settings/settings.h"
#include "core/util/system_proxy.h"

#include "core/vscan/abort_signal.h"
#include "core/vscan/analysis_html.h"
#include "core/vscan/api_report.h"
#include "core/vscan/http_client.h"
#include "core/vscan/multipart.h"
#include "core/vscan/report_sender.h"
#include "core/vscan/service_config.h"
#include "core/vscan/site_report.h"
#include "core/vscan/upload_body.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace bc::vscan;
using bc::test::FakeReply;
using bc::test::FakeService;

// Qt Test case whose private slots QTest runs as tests in declaration order; each slot ending in
// _data supplies rows, and QTest runs the slot of the same name without that suffix once for each
// row.
class TestVScanWire : public QObject
{
    Q_OBJECT
private slots:
    void apiFormBodyByteForByte();
    void uploadBodyByteForByte_data();
    void uploadBodyByteForByte();
    void uploadBodyRefusesWhatItCannotSend();
    void uploadBodyFailsWhenTheFileShrinks();
    void partHeadersCannotBeBroken();
    void boundaryShape();
    void exchangeAgainstTheFake();
    void redirectIsNotFollowed();
    void abortFromAnotherThread_data();
    void abortFromAnotherThread();
    void stalledServerFails();
    void hugeAnswerFails();
    void refusedConnectionIsNotCompleted();
    void reportAnswers_data();
    void reportAnswers();
    void hostileReportAnswersNeverCrash_data();
    void hostileReportAnswersNeverCrash();
    void siteReport();
    void resultsTable();
    void analysisPage();
    void hostileHtmlNeverCrashes_data();
    void hostileHtmlNeverCrashes();
    void siteAddresses_data();
    void siteAddresses();
    void foldsEnvironmentPaths_data();
    void foldsEnvironmentPaths();
    void reportBodyLines();
    void configuration_data();
    void configuration();
    void systemProxyCarriesTheRequest();
};

// Checks that apiFormBody writes each field as its own part, in list order. Each part opens with
// -- and the boundary, has a lower-case "disposition" header ending in a semicolon and a
// text/plain type, and puts the value on its own line. The body ends with the boundary followed by
// --.
void TestVScanWire::apiFormBodyByteForByte()
{
    // The resource value holds two comma-separated entries and must come out as one unsplit value.
    const QByteArray body = apiFormBody(
        {{"resource", "0cc175b9c0f1b6a831c399e269772661, 92eb5ffee6ae2fec3ad71c777531578f"},
         {"apikey", "k"}},
        "0A1B2C3D_MyV_i_rusInfo_boundary_");
    QCOMPARE(body,
             QByteArray("--0A1B2C3D_MyV_i_rusInfo_boundary_\r\n"
                        "Content-disposition: form-data; name=\"resource\";\r\n"
                        "Content-Type: text/plain\r\n"
                        "\r\n"
                        "0cc175b9c0f1b6a831c399e269772661, 92eb5ffee6ae2fec3ad71c777531578f\r\n"
                        "--0A1B2C3D_MyV_i_rusInfo_boundary_\r\n"
                        "Content-disposition: form-data; name=\"apikey\";\r\n"
                        "Content-Type: text/plain\r\n"
                        "\r\n"
                        "k\r\n"
                        "--0A1B2C3D_MyV_i_rusInfo_boundary_--\r\n"));
    // apiContentType only wraps the given boundary, with one space after the semicolon;
    // uploadContentType below expects two.
    QCOMPARE(apiContentType("B"), QByteArray("multipart/form-data; boundary=B"));
}

namespace {

// Returns the full path of the written file. qFatal ends the whole test run if the file can't be
// opened or is written short, because every caller compares against these exact bytes.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return file.fileName();
}

// The whole body as the client reads it, `chunk` bytes at a time.
QByteArray readAll(BodySource &body, qint64 chunk)
{
    QByteArray out;
    // The buffer is left uninitialized because only the first n bytes of each read are appended.
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = body.read(buffer.data(), chunk);
        // A negative count turns into the text "read failed", which the shrinking-file test
        // compares against.
        if (n < 0)
            return "read failed";
        // A read of zero bytes is the end of the body and the only normal exit from the loop.
        if (n == 0)
            return out;
        out.append(buffer.constData(), n);
    }
}

// These values appear verbatim in the expected upload body built by uploadBodyByteForByte.
UploadForm sampleForm()
{
    UploadForm form;
    form.fileName = "setup.exe";
    form.remoteAddr = "198.51.100.7";
    form.sha256 = "abc";
    form.lastModified = "2024-01-31T09:05:00.000Z";
    return form;
}

} // namespace

// The rows vary the file contents and the read size, so reads start and end inside the frame head,
// the file and the tail. A chunk of 3 against a 6-byte file splits every piece, and the empty file
// gives a body made of frame only.
void TestVScanWire::uploadBodyByteForByte_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<qint64>("chunk");
    // The length 6 is passed explicitly; without it the QByteArray would stop at the embedded zero
    // byte.
    QTest::newRow("small file, one read") << QByteArray("MZ\x00\r\n\xff", 6) << qint64(65536);
    QTest::newRow("small file, reads across every seam")
        << QByteArray("MZ\x00\r\n\xff", 6) << qint64(3);
    QTest::newRow("empty file") << QByteArray() << qint64(7);
    // The size is 3145728 + 5 bytes, which is not a whole number of 16384-byte reads of the file
    // alone.
    QByteArray big(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + (i >> 11));
    QTest::newRow("file of several reads") << big << qint64(16384);
}

// Opens an UploadBody on the written file with a fixed boundary. It then checks both the announced
// size and the streamed bytes against a hand-built body.
void TestVScanWire::uploadBodyByteForByte()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(qint64, chunk);
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("setup.exe"), fileBytes);
    const QByteArray b = "00000001_xXx_send_boundary_xXx";
    UploadBody body;
    // open must succeed for every row, including the empty file.
    QVERIFY(body.open(path, uploadFrame(sampleForm(), b), kScanSizeLimit));
    // Expected layout: the file part has two spaces after each semicolon and an
    // application/x-msdownload type. The file bytes are followed by an extra blank line before the
    // next boundary. Then come the ajax, remote_addr, sha256 and last_modified text parts in that
    // order, and finally the closing boundary with --.
    const QByteArray expected =
        "--" + b + "\r\n" +
        "Content-Disposition: form-data;  name=\"file\";  filename=\"setup.exe\"\r\n"
        "Content-Type: application/x-msdownload\r\n"
        "\r\n" +
        fileBytes + "\r\n\r\n--" + b + "\r\n" +
        "Content-Disposition: form-data; name=\"ajax\"\r\n\r\ntrue\r\n"
        "--" +
        b + "\r\n" +
        "Content-Disposition: form-data; name=\"remote_addr\"\r\n\r\n198.51.100.7\r\n"
        "--" +
        b + "\r\n" +
        "Content-Disposition: form-data; name=\"sha256\"\r\n\r\nabc\r\n"
        "--" +
        b + "\r\n" +
        "Content-Disposition: form-data; name=\"last_modified\"\r\n\r\n"
        "2024-01-31T09:05:00.000Z\r\n"
        "--" +
        b + "--\r\n";
    // size() must equal the bytes actually streamed, because that length is announced before
    // reading. Checking it first separates a miscount from a content mismatch.
    QCOMPARE(body.size(), expected.size());
    QCOMPARE(readAll(body, chunk), expected);
    // Unlike apiContentType, this header has two spaces between the semicolon and "boundary".
    QCOMPARE(uploadContentType(b), "multipart/form-data;  boundary=" + b);
}

// Each open must fail: a path that does not exist, a directory, a file over the size limit, and a
// named pipe.
void TestVScanWire::uploadBodyRefusesWhatItCannotSend()
{
    QTemporaryDir dir;
    const UploadFrame frame = uploadFrame(sampleForm(), "B");
    UploadBody missing;
    QVERIFY(!missing.open(dir.filePath(QStringLiteral("gone.exe")), frame, kScanSizeLimit));
    UploadBody folder;
    QVERIFY(!folder.open(dir.path(), frame, kScanSizeLimit));
    UploadBody tooLarge;
    // The limit is the third argument, so the 5-byte file is refused against a limit of 4.
    QVERIFY(!tooLarge.open(writeTemp(dir, QStringLiteral("big"), "12345"), frame, 4));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // mkfifo runs as an external command; a nonzero exit fails the test here before the pipe is
    // tried.
    QVERIFY(QProcess::execute(QStringLiteral("mkfifo"), {pipe}) == 0);
    UploadBody fromPipe; // would wait for a writer for ever if it were opened
    QVERIFY(!fromPipe.open(pipe, frame, kScanSizeLimit));
}

// Cuts the file after open in two settings: reading the body directly, then sending it to the fake
// service.
void TestVScanWire::uploadBodyFailsWhenTheFileShrinks()
{
    // The length is announced before the file is read: a file cut meanwhile must fail
    // the upload, not leave the server waiting for bytes that never come.
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("f.exe"), QByteArray(100000, 'x'));
    UploadBody body;
    QVERIFY(body.open(path, uploadFrame(sampleForm(), "B"), kScanSizeLimit));
    // The file is cut from 100000 to 10 bytes after open has already counted 100000.
    QVERIFY(QFile::resize(path, 10));
    // The read reports failure instead of handing back a short body.
    QCOMPARE(readAll(body, 4096), QByteArray("read failed"));

    FakeService fake;
    // The fake would answer 302, but the exchange must fail before any answer is taken as
    // complete.
    fake.on("POST", "/up", {FakeReply(302)});
    UploadBody sent;
    // The file is grown back to 100000 bytes so the second open announces the full size again.
    QVERIFY(QFile::resize(path, 100000));
    QVERIFY(sent.open(path, uploadFrame(sampleForm(), "B"), kScanSizeLimit));
    QVERIFY(QFile::resize(path, 10));
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/up");
    request.method = "POST";
    request.bodySource = &sent;
    // The 20-second timeout bounds the wait. The checks below need the exchange to end as a plain
    // failure: neither completed nor aborted.
    request.timeoutMs = 20000;
    const HttpResponse r = httpExchange(request);
    QVERIFY(!r.completed);
    QVERIFY(!r.aborted);
}

// Field values carrying quotes, CR and LF are percent-encoded in the frame, so they cannot close a
// header, start a new one or end the body early.
void TestVScanWire::partHeadersCannotBeBroken()
{
    UploadForm form;
    form.fileName = "a\"; name=\"x\r\nX: y.exe";
    form.remoteAddr = "1\r\n--B--";
    const UploadFrame frame = uploadFrame(form, "B");
    const QByteArray body = frame.head + frame.tail;
    // A quote becomes %22, CR becomes %0D and LF becomes %0A; the semicolon, spaces and other
    // characters pass through unchanged.
    QVERIFY(body.contains("filename=\"a%22; name=%22x%0D%0AX: y.exe\"\r\n"));
    QVERIFY(body.contains("\r\n1%0D%0A--B--\r\n"));
    // Only the real closing boundary may follow a CRLF. The remote address's forged --B-- follows
    // %0D%0A, so it is not counted.
    QCOMPARE(body.count("\r\n--B--"), 1);
}

// randomBoundary puts eight upper-case hexadecimal digits before the given suffix; twenty draws
// check the shape, not the randomness.
void TestVScanWire::boundaryShape()
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-F]{8}_xXx_send_boundary_xXx$"));
    for (int i = 0; i < 20; ++i)
        QVERIFY(
            shape.match(QString::fromLatin1(randomBoundary("_xXx_send_boundary_xXx"))).hasMatch());
}

// Sends one POST with a 300000-byte body, a query string, a cookie and an extra header, then
// checks the answer on the client side and the request as the fake recorded it.
void TestVScanWire::exchangeAgainstTheFake()
{
    FakeService fake;
    FakeReply reply{201, "created"};
    // Both Set-Cookie headers must come back joined as "sid=42; t=x": only each name=value pair is
    // kept, and attributes such as Path and HttpOnly are dropped.
    reply.headers = {{"Set-Cookie", "sid=42; Path=/; HttpOnly"}, {"Set-Cookie", "t=x"}};
    fake.on("POST", "/echo", {reply});
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/echo?q=1");
    request.method = "POST";
    request.body = QByteArray(300000, 'z');
    request.cookies = "a=1";
    request.headers = {"X-Test: yes"};
    qint64 lastSent = 0;
    // onUpload receives the running count of sent bytes; its last call must report the whole body.
    request.onUpload = [&](qint64 sent) { lastSent = sent; };
    const HttpResponse r = httpExchange(request);
    QVERIFY(r.completed);
    QCOMPARE(r.status, 201);
    QCOMPARE(r.body, QByteArray("created"));
    QCOMPARE(r.setCookies, QByteArray("sid=42; t=x"));
    QCOMPARE(lastSent, request.body.size());
    // The fake records each request under its target, query string included.
    const auto seen = fake.requestsTo("/echo?q=1");
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].body.size(), 300000);
    // Header names are looked up in lower case on the fake's side.
    QCOMPARE(seen[0].header("cookie"), QByteArray("a=1"));
    QCOMPARE(seen[0].header("x-test"), QByteArray("yes"));
}

// The client must hand back the 302 with its Location header as a completed answer, without going
// on to the other address.
void TestVScanWire::redirectIsNotFollowed()
{
    FakeService fake;
    FakeReply moved{302, ""};
    moved.headers = {{"Location", "http://127.0.0.2:9/elsewhere"}};
    fake.on("GET", "/r", {moved});
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/r");
    const HttpResponse r = httpExchange(request);
    QVERIFY(r.completed);
    QCOMPARE(r.status, 302);
    QCOMPARE(r.header("location"), QByteArray("http://127.0.0.2:9/elsewhere"));
    QCOMPARE(fake.requests().size(), 1);
}

// plainFlag selects the std::atomic<bool> overload of httpExchange instead of the AbortSignal one.
void TestVScanWire::abortFromAnotherThread_data()
{
    QTest::addColumn<bool>("plainFlag"); // the update check's way
    QTest::newRow("abort signal") << false;
    QTest::newRow("plain flag") << true;
}

void TestVScanWire::abortFromAnotherThread()
{
    QFETCH(bool, plainFlag);
    FakeService fake;
    // The answer is held far longer than the test waits: only the abort ends the call.
    fake.on("GET", "/slow", {FakeReply{200, "late", 120000}});
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/slow");
    AbortSignal signal;
    std::atomic<bool> flag{false};
    // One lambda serves both the running call and the second call below, so both use the same
    // overload.
    const auto exchange = [&] {
        return plainFlag ? httpExchange(request, &flag) : httpExchange(request, &signal);
    };
    std::atomic<bool> done{false};
    HttpResponse r;
    // httpExchange blocks, so it runs on a worker thread while the main thread stays free to
    // abort.
    std::thread worker([&] {
        r = exchange();
        done = true;
    });
    // Waits until the fake has received the request, so the abort lands while the call is under
    // way rather than before it starts.
    QTRY_COMPARE(fake.countTo("/slow"), 1);
    // The fake holds its answer for 120000 ms, so the worker must still be waiting here.
    QVERIFY(!done);
    if (plainFlag)
        flag = true;
    else
        signal.abort();
    // QTRY_VERIFY polls up to its default timeout, far shorter than the fake's hold, so only the
    // abort can end the call in time.
    QTRY_VERIFY(done.load());
    worker.join();
    QVERIFY(!r.completed);
    QVERIFY(r.aborted);
    // Aborted before the exchange starts: it ends at once too.
    const HttpResponse again = exchange();
    QVERIFY(!again.completed);
    QVERIFY(again.aborted);
}

// An idle timeout of 1000 ms ends an exchange whose server sends nothing, long before the
// 120-second hold. The result is a failure with status 0, and it is not marked aborted.
void TestVScanWire::stalledServerFails()
{
    FakeService fake;
    fake.on("GET", "/stall", {FakeReply{200, "late", 120000}});
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/stall");
    request.idleTimeoutMs = 1000;
    const HttpResponse r = httpExchange(request);
    QVERIFY(!r.completed);
    QVERIFY(!r.aborted);
    QCOMPARE(r.status, 0);
}

// An answer one byte over kMaxAnswerBytes is refused as a whole: the exchange is not completed and
// no partial body is handed back.
void TestVScanWire::hugeAnswerFails()
{
    FakeService fake;
    fake.on("GET", "/huge", {FakeReply{200, QByteArray(kMaxAnswerBytes + 1, 'x')}});
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/huge");
    const HttpResponse r = httpExchange(request);
    QVERIFY(!r.completed);
    QVERIFY(r.body.isEmpty());
}

void TestVScanWire::refusedConnectionIsNotCompleted()
{
    HttpRequest request;
    // Loopback port 9 is expected to refuse the connection, so the result carries no status but a
    // non-empty error text.
    request.url = QStringLiteral("http://127.0.0.1:9/nothing");
    const HttpResponse r = httpExchange(request);
    QVERIFY(!r.completed);
    QCOMPARE(r.status, 0);
    QVERIFY(!r.error.isEmpty());
    // Only http and https are spoken, whatever an address says.
    QTemporaryDir dir;
    QFile local(dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("secret");
    local.close();
    // A file: URL to a real file with content must yield neither a completed exchange nor any
    // body.
    request.url = QUrl::fromLocalFile(local.fileName()).toString();
    const HttpResponse file = httpExchange(request);
    QVERIFY(!file.completed);
    QVERIFY(file.body.isEmpty());
}

// Each row pairs a service answer built by the test helpers with the expected number of answers,
// plus the first answer's message and engine count.
void TestVScanWire::reportAnswers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstMsg");
    QTest::addColumn<int>("firstEngines");
    // Two engines are listed, one with an empty result; both count as engines.
    QTest::newRow("one object") << bc::test::service::finishedReport("m", "s",
                                                                     {{"A", "Troj"}, {"B", ""}})
                                << 1 << "Scan finished, information embedded" << 2;
    // Brackets and braces inside a string value must not disturb reading, so the answer still
    // yields one engine.
    QTest::newRow("bracket inside a detection name")
        << bc::test::service::finishedReport("m", "s", {{"A", "W32/[x]{y}"}}) << 1
        << "Scan finished, information embedded" << 1;
    // A JSON array yields one answer per element, in order; the first here is the unknown-resource
    // answer, which has no engines.
    QTest::newRow("batch of two") << "[" + bc::test::service::unknownReport("a") + "," +
                                         bc::test::service::queuedReport("b") + "]"
                                  << 2 << kUnknownResourceMsg << 0;
    // An empty array still parses, giving a list with zero entries.
    QTest::newRow("empty array") << QByteArray("[]") << 0 << QString() << 0;
}

void TestVScanWire::reportAnswers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QString, firstMsg);
    QFETCH(int, firstEngines);
    // The result tests false when the text cannot be read; otherwise it holds the list of answers.
    const auto answers = parseReportAnswers(text, QDate(2024, 2, 1));
    QVERIFY(answers);
    QCOMPARE(answers->size(), count);
    // The guard keeps first() from being called on an empty list.
    if (count > 0) {
        QCOMPARE(answers->first().verboseMsg, firstMsg);
        QCOMPARE(answers->first().scans.size(), firstEngines);
    }
}

// json says whether the text must parse at all. Non-JSON, truncated, empty, deeply nested and bare
// scalar texts must be refused. Objects whose members have the wrong types must still parse.
void TestVScanWire::hostileReportAnswersNeverCrash_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("json");
    QTest::newRow("html") << QByteArray("<html><body>Service down</body></html>") << false;
    QTest::newRow("truncated") << bc::test::service::finishedReport("m", "s", {{"A", "x"}}).left(60)
                               << false;
    QTest::newRow("empty") << QByteArray() << false;
    // 100000 levels of array nesting, refused as a whole.
    QTest::newRow("deep arrays") << QByteArray(100000, '[') + QByteArray(100000, ']') << false;
    QTest::newRow("deep objects") << QByteArray("{\"a\":").repeated(5000) + "1" +
                                         QByteArray(5000, '}')
                                  << false;
    // Every member has an unexpected type, and total 1e300 is far outside the int range.
    QTest::newRow("wrong types")
        << QByteArray("{\"response_code\":\"x\",\"positives\":[1],\"total\":1e300,"
                      "\"verbose_msg\":{\"a\":1},\"scans\":[1,2],\"permalink\":null}")
        << true;
    // Engine A is a bare number and engine B has its fields as the wrong types.
    QTest::newRow("engine of wrong types")
        << QByteArray("{\"verbose_msg\":\"Scan finished\",\"scans\":{\"A\":7,\"B\":{\"detected\":"
                      "\"true\",\"result\":5,\"update\":\"9999xxxx\"}}}")
        << true;
    QTest::newRow("scalar") << QByteArray("42") << false;
}

void TestVScanWire::hostileReportAnswersNeverCrash()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, json);
    const auto answers = parseReportAnswers(text, QDate(2024, 2, 1));
    // Comparing against json fails both ways: a refused valid object and an accepted hostile text.
    QCOMPARE(bool(answers), json);
    if (answers && !answers->isEmpty()) {
        const ReportAnswer &a = answers->first();
        // A mistyped response_code may only come out as 0 or 10.
        QVERIFY(a.responseCode == 10 || a.responseCode == 0);
        // When the message reports a finished scan, both malformed engine entries must still be
        // listed.
        QVERIFY(!a.verboseMsg.contains(u"Scan finished") || a.scans.size() == 2);
    }
}

// parseSiteReport is checked on known and unknown answers built by the helpers, then on odd input.
void TestVScanWire::siteReport()
{
    const auto known = parseSiteReport(bc::test::service::siteKnown(3, 70, "2024-01-31 09:05:00"));
    QVERIFY(known);
    QVERIFY(known->fileExists);
    QCOMPARE(known->positives, 3);
    QCOMPARE(known->total, 70);
    QCOMPARE(known->positivesText, QStringLiteral("3"));
    QCOMPARE(known->lastAnalysisDate, QStringLiteral("2024-01-31 09:05:00"));
    const auto unknown = parseSiteReport(bc::test::service::siteUnknown("http://h/up", "1.2.3.4"));
    QVERIFY(unknown && !unknown->fileExists);
    QCOMPARE(unknown->uploadUrl, QStringLiteral("http://h/up"));
    QCOMPARE(unknown->remoteAddr, QStringLiteral("1.2.3.4"));
    // Missing and mistyped members read as nothing.
    const auto odd = parseSiteReport("{\"file_exists\":\"yes\",\"detection_ratio\":\"3/70\"}");
    // Here the string "yes" is not taken as true, and the "3/70" ratio text is not split into
    // numbers.
    QVERIFY(odd && !odd->fileExists && odd->positives == 0 && odd->total == 0);
    // A top-level array or a non-JSON text is refused outright rather than read as an empty
    // report.
    QVERIFY(!parseSiteReport("[1,2]"));
    QVERIFY(!parseSiteReport("<html>"));
}

// The helper's analysis answer carries the results table as an HTML string in its "results"
// member. readResultsTable reads those bytes and returns one entry per table row, in order.
void TestVScanWire::resultsTable()
{
    const QByteArray answer = bc::test::service::analysis(
        "analysing", {{"Alpha", ""}, {"Beta", "Trojan.X"}, {"Gamma", ""}});
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    const QList<EngineResult> engines = readResultsTable(o.value(u"results").toString().toUtf8());
    QCOMPARE(engines.size(), 3);
    QCOMPARE(engines[0].name, QStringLiteral("Alpha"));
    QVERIFY(!engines[0].detected);
    QVERIFY(engines[0].result.isEmpty());
    QCOMPARE(engines[1].name, QStringLiteral("Beta"));
    QVERIFY(engines[1].detected);
    QCOMPARE(engines[1].result, QStringLiteral("Trojan.X"));
    QCOMPARE(engines[1].update, QStringLiteral("30.01.2024"));
    QCOMPARE(engines[1].version, QStringLiteral("Last version"));
    // Rows without their table, and unclosed cells, still read.
    const auto bare = readResultsTable("<tbody><tr><td>A<td class=\"ltr text-red\">Bad<td>20240101"
                                       "<tr><td>B</tbody>");
    // A new <tr> or <td> ends the open one, so two rows come out of markup that closes nothing.
    QCOMPARE(bare.size(), 2);
    QCOMPARE(bare[0].result, QStringLiteral("Bad"));
    QCOMPARE(bare[1].name, QStringLiteral("B"));
}

// readAnalysisPage takes the ratio, the date and two links from a page built with 2 of 65 engines;
// the links come back relative, with no site root added.
void TestVScanWire::analysisPage()
{
    const AnalysisPage page =
        readAnalysisPage(bc::test::service::analysisPage(2, 65, "2024-01-31"));
    QVERIFY(page.hasDetectionRatio);
    QCOMPARE(page.detectionRatio, QStringLiteral("2/65"));
    QCOMPARE(page.lastAnalysisDate, QStringLiteral("2024-01-31"));
    QCOMPARE(page.reanalyseHref, QStringLiteral("/ru/file/abc/reanalyse/"));
    QCOMPARE(page.lastAnalysisHref, QStringLiteral("/ru/file/abc/analysis/"));
}

// Markup built to exhaust nesting or cut off mid-element; both readers must return, and stay
// within their limits.
void TestVScanWire::hostileHtmlNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("html");
    // 200000 unclosed div elements.
    QTest::newRow("deep divs") << QByteArray("<div>").repeated(200000);
    QTest::newRow("unclosed formatting") << QByteArray("<b>").repeated(100000);
    QTest::newRow("many shallow tags") << QByteArray("<i></i>").repeated(100000);
    // 20000 tables, each nested in the previous one's cell.
    QTest::newRow("deep table rows")
        << "<table><tbody>" + QByteArray("<tr><td><table><tbody>").repeated(20000);
    // The ratio cell is cut right after "1/", so any ratio read from it starts with 1.
    QTest::newRow("unclosed everything")
        << QByteArray("<table><tbody><tr><td id=\"detection-ratio\">1/");
    // The length 6 keeps the leading zero byte; the pattern mixes bytes outside ASCII with bare
    // angle brackets.
    QTest::newRow("binary") << QByteArray("\x00\xff<\xfe>\x01", 6).repeated(1000);
    QTest::newRow("empty") << QByteArray();
}

void TestVScanWire::hostileHtmlNeverCrashes()
{
    QFETCH(QByteArray, html);
    const AnalysisPage page = readAnalysisPage(html);
    const QList<EngineResult> engines = readResultsTable(html);
    // No input may produce more than kMaxEngines entries.
    QVERIFY(engines.size() <= kMaxEngines);
    // Only the truncated row holds a ratio, and it begins with 1; any other row reporting a ratio
    // fails here.
    QVERIFY(!page.hasDetectionRatio || page.detectionRatio.startsWith(u'1'));
}

// Paths that, joined to the site root as text, would point at another host, port or user must all
// give an empty result.
void TestVScanWire::siteAddresses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("path") << "/ru/file/x/"
                          << "https://scan.example/ru/file/x/";
    QTest::newRow("empty") << ""
                           << "";
    // Joined to the root, this would read as user info followed by another host.
    QTest::newRow("user info trick") << "@198.51.100.1/x"
                                     << "";
    // This would extend the host name into a longer one.
    QTest::newRow("longer host") << ".evil.example/x"
                                 << "";
    // This would name a different port on the same host.
    QTest::newRow("other port") << ":8443/x"
                                << "";
    QTest::newRow("absolute elsewhere") << "https://evil.example/x"
                                        << "";
}

void TestVScanWire::siteAddresses()
{
    QFETCH(QString, path);
    QFETCH(QString, address);
    ServiceConfig config = ServiceConfig::defaults();
    config.siteRoot = QStringLiteral("https://scan.example");
    QCOMPARE(config.siteAddress(path), address);
    // Only https counts as the site, and an explicit port 443 is treated as the default https
    // port.
    QVERIFY(!config.isSiteAddress(QUrl(QStringLiteral("http://scan.example/x"))));
    QVERIFY(config.isSiteAddress(QUrl(QStringLiteral("https://scan.example:443/x"))));
}

void TestVScanWire::foldsEnvironmentPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folded");
    // The matched prefix is replaced by the variable name in braces; the rest of the path keeps
    // its case.
    QTest::newRow("temporary folder") << "/tmp/u/Tmp_view/Tmp$42/Setup.EXE"
                                      << "{TMP}/Tmp_view/Tmp$42/Setup.EXE";
    QTest::newRow("case of the prefix does not matter") << "/TMP/U/a"
                                                        << "{TMP}/a";
    // PROGRAMFILES(x86) must be tried before PROGRAMFILES: /pf is also a prefix of /pf86, and
    // matching it first would leave 86/App/x.
    QTest::newRow("x86 comes first") << "/pf86/App/x"
                                     << "{PROGRAMFILES(x86)}/App/x";
    QTest::newRow("plain program files") << "/pf/App/x"
                                         << "{PROGRAMFILES}/App/x";
    // Prefixes are compared as text, so /tmp/u also matches the start of /tmp/usr and leaves sr/x.
    QTest::newRow("no folder boundary needed") << "/tmp/usr/x"
                                               << "{TMP}sr/x";
    QTest::newRow("home after the Windows names") << "/home/ann/doc"
                                                  << "{HOME}/doc";
    QTest::newRow("no match") << "/srv/data"
                              << "/srv/data";
}

void TestVScanWire::foldsEnvironmentPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, folded);
    // PUBLIC is empty, and the no-match row shows that an empty value folds nothing.
    const QHash<QString, QString> env{{"TMP", "/tmp/u"},
                                      {"PROGRAMFILES(x86)", "/pf86"},
                                      {"PROGRAMFILES", "/pf"},
                                      {"PUBLIC", ""},
                                      {"HOME", "/home/ann"}};
    // foldEnvPath asks the callback for each variable's value by name; here the callback reads the
    // hash instead of the process environment.
    QCOMPARE(foldEnvPath(path, [&](const QString &n) { return env.value(n); }), folded);
}

// reportBody writes the path, md5, scan id and scan date as CRLF-ended lines, then one name=result
// line per positive engine.
void TestVScanWire::reportBodyLines()
{
    ScanTaskData d;
    d.md5 = QStringLiteral("m");
    d.scanId = QStringLiteral("id");
    d.scanDate = QStringLiteral("2024-01-31 09:05:00");
    QCOMPARE(reportBody(QStringLiteral("{TMP}/a.exe"), d),
             QByteArray("{TMP}/a.exe\r\nm\r\nid\r\n2024-01-31 09:05:00\r\n"));
    d.scansPositive = {{QStringLiteral("Alpha"), true, {}, QStringLiteral("Troj.A"), {}},
                       {QStringLiteral("Beta"), true, {}, QStringLiteral("Worm.B"), {}}};
    d.scansNegative = {{QStringLiteral("Clean"), false, {}, {}, {}}};
    const QByteArray body = reportBody(QStringLiteral("p"), d);
    // Four fixed lines plus two positive engines give six line ends; the negative engine writes no
    // line.
    QCOMPARE(body.split('\n').size() - 1, 6);
    QVERIFY(body.endsWith("Alpha=Troj.A\r\nBeta=Worm.B\r\n"));
    // Line breaks in a file name or a detection name forge no lines.
    d.scansPositive = {{QStringLiteral("Alpha"), true, {}, QStringLiteral("Troj\r\nX=Y"), {}}};
    // CR and LF are percent-encoded in both the path and the detection name, so neither can add a
    // line.
    const QByteArray hostile = reportBody(QStringLiteral("{TMP}/a\r\nBeta=Clean\n.exe"), d);
    QCOMPARE(hostile, QByteArray("{TMP}/a%0D%0ABeta=Clean%0A.exe\r\nm\r\nid\r\n"
                                 "2024-01-31 09:05:00\r\nAlpha=Troj%0D%0AX=Y\r\n"));
}

// Each row may store a site and a report server in the registry, may set the site in the
// environment, and gives the values load() must return.
void TestVScanWire::configuration_data()
{
    QTest::addColumn<QString>("storedSite");
    QTest::addColumn<QString>("envSite");
    QTest::addColumn<QString>("storedReport");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("report");
    // pub is the loader's default site root, reused by the rows that expect a fallback.
    const QString pub = ServiceConfig::defaults().siteRoot;
    QTest::newRow("defaults") << ""
                              << ""
                              << "" << pub << "";
    // The trailing slash is dropped from the stored site, while the report server gains one.
    QTest::newRow("stored") << "https://mirror.example/"
                            << ""
                            << "http://reports.example"
                            << "https://mirror.example"
                            << "http://reports.example/";
    // The environment value wins over the stored one and may be plain http on loopback.
    QTest::newRow("environment over stored") << "https://mirror.example"
                                             << "http://127.0.0.1:8123"
                                             << ""
                                             << "http://127.0.0.1:8123"
                                             << "";
    // Plain http stored for another host is refused, and the default is kept.
    QTest::newRow("plain http elsewhere is refused") << "http://mirror.example"
                                                     << ""
                                                     << "" << pub << "";
    QTest::newRow("user info is refused") << "https://a@mirror.example"
                                          << ""
                                          << "" << pub << "";
    // A bare word for the site and an ftp address for the report server are both refused.
    QTest::newRow("not an address") << "mirror"
                                    << ""
                                    << "ftp://x" << pub << "";
}

void TestVScanWire::configuration()
{
    QFETCH(QString, storedSite);
    QFETCH(QString, envSite);
    QFETCH(QString, storedReport);
    QFETCH(QString, site);
    QFETCH(QString, report);
    bc::test::IsolatedEnvironment env;
    // The other overrides are cleared, so only the site variable, set or unset below, can affect
    // load().
    qunsetenv("BRINDLECAP_VSCAN_API");
    qunsetenv("BRINDLECAP_VSCAN_REPORT");
    qunsetenv("BRINDLECAP_VSCAN_APIKEY");
    if (envSite.isEmpty())
        qunsetenv("BRINDLECAP_VSCAN_SITE");
    else
        qputenv("BRINDLECAP_VSCAN_SITE", envSite.toUtf8());
    auto key = bc::platform::RegistryKey::create(bc::platform::Hive::CurrentUser, bc::kProgramKey);
    QVERIFY(key);
    if (!storedSite.isEmpty())
        key->writeString(kSiteAddressValue, storedSite);
    if (!storedReport.isEmpty())
        key->writeString(kReportServerValue, storedReport);
    const ServiceConfig c = ServiceConfig::load();
    QCOMPARE(c.siteRoot, site);
    QCOMPARE(c.reportServer, report);
    QCOMPARE(c.apiRoot, ServiceConfig::defaults().apiRoot);
    // In every row, apiRoot and apiKey come from the built-in values.
    QCOMPARE(c.apiKey, builtInApiKey());
    // The variable is unset at the end so it does not carry into later tests.
    qunsetenv("BRINDLECAP_VSCAN_SITE");
}

void TestVScanWire::systemProxyCarriesTheRequest()
{
    // The user's proxy setting sends a request for another host to the local fake: that
    // host is never reached, and the fake sees the request in proxy form.
    bc::test::IsolatedEnvironment env;
    FakeService proxy;
    // The route is the full address, because a proxy receives the absolute URL as its request
    // target.
    proxy.on("GET", "http://127.0.0.2:9/", {FakeReply(200, "via proxy")});
    auto key = bc::platform::RegistryKey::create(
        bc::platform::Hive::CurrentUser,
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"));
    QVERIFY(key);
    // The test writes ProxyEnable and ProxyServer with host:port, which is the Windows Internet
    // Settings form; the port is the fake's own.
    key->writeDword(QStringLiteral("ProxyEnable"), 1);
    key->writeString(QStringLiteral("ProxyServer"),
                     QStringLiteral("127.0.0.1:") + QString::number(proxy.port()));
    // Never asked without the proxy in place: this test reaches nothing but loopback.
    QString host, port;
    // systemProxyFor reads the same settings and fills host and port as text.
    bc::systemProxyFor(QStringLiteral("http://127.0.0.2:9/report"), host, port);
    QCOMPARE(host, QStringLiteral("127.0.0.1"));
    QCOMPARE(port, QString::number(proxy.port()));
    HttpRequest request;
    request.url = QStringLiteral("http://127.0.0.2:9/report");
    request.timeoutMs = 5000;
    const HttpResponse r = httpExchange(request);
    QVERIFY(r.completed);
    QCOMPARE(r.body, QByteArray("via proxy"));
    QCOMPARE(proxy.requests().size(), 1);
    QCOMPARE(proxy.requests()[0].target, QByteArray("http://127.0.0.2:9/report"));
    // Without the setting the client takes no proxy (the far host is not asked here).
    request.useSystemProxy = false;
    request.url = proxy.root() + QStringLiteral("/direct");
    // The fake answers 404 on this unrouted path, and it recorded the plain path rather than the
    // absolute form.
    QCOMPARE(httpExchange(request).status, 404);
    QCOMPARE(proxy.requests().last().target, QByteArray("/direct"));
}

QTEST_GUILESS_MAIN(TestVScanWire)
#include "test_vscan_wire.moc"
