/*
 * Runs one blocking HTTP exchange through a runtime-loaded libcurl. exchange sets up an easy
 * handle from the HttpRequest, adds it to a multi handle and drives it with perform. Meanwhile the
 * callbacks onRead, onBody, onHeader and onProgress share one Transfer record that points at the
 * request, the abort flag and the response being filled. Afterwards the handles are freed, and
 * completed, aborted, tooLarge and error are derived from curl's result and the Transfer flags.
 * The two httpExchange overloads differ only in whether an AbortSignal can wake the wait.
 */
#include "core/vscan/http_client.h"

#include "core/platform/logging.h"
#include "core/util/system_proxy.h"
#include "core/vscan/abort_signal.h"
#include "core/vscan/curl_library.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

namespace bc::vscan {

namespace {

// A file of trusted authorities is a few certificates; nothing larger is read.
constexpr qint64 kMaxAuthorityFileBytes = 4 * 1024 * 1024;

// Reaches every callback through curl's user pointer. It lives on exchange's stack, which is
// enough because the handles are cleaned up before exchange returns.
struct Transfer
{
    const HttpRequest *request = nullptr;
    const std::atomic<bool> *abort = nullptr;
    HttpResponse *response = nullptr;
    // Set by onBody or onRead so that the error names the real cause rather than curl's generic
    // write or abort error.
    bool tooLarge = false;
    bool bodyUnreadable = false;
    // The upload count last passed to onUpload. It starts at -1, so the first positive count is
    // always reported.
    curl_off_t lastSent = -1;
};

// Fills curl's buffer of size*count bytes from the BodySource. A read error or a set abort flag
// aborts the transfer rather than ending the body short.
size_t onRead(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->abort && t->abort->load())
        return CURL_READFUNC_ABORT;
    const qint64 n = t->request->bodySource->read(data, qint64(size * count));
    if (n < 0) {
        t->bodyUnreadable = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    // Checked before appending. With 15 MiB held, a 2 MiB chunk would make 17 MiB, which passes 16
    // MiB, so none of that chunk is kept.
    if (t->response->body.size() + qint64(n) > kMaxAnswerBytes) {
        t->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    t->response->body.append(data, qsizetype(n));
    return n;
}

// Called once per header line, status lines included. It must return n, because curl fails the
// transfer on any other count.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    QByteArray line(data, qsizetype(n));
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response (after 100 Continue, say) starts a new header block.
        t->response->headers.clear();
        t->response->setCookies.clear();
        // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so statusText is "Not Found".
        // Without a second space, statusText stays empty.
        const qsizetype codeStart = line.indexOf(' ');
        const qsizetype textStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
        t->response->statusText =
            textStart < 0 ? QString() : QString::fromLatin1(line.mid(textStart + 1));
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    // A line with no colon, or one that starts with it, is skipped. This includes the blank line
    // that ends the block.
    if (colon <= 0)
        return n;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    // Headers past the 200th are not stored, but a Set-Cookie among them is still read.
    if (t->response->headers.size() < 200)
        t->response->headers.append({name, value});
    if (name == "set-cookie") {
        // Only the name=value before the first ';' is kept, so attributes such as Path are
        // dropped. Pairs are joined with "; " so they can be sent back as a Cookie header. No pair
        // is added once the text reaches 16384 bytes.
        const QByteArray pair = value.split(';').first().trimmed();
        if (pair.contains('=') && t->response->setCookies.size() < 16384) {
            if (!t->response->setCookies.isEmpty())
                t->response->setCookies += "; ";
            t->response->setCookies += pair;
        }
    }
    return n;
}

// A non-zero return makes curl end with CURLE_ABORTED_BY_CALLBACK. onUpload runs only when the
// sent count is positive and has changed, so repeated calls with the same count report it once.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->abort && t->abort->load())
        return 1;
    if (t->request->onUpload && ulnow != t->lastSent && ulnow > 0) {
        t->lastSent = ulnow;
        t->request->onUpload(qint64(ulnow));
    }
    return 0;
}

// Returns host:port for CURLOPT_PROXY, or empty when no system proxy applies. A host containing
// ':' is bracketed, so ::1 with port 3128 gives [::1]:3128. A port that is not a number becomes 0.
QString proxyFor(const HttpRequest &request)
{
    if (!request.useSystemProxy)
        return {};
    QString host, port;
    systemProxyFor(request.url, host, port);
    if (host.isEmpty())
        return {};
    bool ok = false;
    const int portNumber = port.toInt(&ok);
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    return h + u':' + QString::number(ok ? portNumber : 0);
}

// The system's authorities and those of `extraFile` together; empty when the file
// cannot be read (the system's alone are trusted then).
QByteArray trustedAuthorities(const CurlLibrary &lib, CURL *curl, const QString &extraFile)
{
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        return {};
    const QByteArray added = extra.read(kMaxAuthorityFileBytes);
    if (added.isEmpty())
        return {};
    QByteArray all;
    char *bundle = nullptr;
    // When curl reports no bundle path, or the bundle cannot be read, the result holds the extra
    // file's authorities alone.
    if (lib.easyGetinfo(curl, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle) {
        QFile system(QString::fromLocal8Bit(bundle));
        if (system.open(QIODevice::ReadOnly))
            all = system.read(kMaxAuthorityFileBytes);
    }
    return all + '\n' + added;
}

// Runs the transfer to its end, or until `abort` is set. The waits are short for a
// plain flag; an AbortSignal wakes them itself.
CURLcode perform(const CurlLibrary &lib, CURLM *multi, const std::atomic<bool> *abort, int waitMs)
{
    // Each round lets curl progress, then returns as soon as the handle reports done. Running 0
    // without a done message, or a multi error, is reported as CURLE_FAILED_INIT.
    for (;;) {
        int running = 0;
        if (lib.multiPerform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        int left = 0;
        while (const CURLMsg *message = lib.multiInfoRead(multi, &left))
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        if (running == 0)
            return CURLE_FAILED_INIT;
        if (abort && abort->load())
            return CURLE_ABORTED_BY_CALLBACK;
        // Waits up to waitMs for socket activity. The AbortSignal's waker calls multiWakeup to end
        // the wait early, which is why a signal can use 1000 ms instead of 100.
        if (lib.multiPoll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
}

HttpResponse exchange(const HttpRequest &request, const std::atomic<bool> *abort,
                      AbortSignal *signal)
{
    HttpResponse response;
    const CurlLibrary *loaded = CurlLibrary::get();
    if (!loaded) {
        response.error = QStringLiteral("no HTTP client (libcurl.so.4 could not be loaded)");
        return response;
    }
    const CurlLibrary &lib = *loaded;
    Transfer transfer{&request, abort, &response};

    CURL *curl = lib.easyInit();
    CURLM *multi = lib.multiInit();
    if (!curl || !multi) {
        lib.easyCleanup(curl);
        lib.multiCleanup(multi);
        response.error = QStringLiteral("no HTTP client");
        return response;
    }
    const QByteArray url = request.url.toUtf8();
    lib.easySetopt(curl, CURLOPT_URL, url.constData());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.isEmpty()) {
        const QByteArray trusted = trustedAuthorities(lib, curl, request.caFile);
        if (!trusted.isEmpty()) {
            // CURL_BLOB_COPY makes curl keep its own copy, so `trusted` may go out of scope at the
            // end of this block.
            curl_blob blob{const_cast<char *>(trusted.constData()), size_t(trusted.size()),
                           CURL_BLOB_COPY};
            lib.easySetopt(curl, CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    if (request.timeoutMs > 0)
        lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    if (request.idleTimeoutMs > 0) {
        // Under one byte a second for this long: the peer is gone or stalls on purpose.
        lib.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // The limit is rounded up to whole seconds, with a minimum of 1. 90000 ms gives 90 s, 1500
        // ms gives 2 s, and 200 ms gives 1 s.
        lib.easySetopt(curl, CURLOPT_LOW_SPEED_TIME,
                       std::max(1L, long((request.idleTimeoutMs + 999) / 1000)));
    }
    // The proxy is the system's or none: curl must not pick one from the environment.
    const QByteArray proxy = proxyFor(request).toUtf8();
    lib.easySetopt(curl, CURLOPT_PROXY, proxy.constData());

    curl_slist *headers = nullptr;
    for (const QByteArray &h : request.headers)
        headers = lib.slistAppend(headers, h.constData());
    // Large bodies would otherwise wait for "100 Continue" first.
    headers = lib.slistAppend(headers, "Expect:");
    lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.cookies.isEmpty())
        lib.easySetopt(curl, CURLOPT_COOKIE, request.cookies.constData());

    if (request.method == "POST") {
        lib.easySetopt(curl, CURLOPT_POST, 1L);
        if (request.bodySource) {
            lib.easySetopt(curl, CURLOPT_READFUNCTION, onRead);
            lib.easySetopt(curl, CURLOPT_READDATA, &transfer);
            // Knowing the size ahead, curl sends a Content-Length, and onRead is expected to
            // supply exactly that many bytes.
            lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                           curl_off_t(request.bodySource->size()));
        } else {
            // POSTFIELDS keeps a pointer rather than a copy, so request.body is read directly
            // during perform. The request is held by const reference for the whole call.
            lib.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
            lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        }
    } else if (request.method != "GET") {
        // Methods other than GET and POST are sent by name, and no body is attached.
        lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.easySetopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    lib.easySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without clearing NOPROGRESS, curl would never call onProgress, so neither its abort check
    // nor the upload reports would run.
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);

    lib.multiAddHandle(multi, curl);
    // The waker is installed only around perform and reset before the multi handle is cleaned up.
    if (signal)
        signal->setWaker([&lib, multi] { lib.multiWakeup(multi); });
    const CURLcode rc = perform(lib, multi, abort, signal ? 1000 : 100);
    if (signal)
        signal->setWaker({});
    long status = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.multiRemoveHandle(multi, curl);
    lib.multiCleanup(multi);
    lib.slistFreeAll(headers);
    lib.easyCleanup(curl);

    response.status = int(status);
    response.aborted = abort && abort->load();
    response.tooLarge = transfer.tooLarge;
    // Any status, 404 or 500 included, counts as completed. A curl failure, a zero status or an
    // abort fails the exchange, and the partial body is cleared.
    response.completed = rc == CURLE_OK && status > 0 && !response.aborted;
    if (!response.completed) {
        response.error = transfer.tooLarge         ? QStringLiteral("answer too large")
                         : transfer.bodyUnreadable ? QStringLiteral("the body could not be read")
                         : response.aborted        ? QStringLiteral("aborted")
                                                   : QString::fromUtf8(lib.easyStrerror(rc));
        response.body.clear();
    }
    // The body carries the API key; the debug line names the host only.
    qCDebug(lcBrindlecap).noquote() << "vscan:" << request.method << QUrl(request.url).host()
                                    << "->" << response.status << response.error;
    return response;
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &lowerName) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

// The request line is the method, a space, the path and the query, plus 11 for " HTTP/1.1" and CR
// LF. Each header line adds 2 for its CR LF, the Host line adds 8 for "Host: " and CR LF, and the
// final 2 is the blank line.
qint64 requestHeaderSize(const HttpRequest &request)
{
    const QUrl url(request.url);
    qint64 size = request.method.size() + 1 + url.path(QUrl::FullyEncoded).size() +
                  url.query(QUrl::FullyEncoded).size() + 11;
    for (const QByteArray &h : request.headers)
        size += h.size() + 2;
    size += url.host().size() + 8;
    return size + 2;
}

HttpResponse httpExchange(const HttpRequest &request, AbortSignal *abort)
{
    return exchange(request, abort ? abort->flag() : nullptr, abort);
}

HttpResponse httpExchange(const HttpRequest &request, const std::atomic<bool> *abort)
{
    return exchange(request, abort, nullptr);
}

} // namespace bc::vscan
