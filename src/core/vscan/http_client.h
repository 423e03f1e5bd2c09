#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>

namespace bc::vscan {

class AbortSignal;

// A request body read piece by piece while it is sent, so that a large file is never
// held in memory.
class BodySource
{
public:
    virtual ~BodySource() = default;
    virtual qint64 size() const = 0;
    // Up to `max` bytes into `data`, in order; -1 when the body cannot be read to its size.
    virtual qint64 read(char *data, qint64 max) = 0;
};

struct HttpRequest
{
    QString url;
    QByteArray method = "GET";
    QList<QByteArray> headers;        // whole lines, "name: value"
    QByteArray body;                  // sent for POST
    BodySource *bodySource = nullptr; // sent for POST instead of `body` when set
    QByteArray cookies;               // "a=1; b=2", sent as the Cookie header
    int timeoutMs = 0;                // 0: no limit on the whole exchange
    // The exchange fails when no byte moves for this long; 0: no such limit.
    int idleTimeoutMs = 0;
    bool useSystemProxy = true;
    // Certificates of authorities trusted besides the system's (PEM); empty: none.
    QString caFile;
    // Called while the body is sent: bytes sent so far. Runs on the calling thread.
    std::function<void(qint64 sent)> onUpload;
};

struct HttpResponse
{
    // A response arrived (any status); false for no connection, time-out, abort.
    bool completed = false;
    bool aborted = false;
    bool tooLarge = false; // the answer passed kMaxAnswerBytes
    int status = 0;
    QString statusText;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased, in order
    QByteArray body;
    QByteArray setCookies; // "name=value; ..." of the Set-Cookie headers
    QString error;

    QByteArray header(const QByteArray &lowerName) const;
};

// Answers larger than this are cut off and the exchange counts as failed.
inline constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

// One blocking exchange through libcurl, for a worker thread. Certificates are verified,
// only http and https are spoken, redirects are never followed (callers read them), and
// `abort` ends the transfer at once from any thread.
HttpResponse httpExchange(const HttpRequest &request, AbortSignal *abort);
// The same with a plain flag, which the transfer looks at several times a second.
HttpResponse httpExchange(const HttpRequest &request, const std::atomic<bool> *abort = nullptr);

// The length of the header text a request sends (for progress figures that count it).
qint64 requestHeaderSize(const HttpRequest &request);

} // namespace bc::vscan
