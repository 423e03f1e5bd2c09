#pragma once

// Small trees of real files for the extraction tests: written from a map of relative
// path -> bytes, read back the same way.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace bc::test {

using Tree = QMap<QString, QByteArray>;

inline bool writeTree(const QString &root, const Tree &tree)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = root + u'/' + it.key();
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// Every file below root, hidden ones too; empty folders appear as "name/" -> "".
inline Tree readTree(const QString &root)
{
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                tree.insert(rel + u'/', QByteArray());
            continue;
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            tree.insert(rel, file.readAll());
    }
    return tree;
}

} // namespace bc::test
