/*
 * Implements RegistryKey and deleteRegistryKey over two hive files kept by HiveStore. Reads take a
 * fresh snapshot per call; writes pass HiveStore::modify a change function answering Changed,
 * Unchanged or Refused. ClassesRoot has no file of its own: reads merge the user hive's
 * Software\Classes over the machine's, and writes go to the user's. storagePath applies the 32-bit
 * view and normalises the path before either.
 */
#include "core/platform/registry.h"

#include "core/platform/hive_store.h"

#include <QStandardPaths>

namespace bc::platform {

using detail::HiveChange;
using detail::HiveStore;
using detail::RegHive;

namespace {

const QString kClasses = QStringLiteral("Software\\Classes");
const QString kWow64Node = QStringLiteral("Wow6432Node");

struct PhysicalKey
{
    Hive hive; // CurrentUser or LocalMachine
    QString path;
};

QString rootName(Hive hive)
{
    return hive == Hive::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

// The storage path of a key in the given view, relative to the hive (for ClassesRoot:
// relative to Software\Classes). nullopt for a path that cannot be stored.
std::optional<QString> storagePath(Hive hive, const QString &path, RegView view)
{
    auto parts = detail::splitKeyPath(path);
    if (!parts)
        return std::nullopt;
    if (view == RegView::View32) {
        // As on Windows: HKCR\X is redirected to HKCR\Wow6432Node\X and
        // Software\X to Software\Wow6432Node\X.
        const bool inSoftware =
            !parts->isEmpty() && parts->front().compare(u"Software", Qt::CaseInsensitive) == 0;
        // Wow6432Node goes first under ClassesRoot and second under a Software key in the other
        // hives. LocalMachine Software\Vendor becomes Software\Wow6432Node\Vendor, and ClassesRoot
        // .txt becomes Wow6432Node\.txt.
        const qsizetype at = hive == Hive::ClassesRoot ? 0 : (inSoftware ? 1 : -1);
        // A path already holding Wow6432Node at that spot stays as it is, and a path ending before
        // it gets the node appended: Software alone maps to Software\Wow6432Node.
        const bool redirected =
            at >= 0 &&
            (parts->size() <= at || parts->at(at).compare(kWow64Node, Qt::CaseInsensitive) != 0);
        if (redirected)
            parts->insert(at, kWow64Node);
    }
    return parts->join(u'\\');
}

// An empty path is the base itself, so the ClassesRoot root is Software\Classes.
QString joinPath(const QString &base, const QString &path)
{
    return path.isEmpty() ? base : base + u'\\' + path;
}

PhysicalKey userClasses(const QString &path)
{
    return {Hive::CurrentUser, joinPath(kClasses, path)};
}

PhysicalKey machineClasses(const QString &path)
{
    return {Hive::LocalMachine, joinPath(kClasses, path)};
}

std::shared_ptr<const RegHive> snapshot(Hive physical)
{
    return HiveStore::instance().read(registryHiveFile(physical), rootName(physical));
}

bool modify(Hive physical, const std::function<HiveChange(RegHive &)> &change)
{
    return HiveStore::instance().modify(registryHiveFile(physical), rootName(physical), change);
}

bool keyExists(const PhysicalKey &key)
{
    return snapshot(key.hive)->keyExists(key.path);
}

// Where reads look, in order: the user's classes before the machine's.
QList<PhysicalKey> readOrder(Hive hive, const QString &path)
{
    if (hive == Hive::ClassesRoot)
        return {userClasses(path), machineClasses(path)};
    return {{hive, path}};
}

PhysicalKey writeTarget(Hive hive, const QString &path)
{
    return hive == Hive::ClassesRoot ? userClasses(path) : PhysicalKey{hive, path};
}

} // namespace

// When set, BRINDLECAP_REGISTRY_DIR holds both files. Otherwise the machine file lives under
// /etc/brindlecap and the user file under the generic config location.
QString registryHiveFile(Hive hive)
{
    const QString dir = qEnvironmentVariable("BRINDLECAP_REGISTRY_DIR");
    const QString name =
        hive == Hive::LocalMachine ? QStringLiteral("machine.reg") : QStringLiteral("user.reg");
    if (!dir.isEmpty())
        return dir + u'/' + name;
    if (hive == Hive::LocalMachine)
        return QStringLiteral("/etc/brindlecap/") + name;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/brindlecap/") + name;
}

RegistryKey::RegistryKey(Hive hive, QString path, QString storagePath)
    : m_hive(hive), m_path(std::move(path)), m_storagePath(std::move(storagePath))
{}

// The key exists if any place in the read order has it. splitKeyPath cannot fail here because
// storagePath already accepted the path, and the kept path omits the view's node.
std::optional<RegistryKey> RegistryKey::open(Hive hive, const QString &path, RegView view)
{
    const auto stored = storagePath(hive, path, view);
    if (!stored)
        return std::nullopt;
    for (const PhysicalKey &key : readOrder(hive, *stored)) {
        if (keyExists(key))
            return RegistryKey(hive, detail::splitKeyPath(path)->join(u'\\'), *stored);
    }
    return std::nullopt;
}

std::optional<RegistryKey> RegistryKey::create(Hive hive, const QString &path, RegView view)
{
    const auto stored = storagePath(hive, path, view);
    if (!stored)
        return std::nullopt;
    const PhysicalKey target = writeTarget(hive, *stored);
    // Under ClassesRoot the key is created in the user classes even when the machine already has
    // it.
    const bool ok = modify(target.hive, [&](RegHive &data) {
        if (data.keyExists(target.path))
            return HiveChange::Unchanged;
        data.ensureKey(target.path);
        return HiveChange::Changed;
    });
    if (!ok)
        return std::nullopt;
    return RegistryKey(hive, detail::splitKeyPath(path)->join(u'\\'), *stored);
}

QString RegistryKey::path() const
{
    return m_path;
}

// The first hit in read order wins, so under ClassesRoot a user value hides a machine value of the
// same name.
std::optional<RegValue> RegistryKey::value(const QString &name) const
{
    for (const PhysicalKey &key : readOrder(m_hive, m_storagePath)) {
        const auto hive = snapshot(key.hive);
        if (const auto *data = hive->key(key.path)) {
            if (const RegValue *found = data->findValue(name))
                return *found;
        }
    }
    return std::nullopt;
}

bool RegistryKey::valueExists(const QString &name) const
{
    return value(name).has_value();
}

std::optional<QString> RegistryKey::readString(const QString &name) const
{
    const auto found = value(name);
    if (!found || found->type == RegType::DWord)
        return std::nullopt;
    return found->text;
}

std::optional<quint32> RegistryKey::readDword(const QString &name) const
{
    const auto found = value(name);
    if (!found || found->type != RegType::DWord)
        return std::nullopt;
    return found->dword;
}

bool RegistryKey::writeValue(const QString &name, const RegValue &value)
{
    // Refused up front because a value name is always written quoted on one line.
    if (!detail::isStorableValueName(name))
        return false;
    const PhysicalKey target = writeTarget(m_hive, m_storagePath);
    const bool classes = m_hive == Hive::ClassesRoot;
    return modify(target.hive, [&](RegHive &data) {
        auto *key = data.key(target.path);
        // A merged classes key may so far exist in the machine hive only.
        if (!key && classes)
            key = &data.ensureKey(target.path);
        if (!key)
            return HiveChange::Refused; // deleted meanwhile
        const RegValue *old = key->findValue(name);
        if (old && *old == value)
            return HiveChange::Unchanged;
        key->setValue(name, value);
        return HiveChange::Changed;
    });
}

bool RegistryKey::writeString(const QString &name, const QString &text, RegType type)
{
    if (type == RegType::DWord)
        return false;
    return writeValue(name, RegValue{type, text, 0});
}

bool RegistryKey::writeDword(const QString &name, quint32 value)
{
    return writeValue(name, RegValue{RegType::DWord, {}, value});
}

bool RegistryKey::deleteValue(const QString &name)
{
    // Only the write target is touched, so under ClassesRoot a value held only by the machine hive
    // cannot be deleted and gives false.
    const PhysicalKey target = writeTarget(m_hive, m_storagePath);
    return modify(target.hive, [&](RegHive &data) {
        auto *key = data.key(target.path);
        return key && key->removeValue(name) ? HiveChange::Changed : HiveChange::Refused;
    });
}

QStringList RegistryKey::valueNames() const
{
    QStringList names;
    // Merged in read order, skipping names already seen in any case, so the user's spelling and
    // order come first.
    for (const PhysicalKey &key : readOrder(m_hive, m_storagePath)) {
        const auto hive = snapshot(key.hive);
        if (const auto *data = hive->key(key.path)) {
            for (const auto &entry : data->values) {
                if (!names.contains(entry.first, Qt::CaseInsensitive))
                    names.append(entry.first);
            }
        }
    }
    return names;
}

QStringList RegistryKey::subKeyNames() const
{
    QStringList names;
    for (const PhysicalKey &key : readOrder(m_hive, m_storagePath)) {
        for (const QString &name : snapshot(key.hive)->subKeyNames(key.path)) {
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    }
    return names;
}

bool deleteRegistryKey(Hive hive, const QString &path, bool withSubKeys, RegView view)
{
    const auto stored = storagePath(hive, path, view);
    // The root key, whose stored path is empty, is never deleted.
    if (!stored || stored->isEmpty())
        return false;
    PhysicalKey target = writeTarget(hive, *stored);
    // The user copy is deleted when it exists, else the machine copy. When both exist only the
    // user copy goes, so open still finds the key.
    if (hive == Hive::ClassesRoot && !keyExists(target))
        target = machineClasses(*stored);
    return modify(target.hive, [&](RegHive &data) {
        return data.removeKey(target.path, withSubKeys) ? HiveChange::Changed : HiveChange::Refused;
    });
}

} // namespace bc::platform
