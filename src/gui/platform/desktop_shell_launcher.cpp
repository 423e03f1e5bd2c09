/*
 * Opens files and folders through Qt's desktop services, and falls back to the process launcher's
 * own way when that fails. The "Open with" choice goes first to the desktop portal over the D-Bus
 * session bus when that support is built in. If the portal is missing, the file cannot be opened,
 * or the portal later answers with an error, the own chooser dialog is shown instead.
 */
#include "gui/platform/desktop_shell_launcher.h"

#include "core/platform/logging.h"
#include "gui/platform/app_chooser_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef BC_HAVE_QT_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#endif

namespace bc::platform {

namespace {

#ifdef BC_HAVE_QT_DBUS
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");

// Asks the desktop portal to let the user choose the application. The answer comes
// later; a refusal falls back to the own chooser.
bool askPortal(const QString &path)
{
    // Without a session bus or a registered portal service this returns false, so the caller shows
    // the own chooser at once.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(kPortalService).value())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    QVariantMap options;
    options.insert(QStringLiteral("ask"), true);
    // OpenFile takes a parent window identifier (left empty here), the file as a descriptor and an
    // options map; "ask" makes the portal let the user choose.
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, path]() {
        watcher->deleteLater();
        if (watcher->isError()) {
            qCDebug(lcBrindlecap) << "portal refused" << watcher->error();
            DesktopShellLauncher::showChooser(path);
        }
    });
    // True only means the request was sent; the answer arrives later in the watcher.
    return true;
}
#endif

} // namespace

bool DesktopShellLauncher::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) || ProcessShellLauncher::open(path);
}

bool DesktopShellLauncher::explore(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) ||
           ProcessShellLauncher::explore(folder);
}

bool DesktopShellLauncher::openWithChooser(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
#ifdef BC_HAVE_QT_DBUS
    if (askPortal(path))
        return true;
#endif
    return showChooser(path);
}

bool DesktopShellLauncher::showChooser(const QString &path)
{
    auto *dialog =
        new AppChooserDialog(path, applicationsFor(mimeTypeOf(path)), QApplication::activeWindow());
    // No pointer to the dialog is kept, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, path]() {
        if (const auto app = dialog->selectedApplication())
            launch(*app, {path});
    });
    // open() returns at once, so true means the dialog is showing, not that an application was
    // started.
    dialog->open();
    return true;
}

void installDesktopShellLauncher()
{
    // A function-local static lives until the program ends, so the pointer handed on stays valid.
    static DesktopShellLauncher launcher;
    setDefaultShellLauncher(&launcher);
}

} // namespace bc::platform
