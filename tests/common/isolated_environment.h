#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace bc::test {

// A fresh folder per test case holding the settings store, the temporary folder, the
// home folder and the XDG folders, so no case sees another's settings or files.
class IsolatedEnvironment
{
public:
    IsolatedEnvironment()
    {
        // A previous case may have pointed TMPDIR into its own, deleted folder.
        qunsetenv("TMPDIR");
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("BRINDLECAP_REGISTRY_DIR", m_dir->filePath(QStringLiteral(".reg")).toUtf8());
        qputenv("TMPDIR", m_dir->filePath(QStringLiteral(".tmp")).toUtf8());
        QDir().mkpath(m_dir->filePath(QStringLiteral(".tmp")));
        qputenv("HOME", m_dir->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_dir->filePath(QStringLiteral(".cache")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral(".local/share")).toUtf8());
    }

    bool isValid() const { return m_dir->isValid(); }
    QString path() const { return m_dir->path(); }
    QString filePath(const QString &name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace bc::test
