// Certificates are verified: a service whose certificate cannot be verified gets nothing
// of the user's, and an authority named in the configuration is trusted.
#include "scan_fixture.h"
#include "test_certificates.h"

#include "common/isolated_environment.h"
#include "core/platform/registry.h"
#include "core/settings/settings.h"
#include "core/vscan/http_client.h"

using namespace bc::vscan;
using bc::test::FakeReply;
using bc::test::FakeService;
using bc::test::ScanFixture;
using bc::test::TlsIdentity;

namespace {
// Path prefix used both to register the fake reply and to count requests to it, so the two always
// match.
const QByteArray kSiteReport = "/ru/file/upload/?sha256=";
}

class TestVScanTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clientVerifiesTheServer_data();
    void clientVerifiesTheServer();
    void taskEndsInErrorOnAnUnverifiedService_data();
    void taskEndsInErrorOnAnUnverifiedService();
    void authorityFileIsConfigured();

private:
    void serverCases();
    TlsIdentity identity(const QString &which) const;

    bc::test::TestCertificates m_certificates;
};

// Creates the authority and the test certificates once for all rows, and fails with the maker's
// error text if that goes wrong.
void TestVScanTls::initTestCase()
{
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    QVERIFY(!m_certificates.loopback.key.isEmpty());
}

// Maps a row's certificate name to its identity; any other name, including "loopback", gives the
// certificate issued for 127.0.0.1.
TlsIdentity TestVScanTls::identity(const QString &which) const
{
    if (which == u"self-signed")
        return m_certificates.selfSigned;
    if (which == u"other host")
        return m_certificates.otherHost;
    return m_certificates.loopback;
}

// Shared by both tests so the low-level client and a full scan task see the same cases. Only the
// loopback certificate with the generated authority configured is accepted. An empty authority
// leaves caFile unset, and "missing" points at a file name that does not exist.
void TestVScanTls::serverCases()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("authority"); // "test", "missing" or none
    QTest::addColumn<bool>("accepted");
    QTest::newRow("signed by the configured authority") << "loopback"
                                                        << "test" << true;
    QTest::newRow("authority not configured") << "loopback"
                                              << "" << false;
    QTest::newRow("authority file missing") << "loopback"
                                            << "missing" << false;
    QTest::newRow("self-signed") << "self-signed"
                                 << "test" << false;
    QTest::newRow("issued for another host name") << "other host"
                                                  << "test" << false;
}

void TestVScanTls::clientVerifiesTheServer_data()
{
    serverCases();
}

void TestVScanTls::clientVerifiesTheServer()
{
    QFETCH(QString, certificate);
    QFETCH(QString, authority);
    QFETCH(bool, accepted);
    FakeService fake(identity(certificate));
    fake.on("GET", "/hello", {FakeReply(200, "hello")});
    HttpRequest request;
    request.url = fake.root() + QStringLiteral("/hello");
    // A long timeout, so a slow handshake is not mistaken for a rejected one.
    request.timeoutMs = 20000;
    if (authority == u"test")
        request.caFile = m_certificates.authorityFile();
    else if (authority == u"missing")
        request.caFile = m_certificates.authorityFile() + QStringLiteral(".gone");
    // Confirms the request is https to loopback, so each row really goes through the TLS check.
    QVERIFY(request.url.startsWith(u"https://127.0.0.1:"));
    const HttpResponse response = httpExchange(request);
    QCOMPARE(response.completed, accepted);
    if (accepted) {
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("hello"));
        QCOMPARE(fake.requests().size(), 1);
    } else {
        // A rejected handshake reports status 0 and a non-empty error rather than an HTTP status.
        QCOMPARE(response.status, 0);
        QVERIFY(!response.error.isEmpty());
        // The handshake failed before anything of the request was sent.
        QVERIFY(fake.requests().isEmpty());
    }
}

void TestVScanTls::taskEndsInErrorOnAnUnverifiedService_data()
{
    serverCases();
}

void TestVScanTls::taskEndsInErrorOnAnUnverifiedService()
{
    QFETCH(QString, certificate);
    QFETCH(QString, authority);
    QFETCH(bool, accepted);
    FakeService fake(identity(certificate));
    fake.on("GET", kSiteReport, {bc::test::service::siteKnown(0, 70, "2024-01-31 09:05:00")});
    ServiceConfig config = bc::test::configFor(fake.root());
    if (authority == u"test")
        config.caFile = m_certificates.authorityFile();
    else if (authority == u"missing")
        config.caFile = m_certificates.authorityFile() + QStringLiteral(".gone");
    ScanFixture f(config);
    const ScanTaskPtr task = f.add(QStringLiteral("t.exe"), "content");
    // runUntil keeps running passes until the task reaches a final state or gives up, so the test
    // fails instead of hanging.
    QVERIFY(f.runUntil([&] { return isFinal(task->state()); }));
    if (accepted) {
        // Once verified, the service's reply takes the task to ReportAsSiteNegative, and exactly
        // one report request was made.
        QCOMPARE(task->state(), ScanState::ReportAsSiteNegative);
        QCOMPARE(fake.countTo(kSiteReport), 1);
    } else {
        QCOMPARE(task->state(), ScanState::Error);
        // Not even the file's hash reached the server.
        QVERIFY(fake.requests().isEmpty());
    }
}

void TestVScanTls::authorityFileIsConfigured()
{
    // Keeps registry and environment changes away from the real user settings.
    bc::test::IsolatedEnvironment env;
    // Cleared first so a value set outside the test cannot hide the default of no authority file.
    qunsetenv("BRINDLECAP_VSCAN_CA_FILE");
    QVERIFY(ServiceConfig::load().caFile.isEmpty());
    auto key = bc::platform::RegistryKey::create(bc::platform::Hive::CurrentUser, bc::kProgramKey);
    QVERIFY(key);
    // A value written under the program's registry key is picked up by load().
    QVERIFY(key->writeString(kCaFileValue, QStringLiteral("/etc/brindlecap/proxy-ca.pem")));
    QCOMPARE(ServiceConfig::load().caFile, QStringLiteral("/etc/brindlecap/proxy-ca.pem"));
    // The environment variable wins over the registry value, and it is cleared again afterwards so
    // later tests start without it.
    qputenv("BRINDLECAP_VSCAN_CA_FILE", m_certificates.authorityFile().toUtf8());
    QCOMPARE(ServiceConfig::load().caFile, m_certificates.authorityFile());
    qunsetenv("BRINDLECAP_VSCAN_CA_FILE");
}

QTEST_GUILESS_MAIN(TestVScanTls)
#include "test_vscan_tls.moc"
