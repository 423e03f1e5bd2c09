/*
 * Runs a small HTTP/1.1 server, optionally over TLS, on a loopback port in its own thread, so that
 * tests can script the traffic of a client and inspect it. FakeService creates a FakeServer, moves
 * it into the thread and blocks until it listens. FakeServer parses each request on that thread
 * and asks FakeService::answer for a reply, which records the request and chooses the route.
 * Routes, recorded requests and the answer count are shared between the test thread and the server
 * thread, so each access takes m_lock. The service namespace builds canned JSON and HTML bodies
 * for those routes.
 */
#include "fake_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace bc::test {

// The parser stores names lower-cased, so callers must pass a lower-case name. When a name
// repeats, the first one wins; a missing name gives an empty array.
QByteArray RecordedRequest::header(const QByteArray &lowerName) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

// Lives on the service thread and owns its listening server as a child, so both are deleted there
// when the thread finishes.
class FakeServer : public QObject
{
public:
    FakeServer(FakeService *service, const TlsIdentity *tls) : m_service(service)
    {
        if (tls) {
            // Certificate and key are read as PEM, and the key must be an elliptic-curve key.
            // VerifyNone means clients are not asked for certificates.
            auto *server = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(tls->certificate));
            configuration.setPrivateKey(QSslKey(tls->key, QSsl::Ec));
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(configuration);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Emitted once a connection is ready: for TLS, after its handshake.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal can stand for several ready connections, so the loop drains all of them.
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }
    // Port 0 lets the system pick a free port; serverPort then reports it, or 0 if listening
    // failed.
    quint16 listen()
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        return m_server->serverPort();
    }

private:
    // Each connection serves one request. Bytes accumulate across readyRead calls until the header
    // block and the Content-Length body are complete, then the reply goes out and the socket
    // deletes itself on disconnect.
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Held by a shared pointer so that the copied lambda keeps the same buffer across every
        // readyRead call on this socket.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The headers end at the first blank line; until it arrives the handler returns and
            // waits for more bytes.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            RecordedRequest request;
            // Splitting on '\n' and trimming each line also removes the '\r' of CRLF line endings.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qint64 length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Lines with no name before a colon are skipped.
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name == "content-length")
                    length = value.toLongLong();
            }
            // Example: with the blank line at index 100 and Content-Length 5, the buffer needs 109
            // bytes; with fewer it waits.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            // Cleared so that any later bytes on this connection parse as a new request.
            buffer->clear();
            // Runs on the server thread; answer takes m_lock itself.
            const FakeReply reply = m_service->answer(request);
            // A delayed send can run after the client disconnected and the socket was deleted, so
            // it checks through a QPointer.
            QPointer<QTcpSocket> guarded(socket);
            const auto send = [this, guarded, reply] {
                if (!guarded)
                    return;
                // Counted when the answer is written or the connection aborted, so a held answer
                // counts only after its delay.
                m_service->countAnswer();
                if (reply.hangUp) {
                    guarded->abort();
                    return;
                }
                // Any status other than 200 gets the reason phrase "Status".
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                                 (reply.status == 200 ? "OK" : "Status") + "\r\n";
                // A 204 gets no Content-Type, no Content-Length and no body.
                if (reply.status != 204)
                    out += "Content-Type: " + reply.contentType + "\r\n";
                for (const auto &[name, value] : reply.headers)
                    out += name + ": " + value + "\r\n";
                if (reply.status != 204)
                    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
                // Each answer closes the connection, so a client needs a new connection for each
                // request.
                out += "Connection: close\r\n\r\n";
                if (reply.status != 204)
                    out += reply.body;
                guarded->write(out);
                guarded->disconnectFromHost();
            };
            // The socket is the timer's context, so the send is dropped if the socket is destroyed
            // first.
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, send);
            else
                send();
        });
    }

    FakeService *m_service;
    QTcpServer *m_server = nullptr;
};

FakeService::FakeService() : FakeService(nullptr) {}

FakeService::FakeService(const TlsIdentity &tls) : FakeService(&tls) {}

// The identity is read only inside the FakeServer constructor, so only the TLS flag is kept and
// the caller's identity does not need to outlive this call.
FakeService::FakeService(const TlsIdentity *tls)
    : m_tls(tls != nullptr), m_thread(std::make_unique<QThread>())
{
    // Created without a parent on the calling thread so that it can be moved to the server thread.
    m_server = new FakeServer(this, tls);
    m_server->moveToThread(m_thread.get());
    // deleteLater on finished deletes the server, and the sockets parented to it, on the server
    // thread before that thread ends.
    QObject::connect(m_thread.get(), &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->start();
    // Listening runs on the server thread so that accepted sockets belong to it; the blocking call
    // guarantees m_port is set before the constructor returns.
    QMetaObject::invokeMethod(
        m_server, [this] { m_port = m_server->listen(); }, Qt::BlockingQueuedConnection);
}

// Quitting and then waiting lets the queued deletion finish before the thread object is destroyed.
FakeService::~FakeService()
{
    m_thread->quit();
    m_thread->wait();
}

QString FakeService::root() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(m_port);
}

// Replacing a route with the same method and prefix restarts its reply sequence; routes with other
// prefixes stay as they are.
void FakeService::on(const QByteArray &method, const QByteArray &pathPrefix,
                     QList<FakeReply> replies)
{
    QMutexLocker lock(&m_lock);
    m_routes.removeIf([&](const Route &r) { return r.method == method && r.prefix == pathPrefix; });
    m_routes.append({method, pathPrefix, std::move(replies), 0});
}

int FakeService::answersSent() const
{
    QMutexLocker lock(&m_lock);
    return m_answersSent;
}

void FakeService::countAnswer()
{
    QMutexLocker lock(&m_lock);
    ++m_answersSent;
}

QList<RecordedRequest> FakeService::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}

// requests() returns a copy taken under the lock, so the filtering here runs without holding it.
QList<RecordedRequest> FakeService::requestsTo(const QByteArray &pathPrefix) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : requests())
        if (r.target.startsWith(pathPrefix))
            found.append(r);
    return found;
}

// Every request is recorded, routed or not. Example: for routes GET "/api" and GET
// "/api/v3/files", target "/api/v3/files/abc" takes the longer prefix. Replies [A, B] are given as
// A, B, B, B, because the index is clamped to the last reply.
FakeReply FakeService::answer(const RecordedRequest &request)
{
    QMutexLocker lock(&m_lock);
    m_requests.append(request);
    Route *best = nullptr;
    for (Route &route : m_routes)
        if (route.method == request.method && request.target.startsWith(route.prefix) &&
            (!best || route.prefix.size() > best->prefix.size()))
            best = &route;
    // A route with an empty reply list answers 404, the same as an unrouted request.
    if (!best || best->replies.isEmpty())
        return FakeReply{404, "not found"};
    const FakeReply reply =
        best->replies.at(std::min<qsizetype>(best->used, best->replies.size() - 1));
    ++best->used;
    return reply;
}

namespace service {

namespace {
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

// Each engine with a result is detected and counted in positives; a clean engine gets detected
// false and a null result. total is the number of engines.
QByteArray finishedReport(const QString &md5, const QString &sha256, const QList<Engine> &engines,
                          const QString &scanDate)
{
    QJsonObject scans;
    int positives = 0;
    for (const Engine &e : engines) {
        scans.insert(e.name,
                     QJsonObject{{"detected", !e.result.isEmpty()},
                                 {"version", "1.0"},
                                 {"result", e.result.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                               : QJsonValue(e.result)},
                                 {"update", "20240130"}});
        positives += e.result.isEmpty() ? 0 : 1;
    }
    return json({{"response_code", 1},
                 {"verbose_msg", "Scan finished, information embedded"},
                 {"resource", md5},
                 {"md5", md5},
                 {"sha256", sha256},
                 {"sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                 {"scan_id", sha256 + "-1706692000"},
                 {"scan_date", scanDate},
                 {"permalink", "https://scan.example/file/" + sha256 + "/analysis/"},
                 {"positives", positives},
                 {"total", int(engines.size())},
                 {"scans", scans}});
}

QByteArray unknownReport(const QString &md5)
{
    return json({{"response_code", 0},
                 {"resource", md5},
                 {"verbose_msg",
                  "The requested resource is not among the finished, queued or pending scans"}});
}

QByteArray queuedReport(const QString &md5)
{
    return json(
        {{"response_code", -2},
         {"resource", md5},
         {"verbose_msg", "Scan request successfully queued, come back later for the report"}});
}

// detection_ratio is a two-element array of positives and total.
QByteArray siteKnown(int positives, int total, const QString &date, const QString &uploadUrl)
{
    return json({{"file_exists", true},
                 {"detection_ratio", QJsonArray{positives, total}},
                 {"last_analysis_date", date},
                 {"last_analysis_url", "/ru/file/abc/analysis/"},
                 {"reanalyse_url", "/ru/file/abc/reanalyse/"},
                 {"upload_url", uploadUrl},
                 {"remote_addr", "198.51.100.7"}});
}

QByteArray siteUnknown(const QString &uploadUrl, const QString &remoteAddr)
{
    return json({{"file_exists", false}, {"upload_url", uploadUrl}, {"remote_addr", remoteAddr}});
}

// Engines become HTML table rows inside a JSON string. A clean engine shows "-" with the green
// class; a detected one shows its result with a red class padded by blanks.
QByteArray analysis(const QString &status, const QList<Engine> &engines)
{
    QString rows;
    for (const Engine &e : engines)
        rows += QStringLiteral("<tr>\n<td class=\"ltr\">%1</td>\n<td class=\"%2\">%3</td>\n"
                               "<td>20240130</td></tr>\n")
                    .arg(e.name,
                         e.result.isEmpty() ? QStringLiteral("ltr text-green")
                                            : QStringLiteral(" ltr text-red "),
                         e.result.isEmpty() ? QStringLiteral("-") : e.result);
    return json({{"status", status},
                 {"analysis_url", "/ru/file/abc/analysis/1706692000/"},
                 {"results", "<table id=\"antivirus-results\"><thead><tr><th>Antivirus</th>"
                             "</tr></thead><tbody>" +
                                 rows + "</tbody></table>"}});
}

// The page ends with unclosed elements, so whatever parses it must cope with incomplete HTML.
QByteArray analysisPage(int positives, int total, const QString &date)
{
    return QStringLiteral("<html><head><title>Analysis</title></head><body><div class=\"frame\">"
                          "<a id=\"btn-file-reanalyse\" href=\"/ru/file/abc/reanalyse/\">x</a>"
                          "<a id=\"btn-file-view-last-analysis\" href=\"/ru/file/abc/analysis/\">"
                          "<table><tr><td>Detection ratio:</td><td id=\"detection-ratio\">%1/%2"
                          "</td></tr><tr><td id=\"last-analysis-date\">%3</td></tr></table>"
                          "<p>unclosed paragraph<div><span>")
        .arg(positives)
        .arg(total)
        .arg(date)
        .toUtf8();
}

// Names are zero-padded to two digits: cleanEngines(3, 8) gives Engine08, Engine09 and Engine10,
// each with an empty, clean result.
QList<Engine> cleanEngines(int count, int from)
{
    QList<Engine> engines;
    for (int i = from; i < from + count; ++i)
        engines.append({QStringLiteral("Engine%1").arg(i, 2, 10, QLatin1Char('0')), QString()});
    return engines;
}

namespace v3 {

namespace {
QJsonObject resultsOf(const QList<Engine> &engines)
{
    QJsonObject results;
    for (const Engine &e : engines)
        results.insert(e.name,
                       QJsonObject{{"category", e.result.isEmpty() ? "undetected" : "malicious"},
                                   {"engine_name", e.name},
                                   {"engine_version", "1.0"},
                                   {"engine_update", "20240130"},
                                   {"method", "blacklist"},
                                   {"result", e.result.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                 : QJsonValue(e.result)}});
    return results;
}

// Every category except malicious and undetected is zero; undetected is the number of engines
// minus the malicious ones.
QJsonObject statsOf(const QList<Engine> &engines)
{
    int malicious = 0;
    for (const Engine &e : engines)
        malicious += e.result.isEmpty() ? 0 : 1;
    return {{"harmless", 0},          {"type-unsupported", 0},
            {"suspicious", 0},        {"confirmed-timeout", 0},
            {"timeout", 0},           {"failure", 0},
            {"malicious", malicious}, {"undetected", int(engines.size()) - malicious}};
}
} // namespace

QByteArray file(const QString &sha256, const QList<Engine> &engines, qint64 analysisDate)
{
    return json(
        {{"data",
          QJsonObject{
              {"type", "file"},
              {"id", sha256},
              {"links", QJsonObject{{"self", "https://scan.example/api/v3/files/" + sha256}}},
              {"attributes", QJsonObject{{"sha256", sha256},
                                         {"last_analysis_date", analysisDate},
                                         {"last_analysis_stats", statsOf(engines)},
                                         {"last_analysis_results", resultsOf(engines)}}}}}});
}

QByteArray fileNotAnalysed(const QString &sha256)
{
    return json({{"data", QJsonObject{{"type", "file"},
                                      {"id", sha256},
                                      {"attributes", QJsonObject{{"sha256", sha256}}}}}});
}

// Any status other than "completed" gives empty stats and results, whatever engines are passed.
QByteArray analysis(const QString &id, const QString &status, const QList<Engine> &engines)
{
    QJsonObject attributes{{"date", 1706695600}, {"status", status}};
    attributes.insert("stats", statsOf(status == u"completed" ? engines : QList<Engine>{}));
    attributes.insert("results", resultsOf(status == u"completed" ? engines : QList<Engine>{}));
    return json(
        {{"data", QJsonObject{{"type", "analysis"}, {"id", id}, {"attributes", attributes}}},
         {"meta", QJsonObject{{"file_info", QJsonObject{{"size", 20}}}}}});
}

QByteArray analysisRef(const QString &id)
{
    return json({{"data", QJsonObject{{"type", "analysis"}, {"id", id}}}});
}

QByteArray uploadUrl(const QString &url)
{
    return json({{"data", url}});
}

// Builds the error body and passes it to the FakeReply constructor, whose delay defaults to zero.
FakeReply error(int status, const QByteArray &code, const QByteArray &message)
{
    return FakeReply(status,
                     json({{"error", QJsonObject{{"code", QString::fromLatin1(code)},
                                                 {"message", QString::fromLatin1(message)}}}}));
}

} // namespace v3

} // namespace service

} // namespace bc::test
