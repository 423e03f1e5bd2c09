/*
 * Converts the scan's service protocol to and from its stored name, and keeps the user's choice
 * under the program key in the current user's registry. defaultProtocol applies only when nothing
 * valid is stored.
 */
#include "core/vscan/service_protocol.h"

#include "core/platform/registry.h"
#include "core/settings/settings.h"

namespace bc::vscan {

using platform::Hive;
using platform::RegistryKey;

ServiceProtocol defaultProtocol(bool ownKey)
{
    return ownKey ? ServiceProtocol::ApiV3 : ServiceProtocol::ApiV2AndSite;
}

QString protocolName(ServiceProtocol protocol)
{
    return protocol == ServiceProtocol::ApiV3 ? QStringLiteral("v3") : QStringLiteral("v2");
}

std::optional<ServiceProtocol> protocolFromName(const QString &name)
{
    // The name is trimmed and lowercased, so " V3 " matches. Anything else, including an empty
    // name, gives nullopt.
    const QString n = name.trimmed().toLower();
    if (n == u"v3")
        return ServiceProtocol::ApiV3;
    if (n == u"v2")
        return ServiceProtocol::ApiV2AndSite;
    return std::nullopt;
}

std::optional<ServiceProtocol> storedProtocol()
{
    const auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey);
    if (!key)
        return std::nullopt;
    return protocolFromName(key->readString(kProtocolValue).value_or(QString()));
}

bool storeProtocol(std::optional<ServiceProtocol> protocol)
{
    if (!protocol) {
        auto programKey = RegistryKey::open(Hive::CurrentUser, kProgramKey);
        // Removal counts as success when the key or the value is already gone, so clearing twice
        // still returns true.
        return !programKey || !programKey->valueExists(kProtocolValue) ||
               programKey->deleteValue(kProtocolValue);
    }
    auto programKey = RegistryKey::create(Hive::CurrentUser, kProgramKey);
    return programKey && programKey->writeString(kProtocolValue, protocolName(*protocol));
}

} // namespace bc::vscan
