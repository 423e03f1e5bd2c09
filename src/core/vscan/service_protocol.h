#pragma once

#include <QString>

#include <optional>

namespace bc::vscan {

// How the scan talks to the service: its documented API v3 with the user's own key, or
// the older API v2 together with the site's web pages.
enum class ServiceProtocol
{
    ApiV3,
    ApiV2AndSite,
};

// "VScanProtocol" under the program key, overridden by BRINDLECAP_VSCAN_PROTOCOL: "v3" or
// "v2". Absent, the default below serves.
inline const QString kProtocolValue = QStringLiteral("VScanProtocol");

// API v3 once the user has a key of their own; the built-in key only serves API v2.
ServiceProtocol defaultProtocol(bool ownKey);
// The stored choice, nullopt when none (or not one of the two names).
std::optional<ServiceProtocol> storedProtocol();
// Stores the choice; nullopt removes it, so the default follows the key again.
bool storeProtocol(std::optional<ServiceProtocol> protocol);
// The name stored for a protocol and back.
QString protocolName(ServiceProtocol protocol);
std::optional<ServiceProtocol> protocolFromName(const QString &name);

} // namespace bc::vscan
