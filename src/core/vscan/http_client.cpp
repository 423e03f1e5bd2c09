#include "core/vscan/http_client.h"

#include "core/platform/logging.h"
#include "core/util/system_proxy.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace bc::vscan {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer
{
    const HttpRequest *request = nullptr;
    const std::atomic<bool> *abort = nullptr;
    HttpResponse *response = nullptr;
    bool tooLarge = false;
    curl_off_t lastSent = -1;
};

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
    SystemProxyFor(request.url, host, port);
    if (host.isEmpty())
        return {};
    bool ok = false;
    const int portNumber = port.toInt(&ok);
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    return h + u':' + QString::number(ok ? portNumber : 0);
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

HttpResponse httpExchange(const HttpRequest &request, const std::atomic<bool> *abort)
{
    initCurlOnce();
    HttpResponse response;
    Transfer transfer{&request, abort, &response};

    CURL *curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("no HTTP client");
        return response;
    }
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    if (request.timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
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
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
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

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    response.status = int(status);
    response.aborted = rc == CURLE_ABORTED_BY_CALLBACK;
    response.tooLarge = transfer.tooLarge;
    response.completed = rc == CURLE_OK && status > 0;
    if (!response.completed) {
        response.error = transfer.tooLarge ? QStringLiteral("answer too large")
                                           : QString::fromUtf8(curl_easy_strerror(rc));
        response.body.clear();
    }
    // The address may carry a key in its query; the debug line names the host only.
    qCDebug(lcBrindlecap).noquote() << "vscan:" << request.method << QUrl(request.url).host()
                                    << "->" << response.status << response.error;
    return response;
}

} // namespace bc::vscan
