#pragma once

#include <QMimeData>
#include <QStringList>
#include <functional>

namespace bc {

// A file list whose files are made only when a drop target first asks for it: the drag
// shows the paths' names at once, and `prepare` (the extraction) runs on the first request
// for the list. When it fails, or the drag was cancelled, the target gets no list at all.
class DeferredFileMimeData : public QMimeData
{
    Q_OBJECT
public:
    DeferredFileMimeData(QStringList paths, std::function<bool()> prepare);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // Runs the preparation once; its result afterwards.
    bool prepare() const;
    bool prepareRan() const { return m_ran; }
    // A cancelled drag never prepares, whatever asks later.
    void cancel() { m_cancelled = true; }
    QStringList paths() const { return m_paths; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    const QStringList m_paths;
    const std::function<bool()> m_prepare;
    mutable bool m_ran = false;
    mutable bool m_ok = false;
    bool m_cancelled = false;
};

} // namespace bc
