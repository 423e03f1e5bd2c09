/*
 * Looks for a newer program version on a worker thread and reports on the object's own thread
 * through signals. start creates one QThread that runs run(). run fetches the update file, once
 * for a manual check or with growing pauses for an automatic one that is due and not an install
 * run, then parses it and compares versions. The result is queued back to deliver, which emits the
 * signals. An offer stays open until answerOffer stores the update mark and emits finished.
 * m_abort, set by the destructor, ends the pauses and is handed to the HTTP exchange.
 */
#include "core/update/update_check.h"

#include "core/platform/logging.h"
#include "core/platform/version.h"
#include "core/update/update_mark.h"
#include "core/update/update_site.h"
#include "core/update/version_number.h"
#include "core/update/web_pages.h"
#include "core/vscan/http_client.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

namespace bc::update {

namespace {

// An update file is a few lines; an answer past this is not one.
constexpr qsizetype kMaxUpdateFileBytes = 256 * 1024;
constexpr int kRequestTimeoutMs = 20000;

} // namespace

bool isInstallRun(const QStringList &argumentsWithoutProgram)
{
    // The match is a lowercase substring, so "-install", "-uninstall" and "/INSTALL" all count.
    for (const QString &argument : argumentsWithoutProgram) {
        if (argument.toLower().contains(u"install"))
            return true;
    }
    return false;
}

QByteArray httpGetText(const QUrl &url, const std::atomic<bool> *abort)
{
    // The empty array stands for every failure: invalid URL, unfinished exchange, a status other
    // than 200, or a body over the limit. An empty 200 body looks the same to callers.
    if (!url.isValid())
        return {};
    vscan::HttpRequest request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.headers = {"User-Agent: open support", "Cache-Control: no-cache", "Pragma: no-cache"};
    // The system proxy is not used for this request.
    request.useSystemProxy = false;
    request.timeoutMs = kRequestTimeoutMs;
    const vscan::HttpResponse response = vscan::httpExchange(request, abort);
    if (!response.completed || response.status != 200 || response.body.size() > kMaxUpdateFileBytes)
        return {};
    return response.body;
}

UpdateCheckOptions UpdateCheckOptions::forProgram(bool manual, const QStringList &arguments)
{
    const UpdateSite site = UpdateSite::load();
    UpdateCheckOptions options;
    options.manual = manual;
    options.arguments = arguments;
    options.ownVersion = platform::programVersionText();
    options.updateFile = site.updateFileUrl();
    options.downloadPage = site.downloadUrl();
    return options;
}

UpdateCheck::UpdateCheck(UpdateCheckOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // Registered so an UpdateOffer can pass through queued signal connections.
    qRegisterMetaType<bc::update::UpdateOffer>();
}

UpdateCheck::~UpdateCheck()
{
    // Set before waiting, so that run's pauses and the HTTP exchange can end early instead of
    // running to their end.
    m_abort.store(true);
    if (m_thread)
        m_thread->wait();
}

void UpdateCheck::start()
{
    // A second call does nothing, so each object checks at most once.
    if (m_thread)
        return;
    // run executes on the worker. deliver is queued with this as context, so the signals come from
    // the object's thread.
    m_thread.reset(QThread::create([this] {
        const Result result = run();
        QMetaObject::invokeMethod(
            this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("update check"));
    m_thread->start();
}

QDate UpdateCheck::today() const
{
    // todayUtc, when set, replaces the clock.
    return m_options.todayUtc ? m_options.todayUtc() : QDateTime::currentDateTimeUtc().date();
}

bool UpdateCheck::waitFor(int ms)
{
    // In short steps, so that closing the program does not wait out the pause.
    QDeadlineTimer deadline(ms);
    // waitFor(1000) sleeps in steps of at most 20 ms and checks the abort flag between steps. Each
    // step is at least 1 ms, even when less time remains.
    while (!deadline.hasExpired()) {
        if (m_abort.load())
            return false;
        QThread::msleep(
            quint64(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime()))));
    }
    return !m_abort.load();
}

UpdateCheck::Result UpdateCheck::run()
{
    Result result;
    if (m_options.updateFile.isEmpty())
        return result;
    QByteArray body;
    // A manual check makes one request at once, with no due date and no install-run test.
    if (m_options.manual) {
        ++m_requests;
        body = httpGetText(m_options.updateFile, &m_abort);
    } else {
        if (isInstallRun(m_options.arguments) || !isUpdateCheckDue(m_options.ownVersion, today()))
            return result;
        // With a delay unit U, the attempts come after pauses of U, 2U, 3U and so on, even before
        // the first. The loop stops at the first non-empty body or at an abort.
        for (int attempt = 1; attempt <= m_options.automaticAttempts && body.isEmpty(); ++attempt) {
            if (!waitFor(m_options.retryDelayUnitMs * attempt))
                break;
            ++m_requests;
            body = httpGetText(m_options.updateFile, &m_abort);
        }
    }
    if (body.isEmpty()) {
        result.outcome = Outcome::NoAnswer;
        return result;
    }
    const UpdateFile file = parseUpdateFile(QString::fromUtf8(body));
    // An equal version counts as no newer.
    if (parseVersion(m_options.ownVersion) >= file.newest) {
        result.outcome = Outcome::NoNewer;
        return result;
    }
    result.outcome = Outcome::Offered;
    result.offer = {offerVersionLine(file), offerNotesText(file)};
    return result;
}

void UpdateCheck::deliver(const Result &result)
{
    qCDebug(lcBrindlecap) << "update check:" << result.outcome;
    switch (result.outcome) {
    case Outcome::Offered:
        m_offerOpen = true;
        emit offerReady(result.offer);
        // For an offer, finished waits until answerOffer.
        return; // finished follows the answer
    case Outcome::NoAnswer:
        if (m_options.manual)
            emit fetchFailed();
        break;
    case Outcome::NoNewer:
        if (m_options.manual)
            emit noNewerVersion();
        break;
    case Outcome::Suppressed:
        break;
    }
    emit finished(result.outcome);
}

void UpdateCheck::answerOffer(bool download, bool skip)
{
    // Only the first answer to an open offer counts; calls with no offer open do nothing.
    if (!m_offerOpen)
        return;
    m_offerOpen = false;
    if (download)
        openWebPage(m_options.downloadPage);
    // The mark is stored whether or not the download page was opened.
    storeUpdateMark(skip, m_options.ownVersion, today());
    emit finished(Outcome::Offered);
}

} // namespace bc::update
