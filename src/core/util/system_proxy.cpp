/*
 * Works out the proxy host and port for a URL through two out-parameters that are cleared first;
 * an empty host means no proxy. systemProxyFor reads the current user's Internet Settings registry
 * key. When that gives no host, it falls back to the *_proxy environment variables, which no_proxy
 * can rule out for the URL's host. Only http, https and ftp URLs are recognised.
 */
#include "core/util/system_proxy.h"

#include "core/platform/registry.h"

#include <QUrl>

namespace bc {

namespace {

constexpr auto kInternetSettingsKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

QString schemeOf(const QString &url)
{
    const QString u = url.trimmed().toLower();
    // The match is case-insensitive through toLower. Any other scheme yields "", which skips the
    // environment lookup and matches no per-scheme registry entry.
    for (const char *scheme : {"http", "https", "ftp"}) {
        const QString name = QString::fromLatin1(scheme);
        if (u.startsWith(name + QStringLiteral("://")))
            return name;
    }
    return {};
}

// "host:port", also written as a URL ("http://host:port/") or with an IPv6 address in
// brackets. A proxy given without a port listens on 80, as the system settings assume.
void splitHostPort(QString text, QString &host, QString &port)
{
    host.clear();
    port.clear();
    text = text.trimmed();
    const qsizetype schemeEnd = text.indexOf(u"://");
    if (schemeEnd >= 0)
        text = text.mid(schemeEnd + 3);
    while (text.endsWith(u'/'))
        text.chop(1);
    if (text.isEmpty())
        return;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        // An unclosed bracket leaves both outputs empty, while "[::1]:3128" gives host "::1" and
        // port "3128".
        if (close < 0)
            return;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        port = rest.startsWith(u':') ? rest.mid(1) : QString();
    } else {
        // An unbracketed IPv6 address such as "::1" splits at its first colon and leaves an empty
        // host, so both outputs are cleared below.
        const qsizetype colon = text.indexOf(u':');
        host = colon < 0 ? text : text.left(colon);
        port = colon < 0 ? QString() : text.mid(colon + 1);
    }
    if (host.isEmpty()) {
        port.clear();
        return;
    }
    if (port.isEmpty())
        port = QStringLiteral("80");
}

QString firstEnv(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool bypassedByNoProxy(const QString &url)
{
    const QString host = QUrl(url.trimmed()).host().toLower();
    if (host.isEmpty())
        return false;
    const QString list = firstEnv({"no_proxy", "NO_PROXY"});
    for (QString entry : list.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == u"*")
            return true;
        // Brackets and any port are stripped: "[::1]:80" gives "::1" and "host:8080" gives "host".
        // A bare IPv6 entry with several colons is kept whole.
        if (entry.startsWith(u'['))
            entry = entry.mid(1, entry.indexOf(u']') - 1);
        else if (entry.count(u':') == 1)
            entry = entry.left(entry.indexOf(u':')); // a port in the entry does not matter
        while (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        // Leading dots were dropped, so ".example.com" and "example.com" both match "example.com"
        // and "a.example.com" but not "badexample.com".
        if (host == entry || host.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

} // namespace

void proxyFromServerSetting(const QString &url, const QString &proxyServer, QString &host,
                            QString &port)
{
    QString s = proxyServer.trimmed();
    // An '=' marks a per-scheme list such as "http=a:1;https=b:2", where an https URL picks "b:2",
    // giving host "b" and port "2". With no matching entry, the text becomes empty and both
    // outputs end up cleared.
    if (s.contains(u'=')) {
        const QString scheme = schemeOf(url);
        QString chosen;
        if (!scheme.isEmpty()) {
            for (const QString &entry : s.split(u';', Qt::SkipEmptyParts)) {
                const QString e = entry.trimmed();
                if (e.startsWith(scheme + u'=', Qt::CaseInsensitive)) {
                    chosen = e.mid(scheme.size() + 1);
                    break;
                }
            }
        }
        s = chosen;
    }
    splitHostPort(s, host, port);
}

void proxyFromEnvironment(const QString &url, QString &host, QString &port)
{
    host.clear();
    port.clear();
    const QString scheme = schemeOf(url);
    if (scheme.isEmpty() || bypassedByNoProxy(url))
        return;
    QString value;
    if (scheme == u"http")
        value = firstEnv({"http_proxy", "HTTP_PROXY"});
    else if (scheme == u"https")
        value = firstEnv({"https_proxy", "HTTPS_PROXY"});
    else
        value = firstEnv({"ftp_proxy", "FTP_PROXY"});
    if (value.isEmpty())
        value = firstEnv({"all_proxy", "ALL_PROXY"});
    if (value.isEmpty())
        return;
    const QUrl proxy(value.contains(u"://") ? value : QStringLiteral("http://") + value);
    if (!proxy.isValid() || proxy.host().isEmpty())
        return;
    host = proxy.host();
    // Without a port, the defaults of the HTTP client this platform's tools share (curl).
    const int defaultPort = proxy.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 1080;
    port = QString::number(proxy.port(defaultPort));
}

void systemProxyFor(const QString &url, QString &host, QString &port)
{
    host.clear();
    port.clear();
    const auto key = platform::RegistryKey::open(platform::Hive::CurrentUser,
                                                 QString::fromUtf16(kInternetSettingsKey));
    if (key) {
        // A missing "ProxyEnable" means no proxy from these settings.
        const std::optional<quint32> enabled = key->readDword(QStringLiteral("ProxyEnable"));
        if (enabled && *enabled != 0)
            proxyFromServerSetting(
                url, key->readString(QStringLiteral("ProxyServer")).value_or(QString()), host,
                port);
    }
    // The environment is consulted when the key is missing, when ProxyEnable is absent or 0, or
    // when the registry setting yields no host for this scheme.
    if (host.isEmpty())
        proxyFromEnvironment(url, host, port);
}

} // namespace bc
