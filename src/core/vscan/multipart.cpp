/*
 * Builds multipart/form-data bodies as byte arrays. apiFormBody writes a whole form of text parts.
 * uploadFrame and fileOnlyFrame write only the text around a file part, so the caller streams the
 * file between head and tail. Every value passes through headerSafe, and the same boundary must go
 * to the matching content-type helper.
 */
#include "core/vscan/multipart.h"

#include <QRandomGenerator>

namespace bc::vscan {

namespace {
const QByteArray kCrLf = "\r\n";
}

QByteArray randomBoundary(const QByteArray &suffix)
{
    // Gives 0 to 2147483646, which is at most eight hex digits. Padding turns 255 into "000000FF".
    const quint32 n = QRandomGenerator::global()->bounded(2147483647u);
    return QByteArray::number(n, 16).toUpper().rightJustified(8, '0') + suffix;
}

QByteArray headerSafe(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QByteArray apiFormBody(const FormFields &fields, const QByteArray &boundary)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        body += "--" + boundary + kCrLf;
        body += "Content-disposition: form-data; name=\"" + name + "\";" + kCrLf;
        body += "Content-Type: text/plain" + kCrLf;
        body += kCrLf;
        // Each part ends with its escaped value and CR LF. The closing delimiter after the last
        // part adds "--".
        body += headerSafe(value) + kCrLf;
    }
    body += "--" + boundary + "--" + kCrLf;
    return body;
}

QByteArray apiContentType(const QByteArray &boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

UploadFrame uploadFrame(const UploadForm &form, const QByteArray &boundary)
{
    const QByteArray delimiter = "--" + boundary + kCrLf;
    const auto textPart = [&](const QByteArray &name, const QByteArray &value) {
        return delimiter + "Content-Disposition: form-data; name=\"" + name + "\"" + kCrLf + kCrLf +
               headerSafe(value) + kCrLf;
    };
    UploadFrame frame;
    frame.head = delimiter + "Content-Disposition: form-data;  name=\"file\";  filename=\"" +
                 headerSafe(form.fileName) + "\"" + kCrLf +
                 "Content-Type: application/x-msdownload" + kCrLf + kCrLf;
    // The file's bytes end with an extra CR LF inside their part.
    frame.tail = kCrLf + kCrLf + textPart("ajax", "true") +
                 textPart("remote_addr", form.remoteAddr) + textPart("sha256", form.sha256) +
                 textPart("last_modified", form.lastModified) + "--" + boundary + "--" + kCrLf;
    return frame;
}

UploadFrame fileOnlyFrame(const QByteArray &fileName, const QByteArray &boundary)
{
    UploadFrame frame;
    frame.head = "--" + boundary + kCrLf +
                 "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                 headerSafe(fileName) + "\"" + kCrLf + "Content-Type: application/octet-stream" +
                 kCrLf + kCrLf;
    // Here a single CR LF ends the file's bytes before the closing delimiter.
    frame.tail = kCrLf + "--" + boundary + "--" + kCrLf;
    return frame;
}

QByteArray uploadContentType(const QByteArray &boundary)
{
    return "multipart/form-data;  boundary=" + boundary;
}

} // namespace bc::vscan
