#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <memory>

class QThread;

namespace bc::test {

// One scripted answer of the fake service.
struct FakeReply
{
    FakeReply(int status = 200, QByteArray body = {}, int delayMs = 0)
        : status(status), body(std::move(body)), delayMs(delayMs)
    {}
    // A 200 answer with this body.
    FakeReply(QByteArray body) : body(std::move(body)) {}
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;     // hold the answer this long (a transfer to abort)
    bool hangUp = false; // close the connection without answering
    QByteArray contentType = "application/json";
};

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;                            // path and query
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const;
};

// A certificate and its private key (PEM) for the fake to present over TLS.
struct TlsIdentity
{
    QByteArray certificate;
    QByteArray key;
};

class FakeServer;

// A small HTTP/1.1 server on 127.0.0.1 in its own thread, standing in for the scanning
// service and the report server. Requests are answered by the route whose method
// matches and whose path prefix is longest; a route's replies are used in order and the
// last one repeats. Unrouted requests get 404.
class FakeService
{
public:
    FakeService();
    // Speaks HTTPS with this certificate; a client that refuses it sends no request.
    explicit FakeService(const TlsIdentity &tls);
    ~FakeService();

    QString root() const; // "http://127.0.0.1:<port>", or https with a certificate
    quint16 port() const { return m_port; }

    void on(const QByteArray &method, const QByteArray &pathPrefix, QList<FakeReply> replies);
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray &pathPrefix) const;
    int countTo(const QByteArray &pathPrefix) const { return int(requestsTo(pathPrefix).size()); }
    // Answers written so far (a held answer counts once it is written).
    int answersSent() const;

private:
    friend class FakeServer;
    explicit FakeService(const TlsIdentity *tls);
    struct Route
    {
        QByteArray method;
        QByteArray prefix;
        QList<FakeReply> replies;
        int used = 0;
    };
    FakeReply answer(const RecordedRequest &request);
    void countAnswer();

    mutable QMutex m_lock;
    QList<Route> m_routes;
    QList<RecordedRequest> m_requests;
    int m_answersSent = 0;
    quint16 m_port = 0;
    bool m_tls = false;
    std::unique_ptr<QThread> m_thread;
    FakeServer *m_server = nullptr;
};

// Answers as the service documents them.
namespace service {
struct Engine
{
    QString name;
    QString result; // empty: clean
};
// API report of a finished scan.
QByteArray finishedReport(const QString &md5, const QString &sha256, const QList<Engine> &engines,
                          const QString &scanDate = QStringLiteral("2024-01-31 09:05:00"));
QByteArray unknownReport(const QString &md5);
QByteArray queuedReport(const QString &md5);
// Site report of a known file.
QByteArray siteKnown(int positives, int total, const QString &date,
                     const QString &uploadUrl = QString());
QByteArray siteUnknown(const QString &uploadUrl, const QString &remoteAddr);
// An analysis poll answer with a results table of these engines.
QByteArray analysis(const QString &status, const QList<Engine> &engines);
// The analysis page.
QByteArray analysisPage(int positives, int total, const QString &date);
QList<Engine> cleanEngines(int count, int from = 0);

// API v3 answers: JSON:API objects, errors as {"error": {"code", "message"}}. An engine
// with a result is "malicious", one without "undetected".
namespace v3 {
// GET /api/v3/files/{id}: the file object with its last analysis.
QByteArray file(const QString &sha256, const QList<Engine> &engines,
                qint64 analysisDate = 1706692000);
// The file object of a file whose first analysis has not finished.
QByteArray fileNotAnalysed(const QString &sha256);
// An analysis object; engines only when completed.
QByteArray analysis(const QString &id, const QString &status, const QList<Engine> &engines = {});
// The answer of an upload or a reanalysis: the analysis descriptor.
QByteArray analysisRef(const QString &id);
// GET /api/v3/files/upload_url.
QByteArray uploadUrl(const QString &url);
// An error answer with its status.
FakeReply error(int status, const QByteArray &code, const QByteArray &message = "error");
} // namespace v3
} // namespace service

} // namespace bc::test
