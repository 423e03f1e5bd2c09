#pragma once

#include "core/update/update_file.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace bc::update {

// "install" in any argument (after the program's own path), in any case: the installer
// runs the program with "-install" and "-uninstall", and no offer belongs there.
bool isInstallRun(const QStringList &argumentsWithoutProgram);

// GET of the update file: status 200 and its body, else empty. No proxy, no cache, the
// user agent "open support". `abort` ends the request early.
QByteArray httpGetText(const QUrl &url, const std::atomic<bool> *abort = nullptr);

struct UpdateCheckOptions
{
    bool manual = false;
    // The command line without the program's own path; an automatic check ends at once
    // when it asks to install or uninstall.
    QStringList arguments;
    QString ownVersion;              // "a.b.c.d"
    QUrl updateFile;                 // empty: no site, nothing is asked
    QUrl downloadPage;               // opened when the user chooses to download
    std::function<QDate()> todayUtc; // empty: the current UTC date
    int retryDelayUnitMs = 333;      // an automatic attempt n waits n times this
    int automaticAttempts = 5;

    // The program's values: its version, the site of UpdateSite::load().
    static UpdateCheckOptions forProgram(bool manual, const QStringList &arguments);
};

// What a newer version offers: the texts of the offer dialog.
struct UpdateOffer
{
    QString versionLine; // "Версия  5.73"
    QString notes;       // "●  a\r\n●  b\r\n"
};

// One update check. The request runs in a thread of its own; the offer and the messages
// come back as signals on the object's thread, where the window shows them, and the
// window hands the user's answer to answerOffer. Destroying the object stops the request
// and waits for the thread.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Suppressed, // automatic: an install run, no site, or the mark says not yet
        NoAnswer,   // no 200 answer with a body (manual: fetchFailed was sent)
        NoNewer,    // own version not lower (manual: noNewerVersion was sent)
        Offered,    // the offer was shown and answered
    };
    Q_ENUM(Outcome)

    explicit UpdateCheck(UpdateCheckOptions options, QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Starts the check and returns at once; a second call does nothing.
    void start();
    // The user's answer to offerReady: opens the download page when asked and writes the
    // mark (the own version when skip is ticked, else today's day number).
    void answerOffer(bool download, bool skip);

    // How many requests were sent so far.
    int requestCount() const { return m_requests.load(); }

signals:
    void offerReady(const bc::update::UpdateOffer &offer);
    void noNewerVersion(); // manual checks only
    void fetchFailed();    // manual checks only
    void finished(bc::update::UpdateCheck::Outcome outcome);

private:
    struct Result
    {
        Outcome outcome = Outcome::Suppressed;
        UpdateOffer offer;
    };
    Result run();
    void deliver(const Result &result);
    QDate today() const;
    bool waitFor(int ms);

    UpdateCheckOptions m_options;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_requests{0};
    bool m_offerOpen = false;
};

} // namespace bc::update
