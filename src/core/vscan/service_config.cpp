/*
 * Builds the scan's service settings from the defaults, the values under the program's key for the
 * current user, and environment variables; it also checks, reads and stores the user's API key.
 * Configured addresses are reduced to scheme, host and port by normalisedRoot. Addresses taken
 * from answers must match a root through sameOrigin. load() decides whether the key is the user's
 * own and then picks the protocol.
 */
#include "core/vscan/service_config.h"

#include "core/platform/registry.h"
#include "core/settings/settings.h"

#include <QRegularExpression>

namespace bc::vscan {

namespace {

using platform::Hive;
using platform::RegistryKey;

const QString kPublicRoot = QStringLiteral("https://www.virustotal.com");

QString stored(const QString &name)
{
    // A missing key or value gives empty text.
    const auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey);
    return key ? key->readString(name).value_or(QString()).trimmed() : QString();
}

QString overridden(const char *env, const QString &name)
{
    const QString fromEnv = qEnvironmentVariable(env).trimmed();
    // A non-empty environment value wins; a blank one falls back to the stored value.
    return fromEnv.isEmpty() ? stored(name) : fromEnv;
}

bool isLoopback(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression v4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host == u"::1" || v4.match(host).hasMatch();
}

// "scheme://host[:port]" without path, or empty when the text is not one.
QString normalisedRoot(const QString &text, bool plainHttpAllowed)
{
    const QUrl url(text, QUrl::StrictMode);
    // Empty or hostless text, or text with user info, gives an empty result, so load() keeps the
    // default.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == u"https";
    if (!secure && !(scheme == u"http" && (plainHttpAllowed || isLoopback(url.host()))))
        return {};
    QString root = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    // port() is -1 when absent; an explicit port, even 443, is kept.
    if (url.port() > 0)
        root += u':' + QString::number(url.port());
    return root;
}

// Same scheme, host and port as `rootText`, and no user info.
bool sameOrigin(const QUrl &url, const QString &rootText)
{
    const QUrl root(rootText);
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    const int defaultPort = root.scheme() == u"https" ? 443 : 80;
    return url.scheme().compare(root.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(root.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == root.port(defaultPort);
}

} // namespace

QString ServiceConfig::siteReportUrl(const QString &sha256) const
{
    // The hash is lowercased, so a mixed-case hash gives the same address.
    return siteRoot + QStringLiteral("/ru/file/upload/?sha256=") + sha256.toLower();
}

bool ServiceConfig::isSiteAddress(const QUrl &url) const
{
    return sameOrigin(url, siteRoot);
}

bool ServiceConfig::isApiAddress(const QUrl &url) const
{
    return sameOrigin(url, apiRoot);
}

QString ServiceConfig::filePageUrl(const QString &sha256) const
{
    return siteRoot + QStringLiteral("/gui/file/") + sha256.toLower();
}

QString ServiceConfig::siteAddress(const QString &path) const
{
    if (path.trimmed().isEmpty())
        return {};
    const QString joined = siteRoot + path.trimmed();
    // The path is appended raw and could name another host or add user info; the check then gives
    // empty text.
    return isSiteAddress(QUrl(joined, QUrl::StrictMode)) ? joined : QString();
}

QString builtInApiKey()
{
    return QStringLiteral("5d2c7a90e1f34b68c0a95e17d3b2f4a6081c9e5d7b3a2f60e4c1d8b5a7930f2e");
}

bool isValidApiKey(const QString &key)
{
    // The pattern is anchored with no whitespace allowed, so callers trim first.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(key).hasMatch();
}

QString storedApiKey()
{
    const QString key = stored(kApiKeyValue);
    // Keys are lowercased so that comparisons with the stored form do not depend on case.
    return isValidApiKey(key) ? key.toLower() : QString();
}

bool storeApiKey(const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty()) {
        // Removing needs no key to be made.
        auto programKey = RegistryKey::open(Hive::CurrentUser, kProgramKey);
        // True when there is nothing to remove; otherwise the result of the delete.
        return !programKey || !programKey->valueExists(kApiKeyValue) ||
               programKey->deleteValue(kApiKeyValue);
    }
    // A non-empty invalid key returns false and leaves the stored value as it was.
    if (!isValidApiKey(k))
        return false;
    auto programKey = RegistryKey::create(Hive::CurrentUser, kProgramKey);
    return programKey && programKey->writeString(kApiKeyValue, k.toLower());
}

ServiceConfig ServiceConfig::defaults()
{
    // apiRoot and siteRoot get the public root, reportServer and caFile stay empty, and the key is
    // the built-in one. protocol and ownKey keep their defaults.
    return {kPublicRoot, kPublicRoot, QString(), builtInApiKey(), QString()};
}

ServiceConfig ServiceConfig::load()
{
    ServiceConfig c = defaults();
    if (const QString api =
            normalisedRoot(overridden("BRINDLECAP_VSCAN_API", kApiAddressValue), false);
        !api.isEmpty())
        c.apiRoot = api;
    if (const QString site =
            normalisedRoot(overridden("BRINDLECAP_VSCAN_SITE", kSiteAddressValue), false);
        !site.isEmpty())
        c.siteRoot = site;
    // The report server is a plain web address; any http(s) root will do.
    if (const QString report =
            normalisedRoot(overridden("BRINDLECAP_VSCAN_REPORT", kReportServerValue), true);
        !report.isEmpty())
        c.reportServer = report + u'/';
    // Only used when set: a test's own authority, or a proxy that signs for the service.
    c.caFile = overridden("BRINDLECAP_VSCAN_CA_FILE", kCaFileValue);
    // An invalid environment key falls through to the stored key, then to the built-in one.
    const QString key = qEnvironmentVariable("BRINDLECAP_VSCAN_APIKEY").trimmed();
    if (isValidApiKey(key))
        c.apiKey = key.toLower();
    else if (const QString user = storedApiKey(); !user.isEmpty())
        c.apiKey = user;
    // A user key equal to the built-in one does not count as the user's own.
    c.ownKey = c.apiKey != builtInApiKey();
    const QString protocolFromEnv = qEnvironmentVariable("BRINDLECAP_VSCAN_PROTOCOL");
    // The environment comes first, then the stored choice, then a default that depends on ownKey.
    // value_or evaluates its argument, so storedProtocol() is read either way.
    c.protocol = protocolFromName(protocolFromEnv)
                     .value_or(storedProtocol().value_or(defaultProtocol(c.ownKey)));
    return c;
}

} // namespace bc::vscan
