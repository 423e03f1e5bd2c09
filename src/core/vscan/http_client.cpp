#include "core/vscan/http_client.h"

#include "core/platform/logging.h"
#include "core/util/system_proxy.h"
#include "core/vscan/abort_signal.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace bc::vscan {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A file of trusted authorities is a few certificates; nothing larger is read.
constexpr qint64 kMaxAuthorityFileBytes = 4 * 1024 * 1024;

struct Transfer
{
    const HttpRequest *request = nullptr;
    const std::atomic<bool> *abort = nullptr;
    HttpResponse *response = nullptr;
    bool tooLarge = false;
    bool bodyUnreadable = false;
    curl_off_t lastSent = -1;
};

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
    if (t->response->body.size() + qint64(n) > kMaxAnswerBytes) {
        t->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    t->response->body.append(data, qsizetype(n));
    return n;
}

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
        const qsizetype codeStart = line.indexOf(' ');
        const qsizetype textStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
        t->response->statusText =
            textStart < 0 ? QString() : QString::fromLatin1(line.mid(textStart + 1));
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return n;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (t->response->headers.size() < 200)
        t->response->headers.append({name, value});
    if (name == "set-cookie") {
        const QByteArray pair = value.split(';').first().trimmed();
        if (pair.contains('=') && t->response->setCookies.size() < 16384) {
            if (!t->response->setCookies.isEmpty())
                t->response->setCookies += "; ";
            t->response->setCookies += pair;
        }
    }
    return n;
}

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
QByteArray trustedAuthorities(CURL *curl, const QString &extraFile)
{
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        return {};
    const QByteArray added = extra.read(kMaxAuthorityFileBytes);
    if (added.isEmpty())
        return {};
    QByteArray all;
    char *bundle = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle) {
        QFile system(QString::fromLocal8Bit(bundle));
        if (system.open(QIODevice::ReadOnly))
            all = system.read(kMaxAuthorityFileBytes);
    }
    return all + '\n' + added;
}

// Runs the transfer to its end, or until `abort` is set. The waits are short for a
// plain flag; an AbortSignal wakes them itself.
CURLcode perform(CURLM *multi, const std::atomic<bool> *abort, int waitMs)
{
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        int left = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        if (running == 0)
            return CURLE_FAILED_INIT;
        if (abort && abort->load())
            return CURLE_ABORTED_BY_CALLBACK;
        if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
}

HttpResponse exchange(const HttpRequest &request, const std::atomic<bool> *abort,
                      AbortSignal *signal)
{
    initCurlOnce();
    HttpResponse response;
    Transfer transfer{&request, abort, &response};

    CURL *curl = curl_easy_init();
    CURLM *multi = curl_multi_init();
    if (!curl || !multi) {
        curl_easy_cleanup(curl);
        curl_multi_cleanup(multi);
        response.error = QStringLiteral("no HTTP client");
        return response;
    }
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.isEmpty()) {
        const QByteArray trusted = trustedAuthorities(curl, request.caFile);
        if (!trusted.isEmpty()) {
            curl_blob blob{const_cast<char *>(trusted.constData()), size_t(trusted.size()),
                           CURL_BLOB_COPY};
            curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    if (request.timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    if (request.idleTimeoutMs > 0) {
        // Under one byte a second for this long: the peer is gone or stalls on purpose.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, long((request.idleTimeoutMs + 999) / 1000)));
    }
    // The proxy is the system's or none: curl must not pick one from the environment.
    const QByteArray proxy = proxyFor(request).toUtf8();
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());

    curl_slist *headers = nullptr;
    for (const QByteArray &h : request.headers)
        headers = curl_slist_append(headers, h.constData());
    // Large bodies would otherwise wait for "100 Continue" first.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.cookies.isEmpty())
        curl_easy_setopt(curl, CURLOPT_COOKIE, request.cookies.constData());

    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        if (request.bodySource) {
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
            curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             curl_off_t(request.bodySource->size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        }
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    curl_multi_add_handle(multi, curl);
    if (signal)
        signal->setWaker([multi] { curl_multi_wakeup(multi); });
    const CURLcode rc = perform(multi, abort, signal ? 1000 : 100);
    if (signal)
        signal->setWaker({});
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    response.status = int(status);
    response.aborted = abort && abort->load();
    response.tooLarge = transfer.tooLarge;
    response.completed = rc == CURLE_OK && status > 0 && !response.aborted;
    if (!response.completed) {
        response.error = transfer.tooLarge         ? QStringLiteral("answer too large")
                         : transfer.bodyUnreadable ? QStringLiteral("the body could not be read")
                         : response.aborted        ? QStringLiteral("aborted")
                                                   : QString::fromUtf8(curl_easy_strerror(rc));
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
