#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace bc::platform {

enum class Hive
{
    CurrentUser,
    LocalMachine,
    ClassesRoot
};
// Default: the native view. View32: a Software key's Wow6432Node sub-key. View64: native.
enum class RegView
{
    Default,
    View32,
    View64
};
enum class RegType
{
    String,
    ExpandString,
    DWord
}; // REG_SZ, REG_EXPAND_SZ, REG_DWORD

struct RegValue
{
    RegType type = RegType::String;
    QString text;
    quint32 dword = 0;

    friend bool operator==(const RegValue &, const RegValue &) = default;
};

// A handle on one key of the file-backed registry. It holds no data: every call reads
// the hive file as it is now, so values written by other processes are seen.
// Key and value names compare case-insensitively; "" is the default value.
class RegistryKey
{
public:
    // Opens an existing key; nullopt when it does not exist (or the hive is unreadable).
    static std::optional<RegistryKey> open(Hive hive, const QString &path,
                                           RegView view = RegView::Default);
    // Opens the key, creating it and missing parents; nullopt when it cannot be written
    // (e.g. the machine hive for a non-root user).
    static std::optional<RegistryKey> create(Hive hive, const QString &path,
                                             RegView view = RegView::Default);

    Hive hive() const { return m_hive; }
    // The path as opened, components joined by "\" (without the view's Wow6432Node).
    QString path() const;
    bool valueExists(const QString &name) const;
    std::optional<RegValue> value(const QString &name) const;
    std::optional<QString> readString(const QString &name) const; // String or ExpandString
    std::optional<quint32> readDword(const QString &name) const;
    // Writes fail (false) when the key was deleted meanwhile or the hive is not writable.
    bool writeString(const QString &name, const QString &text, RegType type = RegType::String);
    bool writeDword(const QString &name, quint32 value);
    bool deleteValue(const QString &name);
    QStringList valueNames() const;
    QStringList subKeyNames() const;

private:
    RegistryKey(Hive hive, QString path, QString storagePath);
    bool writeValue(const QString &name, const RegValue &value);

    Hive m_hive;
    QString m_path;
    QString m_storagePath; // after the view is applied, relative to the hive root
};

// Deletes a key; without withSubKeys a key that has sub-keys is left alone (false).
bool deleteRegistryKey(Hive hive, const QString &path, bool withSubKeys,
                       RegView view = RegView::Default);
// Where the hive files live (honours BRINDLECAP_REGISTRY_DIR). ClassesRoot answers the
// user hive, where its writes go.
QString registryHiveFile(Hive hive);

} // namespace bc::platform
