#include "core/vscan/report_sender.h"

#include "core/vscan/http_client.h"

namespace bc::vscan {

namespace {
// The Windows names first, in the order the report server knows them; then this
// platform's own temporary and home folders.
const char *const kFoldedVariables[] = {"ALLUSERSPROFILE",
                                        "APPDATA",
                                        "COMMONPROGRAMFILES(x86)",
                                        "COMMONPROGRAMFILES",
                                        "LOCALAPPDATA",
                                        "PROGRAMDATA",
                                        "PROGRAMFILES(x86)",
                                        "PROGRAMFILES",
                                        "PUBLIC",
                                        "TMP",
                                        "USERPROFILE",
                                        "WINDIR",
                                        "TMPDIR",
                                        "HOME"};
} // namespace

QString foldEnvPath(const QString &path, const EnvLookup &env)
{
    const QString lower = path.toLower();
    for (const char *name : kFoldedVariables) {
        const QString n = QString::fromLatin1(name);
        const QString value = env(n).toLower();
        if (!value.isEmpty() && lower.startsWith(value))
            return u'{' + n + u'}' + path.mid(value.size());
    }
    return path;
}

QString foldEnvPath(const QString &path)
{
    return foldEnvPath(path, [](const QString &name) {
        return qEnvironmentVariable(name.toLatin1().constData());
    });
}

QByteArray reportBody(const QString &foldedPath, const ScanTaskData &d)
{
    // A file name (or an engine's text) holding a line break would otherwise forge lines
    // of the report: "a\r\nEngine=Clean" is a legal name on this platform.
    const auto line = [](const QString &text) {
        QByteArray bytes = text.toUtf8();
        bytes.replace('\r', "%0D").replace('\n', "%0A");
        return bytes + "\r\n";
    };
    QByteArray body = line(foldedPath) + line(d.md5) + line(d.scanId) + line(d.scanDate);
    for (const EngineResult &r : d.scansPositive)
        body += line(r.name + u'=' + r.result);
    return body;
}

void ReportSenderJob::run()
{
    const QString server = context().config.reportServer;
    if (server.isEmpty())
        return;
    HttpRequest request;
    request.url = server;
    request.method = "POST";
    // No content type of our own: curl's default is dropped by the empty header.
    request.headers = {"User-Agent: Windows-RSS-Platform", "Content-Type:"};
    request.body = reportBody(foldEnvPath(m_task->fileName()), m_task->data());
    context().exchange(request, abortSignal());
}

} // namespace bc::vscan
