#pragma once

#include <QString>
#include <QUrl>

namespace bc::update {

// The maker's web site: the update file, the help, support and download pages and the
// About box's address. No project site exists yet, so the default is the reserved
// example domain, where no one else can answer in the program's name.
//   "UpdateSiteAddress" under the program key   a stored root ("https://host[:port]")
//   BRINDLECAP_UPDATE_SITE                      overrides it; "off" turns the check off
struct UpdateSite
{
    QString root; // "scheme://host[:port]", no trailing slash; empty: no site
    bool enabled() const { return !root.isEmpty(); }

    QUrl updateFileUrl() const; // /updates/73.txt
    QUrl helpUrl() const;       // /help/
    QUrl supportUrl() const;    // /support/
    QUrl downloadUrl() const;   // /download
    // The About box's link: the Russian-language site or the international one.
    QString aboutAddress(bool russian) const;

    static UpdateSite defaults();
    static UpdateSite load();
};

inline const QString kUpdateSiteValue = QStringLiteral("UpdateSiteAddress");
inline const QString kDefaultUpdateSite = QStringLiteral("https://example.com");

// "scheme://host[:port]" of an http or https address without user or password; empty
// when the text is no such address.
QString normalisedSiteRoot(const QString &text);

} // namespace bc::update
