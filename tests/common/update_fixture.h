#pragma once

#include "core/update/update_check.h"
#include "core/update/web_pages.h"

#include "common/recording_shell_launcher.h"
#include "fake_service.h"

#include <QList>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace bc::test {

// Records the web pages the code under test opens instead of starting a browser; the
// other shell verbs are recorded as well (installed while it lives).
class RecordingWebOpener : public platform::RecordingShellLauncher
{
public:
    bool openWebAddress(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

inline const QByteArray kUpdatePath = "/updates/73.txt";

// A check against the fake site, on a fixed day, with short pauses between attempts.
inline update::UpdateCheckOptions checkOptions(const FakeService &site, bool manual,
                                               const QString &ownVersion,
                                               QDate today = QDate(2026, 12, 13))
{
    update::UpdateCheckOptions o;
    o.manual = manual;
    o.ownVersion = ownVersion;
    o.updateFile = QUrl(site.root() + QString::fromLatin1(kUpdatePath));
    o.downloadPage = QUrl(site.root() + QStringLiteral("/download"));
    o.todayUtc = [today] { return today; };
    o.retryDelayUnitMs = 1;
    return o;
}

// An update file as the site serves it: CR LF line ends.
inline QByteArray updateFile(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace bc::test
