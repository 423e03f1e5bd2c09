#include "core/update/web_pages.h"

#include "core/platform/desktop_entries.h"
#include "core/platform/logging.h"
#include "core/platform/process_shell_launcher.h"

#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace bc::update {

namespace {

QMutex g_lock;
WebPageOpener g_opener;

bool builtInOpener(const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString handler = QStringLiteral("x-scheme-handler/") + url.scheme();
    if (const auto app = platform::defaultApplicationFor(handler);
        app && platform::ProcessShellLauncher::launch(*app, {address}))
        return true;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !xdgOpen.isEmpty() && QProcess::startDetached(xdgOpen, {address});
}

} // namespace

bool openWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    WebPageOpener opener;
    {
        QMutexLocker locker(&g_lock);
        opener = g_opener;
    }
    const bool started = opener ? opener(url) : builtInOpener(url);
    if (!started)
        qCDebug(lcBrindlecap).noquote() << "could not open" << url.toString();
    return started;
}

void setWebPageOpener(WebPageOpener opener)
{
    QMutexLocker locker(&g_lock);
    g_opener = std::move(opener);
}

} // namespace bc::update
