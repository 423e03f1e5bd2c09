/*
 * Serves a drag's file list only as text/uri-list, running the preparation on the first request
 * and reusing its result after that; a cancelled drag or a failed preparation gives an empty
 * value.
 */
#include "gui/dragdrop/deferred_file_mime_data.h"

#include <QUrl>

namespace bc {

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}

DeferredFileMimeData::DeferredFileMimeData(QStringList paths, std::function<bool()> prepare)
    : m_paths(std::move(paths)), m_prepare(std::move(prepare))
{}

QStringList DeferredFileMimeData::formats() const
{
    return {kUriList};
}

bool DeferredFileMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == kUriList;
}

bool DeferredFileMimeData::prepare() const
{
    // Checked before the cached result, so a cancel that comes after a successful preparation
    // still withholds the list.
    if (m_cancelled)
        return false;
    if (!m_ran) {
        // Marked first: the preparation runs a modal loop that may deliver another request.
        m_ran = true;
        m_ok = m_prepare && m_prepare();
    }
    return m_ok;
}

QVariant DeferredFileMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType != kUriList || !prepare())
        return {};
    // A variant-list request gets QUrl values; any other type gets the encoded URIs as bytes, each
    // ended by CRLF.
    if (type.id() == QMetaType::QVariantList) {
        QVariantList urls;
        for (const QString &path : m_paths)
            urls << QUrl::fromLocalFile(path);
        return urls;
    }
    QByteArray bytes;
    for (const QString &path : m_paths)
        bytes += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    return bytes;
}

} // namespace bc
