/*
 * Tests systemProxyFor, which picks a proxy host and port for a URL. It reads the per-user
 * Internet Settings key first and then the proxy environment variables. initTestCase points the
 * registry helpers at a temporary folder, and init clears every proxy variable and deletes the
 * key, so each data row starts empty. Each row writes the registry values it names and sets its
 * variables. Both outputs start as "stale" and no row expects that value, so an output the call
 * leaves untouched fails the row.
 */
#include "core/util/system_proxy.h"

#include "core/platform/registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using platform::Hive;
using platform::RegistryKey;

namespace {

// The same path is used by init to delete the key and by the test body to create it.
const QString kKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\");

// Both spellings of each variable are cleared, because rows check that either spelling is read and
// that lower case wins.
const char *const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "ftp_proxy",  "FTP_PROXY",  "all_proxy",   "ALL_PROXY",
                                       "no_proxy",   "NO_PROXY"};

} // namespace

class TestSystemProxy : public QObject
{
    Q_OBJECT

private:
    // Holds the fake registry for the whole test case; the environment variable set in
    // initTestCase points into it.
    QTemporaryDir m_registry;

private slots:
    void initTestCase()
    {
        QVERIFY(m_registry.isValid());
        // Set before any test reads or writes a key, so every row works inside this folder.
        qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(m_registry.path()));
    }

    void init()
    {
        for (const char *name : kProxyVariables)
            qunsetenv(name);
        // With the key gone, a row that writes nothing gets the key-missing case.
        platform::deleteRegistryKey(Hive::CurrentUser, kKey, true);
    }

    void fromRegistryAndEnvironment_data()
    {
        // 1 or 0 is written as the ProxyEnable DWORD, -1 writes only ProxyServer, and -2 creates
        // no key at all.
        QTest::addColumn<int>("enable"); // -1: value missing, -2: key missing
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("env"); // NAME=value
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");

        // Both strings hold the same entries in opposite orders, so the lookup must go by scheme
        // name, not by position.
        const QString perScheme = QStringLiteral("http=web.proxy:8080;https=secure.proxy:8443");
        const QString reversed = QStringLiteral("https=secure.proxy:8443;http=web.proxy:8080");
        QTest::newRow("plain, http")
            << 1 << "proxy.lan:3128" << QStringList{} << "http://example.org/"
            << "proxy.lan"
            << "3128";
        QTest::newRow("plain, https")
            << 1 << "proxy.lan:3128" << QStringList{} << "https://example.org/"
            << "proxy.lan"
            << "3128";
        QTest::newRow("plain, any scheme")
            << 1 << "proxy.lan:3128" << QStringList{} << "gopher://example.org/"
            << "proxy.lan"
            << "3128";
        QTest::newRow("per scheme, http")
            << 1 << perScheme << QStringList{} << "http://example.org/"
            << "web.proxy"
            << "8080";
        QTest::newRow("per scheme, https")
            << 1 << perScheme << QStringList{} << "https://example.org/"
            << "secure.proxy"
            << "8443";
        QTest::newRow("reversed, http") << 1 << reversed << QStringList{} << "http://example.org/"
                                        << "web.proxy"
                                        << "8080";
        // The scheme is upper case here, so the scheme match must ignore case.
        QTest::newRow("reversed, https") << 1 << reversed << QStringList{} << "HTTPS://Example.org/"
                                         << "secure.proxy"
                                         << "8443";
        // Blanks around entries, names, values and the URL must be trimmed. The http entry "x" is
        // ignored because the URL is https.
        QTest::newRow("per scheme, blanks")
            << 1 << " http = x ; https=h.proxy:81 " << QStringList{} << " https://a/"
            << "h.proxy"
            << "81";
        // A per-scheme list with no ftp entry gives no proxy, whereas a plain server serves any
        // scheme.
        QTest::newRow("other scheme") << 1 << perScheme << QStringList{} << "ftp://example.org/"
                                      << ""
                                      << "";
        QTest::newRow("no scheme at all") << 1 << perScheme << QStringList{} << "example.org"
                                          << ""
                                          << "";
        QTest::newRow("no entry for the scheme")
            << 1 << "ftp=f.proxy:21" << QStringList{} << "http://example.org/"
            << ""
            << "";
        // A registry server without a port gets 80; an environment proxy without a port ("env
        // without port") gets 1080 instead.
        QTest::newRow("host without port")
            << 1 << "proxy.lan" << QStringList{} << "http://example.org/"
            << "proxy.lan"
            << "80";
        // An entry written as a URL loses its scheme and path, leaving only host and port.
        QTest::newRow("written as a URL")
            << 1 << "http=http://proxy.lan:8000/" << QStringList{} << "http://example.org/"
            << "proxy.lan"
            << "8000";
        // The brackets around an IPv6 address are removed from the returned host.
        QTest::newRow("IPv6") << 1 << "[fd00::1]:3128" << QStringList{} << "http://example.org/"
                              << "fd00::1"
                              << "3128";
        // With ProxyEnable 0 or missing, the written ProxyServer must be ignored.
        QTest::newRow("disabled") << 0 << "proxy.lan:3128" << QStringList{} << "http://example.org/"
                                  << ""
                                  << "";
        QTest::newRow("enable missing")
            << -1 << "proxy.lan:3128" << QStringList{} << "http://example.org/"
            << ""
            << "";
        QTest::newRow("key missing") << -2 << "" << QStringList{} << "http://example.org/"
                                     << ""
                                     << "";

        // The environment, when the registry gives nothing.
        QTest::newRow("env http") << -2 << ""
                                  << QStringList{"http_proxy=http://user@env.proxy:3128/"}
                                  << "http://example.org/"
                                  << "env.proxy"
                                  << "3128";
        QTest::newRow("env upper case")
            << -2 << "" << QStringList{"HTTPS_PROXY=https.env:8443"} << "https://example.org/"
            << "https.env"
            << "8443";
        // When both spellings are set, the lower-case variable is used.
        QTest::newRow("env lower case wins")
            << -2 << "" << QStringList{"http_proxy=lower:1", "HTTP_PROXY=upper:2"}
            << "http://example.org/"
            << "lower"
            << "1";
        QTest::newRow("env for the other scheme only")
            << -2 << "" << QStringList{"https_proxy=s.env:8443"} << "http://example.org/"
            << ""
            << "";
        // all_proxy serves a scheme that has no variable of its own, here ftp.
        QTest::newRow("env all_proxy")
            << -2 << "" << QStringList{"all_proxy=all.env:9000"} << "ftp://example.org/"
            << "all.env"
            << "9000";
        QTest::newRow("env without port")
            << -2 << "" << QStringList{"http_proxy=http://env.proxy"} << "http://example.org/"
            << "env.proxy"
            << "1080";
        // User and password in the variable are dropped; only the host and port come out.
        QTest::newRow("env with password")
            << -2 << "" << QStringList{"http_proxy=http://u:p@env.proxy:3128"}
            << "http://example.org/"
            << "env.proxy"
            << "3128";
        // A disabled registry setting falls through to the environment, while an enabled one wins
        // over it (next row).
        QTest::newRow("env when disabled in the registry")
            << 0 << "proxy.lan:3128" << QStringList{"http_proxy=env.proxy:3128"}
            << "http://example.org/"
            << "env.proxy"
            << "3128";
        QTest::newRow("registry wins over env")
            << 1 << "proxy.lan:3128" << QStringList{"http_proxy=env.proxy:3128"}
            << "http://example.org/"
            << "proxy.lan"
            << "3128";
        QTest::newRow("no_proxy suffix")
            << -2 << ""
            << QStringList{"http_proxy=env.proxy:3128", "no_proxy=localhost,.example.org"}
            << "http://www.example.org/"
            << ""
            << "";
        // An entry with a port excludes a URL whose host and port both match.
        QTest::newRow("no_proxy loopback")
            << -2 << "" << QStringList{"http_proxy=env.proxy:3128", "NO_PROXY=127.0.0.1:8080"}
            << "http://127.0.0.1:8080/api"
            << ""
            << "";
        // Matching is by domain and not by bare string suffix: "example.org" must not exclude
        // notexample.org.
        QTest::newRow("no_proxy other host")
            << -2 << "" << QStringList{"http_proxy=env.proxy:3128", "no_proxy=example.org"}
            << "http://notexample.org/"
            << "env.proxy"
            << "3128";
        // A single "*" excludes every host.
        QTest::newRow("no_proxy star")
            << -2 << "" << QStringList{"http_proxy=env:1", "no_proxy=*"} << "http://a/"
            << ""
            << "";
    }

    void fromRegistryAndEnvironment()
    {
        QFETCH(int, enable);
        QFETCH(QString, server);
        QFETCH(QStringList, env);
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, port);
        // For -2 no key is created. Otherwise ProxyServer is always written, and ProxyEnable is
        // written only for 0 or 1.
        if (enable != -2) {
            auto key = RegistryKey::create(Hive::CurrentUser, kKey);
            QVERIFY(key);
            if (enable >= 0)
                QVERIFY(key->writeDword(QStringLiteral("ProxyEnable"), quint32(enable)));
            QVERIFY(key->writeString(QStringLiteral("ProxyServer"), server));
        }
        // Each NAME=value assignment splits at its first '='; section(u'=', 1) keeps any later '='
        // inside the value.
        for (const QString &assignment : env)
            qputenv(assignment.section(u'=', 0, 0).toLatin1(),
                    assignment.section(u'=', 1).toUtf8());
        QString gotHost = QStringLiteral("stale");
        QString gotPort = QStringLiteral("stale");
        systemProxyFor(url, gotHost, gotPort);
        QCOMPARE(gotHost, host);
        QCOMPARE(gotPort, port);
    }
};

QTEST_GUILESS_MAIN(TestSystemProxy)
#include "test_system_proxy.moc"
