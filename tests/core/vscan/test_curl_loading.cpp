// libcurl and the libraries it needs are loaded by the first request, not at start.
#include "fake_service.h"

#include "core/vscan/http_client.h"

#include <QFile>
#include <QtTest>

using namespace bc;
using namespace bc::vscan;
using namespace bc::test;

namespace {

// True once any mapping of this process names libcurl; false also when /proc/self/maps cannot be
// opened.
bool curlIsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

} // namespace

class TestCurlLoading : public QObject
{
    Q_OBJECT
private slots:
    void loadedByTheFirstRequest()
    {
        // Checked before the fake service or any request exists.
        QVERIFY(!curlIsMapped());
        FakeService fake;
        fake.on("GET", "/ok", {FakeReply(QByteArray("{}"))});
        HttpRequest request;
        request.url = fake.root() + QStringLiteral("/ok");
        // No system proxy, so the exchange goes straight to the local fake.
        request.useSystemProxy = false;
        request.timeoutMs = 20000;
        const HttpResponse r = httpExchange(request);
        QVERIFY2(r.completed, qPrintable(r.error));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("{}"));
        // The one exchange above is the request that mapped it.
        QVERIFY(curlIsMapped());
    }
};

QTEST_GUILESS_MAIN(TestCurlLoading)
#include "test_curl_loading.moc"
