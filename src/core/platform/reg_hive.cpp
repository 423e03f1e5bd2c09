/*
 * Holds one hive in memory. The root key is a member; every other key sits in a map under its
 * case-folded path. Lookups therefore ignore case, and a key's descendants form one sorted range
 * starting at its folded path plus a backslash. Values keep insertion order and are matched
 * ignoring case by linear search.
 */
#include "core/platform/reg_hive.h"

namespace bc::platform::detail {

namespace {

bool hasLineBreakOrNul(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return true;
    }
    return false;
}

} // namespace

std::optional<QStringList> splitKeyPath(const QString &path)
{
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (hasLineBreakOrNul(part))
            return std::nullopt;
    }
    return parts;
}

bool isStorableValueName(const QString &name)
{
    return !hasLineBreakOrNul(name);
}

const RegValue *RegKeyData::findValue(const QString &name) const
{
    for (const auto &[valueName, value] : values) {
        if (valueName.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

void RegKeyData::setValue(const QString &name, const RegValue &value)
{
    for (auto &[valueName, stored] : values) {
        if (valueName.compare(name, Qt::CaseInsensitive) == 0) {
            stored = value;
            return;
        }
    }
    values.append({name, value});
}

bool RegKeyData::removeValue(const QString &name)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            values.removeAt(i);
            return true;
        }
    }
    return false;
}

// Software and SOFTWARE share one map entry, while each entry's path keeps its own spelling.
QString RegHive::foldedKey(const QString &path)
{
    return path.toCaseFolded();
}

bool RegHive::keyExists(const QString &path) const
{
    return key(path) != nullptr;
}

const RegKeyData *RegHive::key(const QString &path) const
{
    if (path.isEmpty())
        return &m_root;
    const auto it = m_keys.constFind(foldedKey(path));
    return it == m_keys.constEnd() ? nullptr : &*it;
}

RegKeyData *RegHive::key(const QString &path)
{
    if (path.isEmpty())
        return &m_root;
    // find() detaches the map, so a copy of this hive is never changed through it.
    const auto it = m_keys.find(foldedKey(path));
    return it == m_keys.end() ? nullptr : &*it;
}

// Recursing on the part before the last backslash creates the parents first, so A\B\C makes A,
// then A\B. A key that already exists returns unchanged, spelling included.
RegKeyData &RegHive::ensureKey(const QString &path)
{
    if (path.isEmpty())
        return m_root;
    RegKeyData *found = key(path);
    if (found)
        return *found;
    const qsizetype cut = path.lastIndexOf(u'\\');
    if (cut > 0)
        ensureKey(path.left(cut));
    RegKeyData &created = m_keys[foldedKey(path)];
    created.path = path;
    return created;
}

// lowerBound gives the first entry not below the prefix, and a sub-key exists exactly when that
// entry starts with it. For the root the prefix is empty, so any stored key counts.
bool RegHive::hasSubKeys(const QString &path) const
{
    const QString prefix = path.isEmpty() ? QString() : foldedKey(path) + u'\\';
    const auto it = m_keys.lowerBound(prefix);
    return it != m_keys.constEnd() && it.key().startsWith(prefix) && it.key() != prefix;
}

QStringList RegHive::subKeyNames(const QString &path) const
{
    const QString prefix = path.isEmpty() ? QString() : foldedKey(path) + u'\\';
    QStringList names;
    for (auto it = m_keys.lowerBound(prefix); it != m_keys.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            break;
        // A further backslash marks a deeper key: under A, the entries a\b, a\b\c and a\d yield b
        // and d, spelled as stored.
        if (it.key().indexOf(u'\\', prefix.size()) >= 0)
            continue;
        names.append(it->path.mid(it->path.lastIndexOf(u'\\') + 1));
    }
    return names;
}

bool RegHive::removeKey(const QString &path, bool withSubKeys)
{
    if (path.isEmpty() || !keyExists(path))
        return false;
    if (hasSubKeys(path) && !withSubKeys)
        return false;
    const QString folded = foldedKey(path);
    const QString prefix = folded + u'\\';
    // The subtree is erased as one range before the key itself.
    auto it = m_keys.lowerBound(prefix);
    while (it != m_keys.end() && it.key().startsWith(prefix))
        it = m_keys.erase(it);
    m_keys.remove(folded);
    return true;
}

QList<const RegKeyData *> RegHive::keysInOrder() const
{
    QList<const RegKeyData *> keys;
    keys.reserve(m_keys.size() + 1);
    keys.append(&m_root);
    // Sorted by folded path, a parent (a prefix) always comes before its children.
    for (const RegKeyData &data : m_keys)
        keys.append(&data);
    return keys;
}

} // namespace bc::platform::detail
