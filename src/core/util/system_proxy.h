#pragma once

#include <QString>

namespace bc {

// The proxy to use for `url`: from the Internet Settings key of the current user when it
// enables one for the URL's scheme, else from the http_proxy / https_proxy / ftp_proxy /
// all_proxy environment variables (upper-case names too, no_proxy honoured). Both empty
// when there is none.
void systemProxyFor(const QString &url, QString &host, QString &port);

// The proxy for `url` from a "ProxyServer" text: "host:port" for every scheme, or
// "http=host:port;https=host:port;..." per scheme in any order.
void proxyFromServerSetting(const QString &url, const QString &proxyServer, QString &host,
                            QString &port);

// The proxy for `url` from the environment variables alone.
void proxyFromEnvironment(const QString &url, QString &host, QString &port);

} // namespace bc
