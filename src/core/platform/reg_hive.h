#pragma once

#include "core/platform/registry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace bc::platform::detail {

struct RegKeyData
{
    QString path; // components joined by "\", in the case they were created with
    QList<std::pair<QString, RegValue>> values;

    const RegValue *findValue(const QString &name) const;
    // Replaces a value of the same name (any case) in place, keeping its first spelling.
    void setValue(const QString &name, const RegValue &value);
    bool removeValue(const QString &name);
};

// The keys and values of one hive in memory. Keys are stored flat by path; every stored
// key's parents are stored too. The root key (path "") always exists.
class RegHive
{
public:
    bool keyExists(const QString &path) const;
    const RegKeyData *key(const QString &path) const;
    RegKeyData *key(const QString &path);
    // The key, created with its missing parents.
    RegKeyData &ensureKey(const QString &path);
    bool hasSubKeys(const QString &path) const;
    QStringList subKeyNames(const QString &path) const;
    // Removes a key (and with withSubKeys its whole subtree). The root cannot be removed.
    bool removeKey(const QString &path, bool withSubKeys);

    // All keys, parents before their children.
    QList<const RegKeyData *> keysInOrder() const;

private:
    static QString foldedKey(const QString &path);

    RegKeyData m_root;
    QMap<QString, RegKeyData> m_keys; // by case-folded path
};

// Splits a key path at "\" ignoring empty components (so a leading or trailing "\" does
// not count); nullopt when a component holds a line break or a NUL.
std::optional<QStringList> splitKeyPath(const QString &path);
// A value name can be stored when it holds no line break and no NUL.
bool isStorableValueName(const QString &name);

} // namespace bc::platform::detail
