#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace bc::vscan {

using FormFields = QList<QPair<QByteArray, QByteArray>>;

// Eight upper-case hex digits of a random number below 2^31 - 1, then `suffix`.
QByteArray randomBoundary(const QByteArray &suffix);

// The API request's form: one text/plain part per field, in order.
QByteArray apiFormBody(const FormFields &fields, const QByteArray &boundary);
QByteArray apiContentType(const QByteArray &boundary);

// The site upload's form: the file part (its bytes followed by an extra CR LF), then
// the parts "ajax", "remote_addr", "sha256" and "last_modified".
struct UploadForm
{
    QByteArray fileName; // without folder, UTF-8
    QByteArray remoteAddr;
    QByteArray sha256;
    QByteArray lastModified;
};
// The body is `head`, the file's bytes, then `tail`: the file is streamed between them.
struct UploadFrame
{
    QByteArray head;
    QByteArray tail;
};
UploadFrame uploadFrame(const UploadForm &form, const QByteArray &boundary);
// The API v3 upload's form: the one part "file" with its name and bytes.
UploadFrame fileOnlyFrame(const QByteArray &fileName, const QByteArray &boundary);
QByteArray uploadContentType(const QByteArray &boundary);

// A value written inside a part header or a text part: quotes and line breaks are
// percent-escaped so that no value can end its part early.
QByteArray headerSafe(const QByteArray &value);

} // namespace bc::vscan
