#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>

namespace bc::vscan {

struct HttpRequest
{
    QString url;
    QByteArray method = "GET";
    QList<QByteArray> headers; // whole lines, "name: value"
    QByteArray body;           // sent for POST
    QByteArray cookies;        // "a=1; b=2", sent as the Cookie header
    int timeoutMs = 0;         // 0: no time-out beyond the connect time-out
    bool useSystemProxy = true;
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
// `abort` set from any thread ends the transfer within a fraction of a second.
HttpResponse httpExchange(const HttpRequest &request, const std::atomic<bool> *abort = nullptr);

// The length of the header text a request sends (for progress figures that count it).
qint64 requestHeaderSize(const HttpRequest &request);

} // namespace bc::vscan
