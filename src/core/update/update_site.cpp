/*
 * Chooses the site root that all update and help addresses are built from, and builds those
 * addresses. load tries these in order: the environment variable, which can also switch the site
 * off; the stored registry value; then the default. Each candidate passes through
 * normalisedSiteRoot, so any path, query or fragment is dropped. An empty root disables every
 * address getter.
 */
#include "core/update/update_site.h"

#include "core/platform/registry.h"
#include "core/settings/settings.h"
#include "core/update/update_mark.h"

namespace bc::update {

namespace {

QString storedRoot()
{
    const auto key = platform::RegistryKey::open(platform::Hive::CurrentUser, kProgramKey);
    // A missing key or value gives an empty text, which normalisedSiteRoot rejects, so load falls
    // through to the default.
    return key ? key->readString(kUpdateSiteValue).value_or(QString()).trimmed() : QString();
}

} // namespace

QString normalisedSiteRoot(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return {};
    QString root = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() > 0)
        root += u':' + QString::number(url.port());
    return root;
}

QUrl UpdateSite::updateFileUrl() const
{
    return enabled()
               ? QUrl(root + QStringLiteral("/updates/") + kProductNumber + QStringLiteral(".txt"))
               : QUrl();
}

QUrl UpdateSite::helpUrl() const
{
    return enabled() ? QUrl(root + QStringLiteral("/help/")) : QUrl();
}

QUrl UpdateSite::supportUrl() const
{
    return enabled() ? QUrl(root + QStringLiteral("/support/")) : QUrl();
}

QUrl UpdateSite::downloadUrl() const
{
    return enabled() ? QUrl(root + QStringLiteral("/download")) : QUrl();
}

QString UpdateSite::aboutAddress(bool russian) const
{
    if (!enabled())
        return {};
    return root + (russian ? QStringLiteral("/ru/") : QStringLiteral("/"));
}

UpdateSite UpdateSite::defaults()
{
    return {kDefaultUpdateSite};
}

UpdateSite UpdateSite::load()
{
    const QString fromEnv = qEnvironmentVariable("BRINDLECAP_UPDATE_SITE").trimmed();
    // An empty or invalid variable is not "off" and gives no root, so it falls through to the
    // stored value.
    if (fromEnv.compare(u"off", Qt::CaseInsensitive) == 0)
        return {};
    if (const QString root = normalisedSiteRoot(fromEnv); !root.isEmpty())
        return {root};
    if (const QString root = normalisedSiteRoot(storedRoot()); !root.isEmpty())
        return {root};
    return defaults();
}

} // namespace bc::update
