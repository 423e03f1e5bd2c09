#pragma once

#include "core/vscan/service_protocol.h"

#include <QString>
#include <QUrl>

namespace bc::vscan {

// Where the scan talks to, and with which key. Values under the program key, each
// overridden by an environment variable (tests point them at a local fake):
//   "VScanApiAddress"   BRINDLECAP_VSCAN_API      the service's API root
//   "VScanSiteAddress"  BRINDLECAP_VSCAN_SITE     the service's web root
//   "VScanReportServer" BRINDLECAP_VSCAN_REPORT   the report server; empty: no reports
//   "VScanApiKey"       BRINDLECAP_VSCAN_APIKEY   the API key
//   "VScanCaFile"       BRINDLECAP_VSCAN_CA_FILE  authorities trusted besides the system's
//   "VScanProtocol"     BRINDLECAP_VSCAN_PROTOCOL "v3" or "v2"; absent: v3 with an own key
struct ServiceConfig
{
    QString apiRoot;      // "https://host", no trailing slash
    QString siteRoot;     // "https://host", no trailing slash
    QString reportServer; // "http://host/" or empty
    QString apiKey;
    QString caFile; // a PEM file; empty: the system's authorities alone
    ServiceProtocol protocol = ServiceProtocol::ApiV2AndSite;
    bool ownKey = false; // apiKey is the user's, not the built-in one

    // API v3: the root + "/api/v3" + path.
    QString apiV3Url(const QString &path) const
    {
        return apiRoot + QStringLiteral("/api/v3") + path;
    }
    // True when `url` points at the API's host: same scheme, host and port as its root.
    bool isApiAddress(const QUrl &url) const;
    // The file's page on the service's site, which the window opens.
    QString filePageUrl(const QString &sha256) const;

    QString apiReportUrl() const { return apiRoot + QStringLiteral("/vtapi/v2/file/report"); }
    QString siteReportUrl(const QString &sha256) const;
    // True when `url` points at the service's site: same scheme, host and port as the
    // site root. Addresses taken from answers go nowhere else.
    bool isSiteAddress(const QUrl &url) const;
    // Site root + a path from an answer, or empty when the result leaves the site.
    QString siteAddress(const QString &path) const;

    static ServiceConfig defaults();
    // The stored values over the defaults, the environment over both. An address that
    // is not https (plain http only for a loopback host) falls back to its default.
    static ServiceConfig load();
};

inline const QString kApiAddressValue = QStringLiteral("VScanApiAddress");
inline const QString kSiteAddressValue = QStringLiteral("VScanSiteAddress");
inline const QString kReportServerValue = QStringLiteral("VScanReportServer");
inline const QString kApiKeyValue = QStringLiteral("VScanApiKey");
inline const QString kCaFileValue = QStringLiteral("VScanCaFile");

// The key built into the program, used while the user has set none.
QString builtInApiKey();
// A key is 64 hexadecimal digits.
bool isValidApiKey(const QString &key);
// The key the user stored, empty when none (or not a valid key).
QString storedApiKey();
// Stores the user's key; an empty key removes it (the built-in key serves again).
bool storeApiKey(const QString &key);

} // namespace bc::vscan
