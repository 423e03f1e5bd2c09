/*
 * Checks that an address is valid, has a host and uses http or https before handing it to the
 * platform's shell launcher, and writes a debug log line when no start is reported.
 */
#include "core/update/web_pages.h"

#include "core/platform/logging.h"
#include "core/platform/shell_launcher.h"

namespace bc::update {

bool openWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    const bool started = platform::shellLauncher().openWebAddress(url);
    if (!started)
        qCDebug(lcBrindlecap).noquote() << "could not open" << url.toString();
    return started;
}

} // namespace bc::update
