/*
 * Decides and changes whether the archive extensions open with the program, on two sides that must
 * agree: the registry, and the desktop's default application for each extension's MIME types in
 * the user's mimeapps.list. The registry side covers the per-user override keys under the roaming
 * and Explorer FileExts paths, the extension's class key under ClassesRoot, and the ProgID keys.
 * isAssociated reads both sides and fails on the first check that does not hold. associate
 * rewrites only the registry side; applyDesktopDefaults rewrites the desktop side for a whole
 * save. commandIsOurs loads m_registered from the Registered value that saveRegisteredList writes,
 * with '|' as the separator.
 */
#include "core/shell/file_associations.h"

#include "core/platform/desktop_entries.h"
#include "core/platform/registry.h"
#include "core/shell/desktop_entry_install.h"
#include "core/shell/extension_mime_types.h"
#include "core/shell/mimeapps_list.h"
#include "core/shell/shell_names.h"
#include "core/util/archive_types.h"

#include <QSet>

namespace bc::shell {

using platform::deleteRegistryKey;
using platform::Hive;
using platform::RegistryKey;

namespace {

// Ends in a backslash so a name can be appended directly: kClasses + kProgId gives
// "Software\\Classes\\Brindlecap.ArchType".
const QString kClasses = QStringLiteral("Software\\Classes\\");
const QString kUserChoice = QStringLiteral("UserChoice");
const QString kOpenWithProgids = QStringLiteral("OpenWithProgids");
const QString kOpenWithList = QStringLiteral("OpenWithList");
const QString kRegistered = QStringLiteral("Registered");

// `dotExt` keeps its dot, so ".zip" ends the path as "...\\FileExts\\.zip".
QString roamingKey(const QString &dotExt)
{
    return QStringLiteral("Software\\Microsoft\\Windows\\Roaming\\OpenWith\\FileExts\\") + dotExt;
}

QString explorerKey(const QString &dotExt)
{
    return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") +
           dotExt;
}

// Sub-key names are compared without regard to case, so a key spelled "userchoice" still counts as
// UserChoice.
bool hasSubKey(const RegistryKey &key, const QString &name)
{
    return key.subKeyNames().contains(name, Qt::CaseInsensitive);
}

// No sub-key, or exactly one named by the ProgID: no other program offers itself.
bool onlyOurProgId(const RegistryKey &key)
{
    const QStringList names = key.subKeyNames();
    return names.isEmpty() ||
           (names.size() == 1 && names.first().compare(kProgId, Qt::CaseInsensitive) == 0);
}

// True when the key is absent, since there is nothing to do, or when the delete call succeeds;
// false only when an existing key stays.
bool deleteIfPresent(Hive hive, const QString &parent, const QString &name)
{
    const QString path = parent + u'\\' + name;
    return !RegistryKey::open(hive, path) || deleteRegistryKey(hive, path, true);
}

// Creates the OpenWithProgids key below `parent` and gives it a DWORD value named after the
// ProgID, set to 1; false when either step fails.
bool writeOpenWithProgids(Hive hive, const QString &parent)
{
    auto key = RegistryKey::create(hive, parent + u'\\' + kOpenWithProgids);
    return key && key->writeDword(kProgId, 1);
}

// ".zip" gives "zip"; "zip" is returned unchanged.
QString withoutDot(const QString &dotExt)
{
    return dotExt.startsWith(u'.') ? dotExt.mid(1) : dotExt;
}

} // namespace

FileAssociations::FileAssociations(ShellProgram program) : m_program(std::move(program)) {}

bool FileAssociations::isAssociated(const QString &dotExt) const
{
    // Any UserChoice under the roaming key is an override by the user and fails the check,
    // whatever it names.
    if (const auto roaming = RegistryKey::open(Hive::CurrentUser, roamingKey(dotExt));
        roaming && hasSubKey(*roaming, kUserChoice))
        return false;
    // When the Explorer key exists, its OpenWithProgids must also exist and name only the ProgID.
    // associate writes exactly that whenever the key exists, so a missing key fails the check
    // here.
    if (const auto explorer = RegistryKey::open(Hive::CurrentUser, explorerKey(dotExt))) {
        if (hasSubKey(*explorer, kUserChoice))
            return false;
        const auto progids =
            RegistryKey::open(Hive::CurrentUser, explorerKey(dotExt) + u'\\' + kOpenWithProgids);
        if (!progids || !onlyOurProgId(*progids))
            return false;
    }
    const auto cls = RegistryKey::open(Hive::ClassesRoot, dotExt);
    // An absent default value reads as an empty string, which never equals kProgId.
    if (!cls || cls->readString(QString()).value_or(QString()) != kProgId)
        return false;
    // Unlike the Explorer key, the class key may lack OpenWithProgids; it is only checked when
    // present.
    if (hasSubKey(*cls, kOpenWithProgids)) {
        const auto progids =
            RegistryKey::open(Hive::ClassesRoot, dotExt + u'\\' + kOpenWithProgids);
        if (!progids || !onlyOurProgId(*progids))
            return false;
    }
    // The registry alone changes nothing a user sees here: the desktop must agree.
    for (const QString &type : mimeTypesForExtension(withoutDot(dotExt))) {
        // A MIME type with no default application fails. An extension with no MIME types skips
        // this loop, and the registry decides alone.
        const auto app = platform::defaultApplicationFor(type);
        if (!app || app->id != kDesktopEntryId)
            return false;
    }
    return true;
}

// Stops at the first key that cannot be changed and leaves earlier steps done. It touches only the
// registry; the desktop defaults come from applyDesktopDefaults.
bool FileAssociations::associate(const QString &dotExt) const
{
    const QString roaming = roamingKey(dotExt);
    // Only the UserChoice sub-key goes; the roaming key itself stays.
    if (const auto key = RegistryKey::open(Hive::CurrentUser, roaming);
        key && hasSubKey(*key, kUserChoice) &&
        !deleteRegistryKey(Hive::CurrentUser, roaming + u'\\' + kUserChoice, true))
        return false;
    const QString explorer = explorerKey(dotExt);
    // A missing Explorer key is not created, because isAssociated only inspects it when it exists.
    if (RegistryKey::open(Hive::CurrentUser, explorer)) {
        // Deleting OpenWithProgids before rewriting it drops every other program's entry, so
        // onlyOurProgId holds afterwards.
        for (const QString &name : {kUserChoice, kOpenWithList, kOpenWithProgids}) {
            if (!deleteIfPresent(Hive::CurrentUser, explorer, name))
                return false;
        }
        if (!writeOpenWithProgids(Hive::CurrentUser, explorer))
            return false;
    }
    // A missing class key is created: here nothing else makes one, and without it the
    // type would never count as associated, however often the user saved it.
    auto cls = RegistryKey::create(Hive::ClassesRoot, dotExt);
    if (!cls || !cls->writeString(QString(), kProgId))
        return false;
    // Replaced as a whole for the same reason: only the ProgID remains listed.
    if (!deleteIfPresent(Hive::ClassesRoot, dotExt, kOpenWithProgids))
        return false;
    return writeOpenWithProgids(Hive::ClassesRoot, dotExt);
}

// The dot is added here and the user's class key is created when missing; a failed create or write
// is ignored.
void FileAssociations::clearDefault(const QString &ext) const
{
    if (auto key = RegistryKey::create(Hive::CurrentUser, kClasses + u'.' + ext))
        key->writeString(QString(), QString());
}

// With "a" mapping to T1 and T2 and "b" to T2 and T3, checking "a" and unchecking "b" gives ours
// T1, T2 and others only T3. A type repeated in ours is harmless, because the second edit finds
// the list already led by the entry.
bool FileAssociations::applyDesktopDefaults(const QStringList &checked,
                                            const QStringList &unchecked) const
{
    QStringList ours;
    for (const QString &ext : checked)
        ours += mimeTypesForExtension(ext);
    QStringList others;
    for (const QString &ext : unchecked) {
        for (const QString &type : mimeTypesForExtension(ext)) {
            if (!ours.contains(type))
                others << type;
        }
    }
    // A default that names an entry the desktop cannot find is ignored by it.
    if (!ours.isEmpty() && !platform::findDesktopEntry(kDesktopEntryId))
        installDesktopEntry(m_program);
    // Both edits go into one write of the file. Others never holds a type of ours, so the removal
    // cannot undo the new defaults.
    return editUserMimeApps([&](const QString &text) {
        return withoutDefaultApplication(withDefaultApplication(text, ours, kDesktopEntryId),
                                         others, kDesktopEntryId);
    });
}

// Returns false without touching m_registered when the command key is missing. An executable
// "/opt/p/prog" must give exactly "\"/opt/p/prog\" \"%1\"" to count.
bool FileAssociations::commandIsOurs()
{
    const auto command = RegistryKey::open(
        Hive::CurrentUser, kClasses + kProgId + QStringLiteral("\\shell\\open\\command"));
    if (!command)
        return false;
    const bool ours = command->readString(QString()) == m_program.openCommand();
    m_registered.clear();
    if (const auto key = RegistryKey::open(Hive::CurrentUser, kClasses + kProgId)) {
        const QString list = key->readString(kRegistered).value_or(QString());
        // The empty check matters: splitting an empty string gives one empty element, not an empty
        // list.
        if (!list.isEmpty())
            m_registered = list.split(u'|');
    }
    return ours;
}

// Keys are created in list order, parents first. The Shell entry, with no text, is only created. A
// key that fails is skipped.
void FileAssociations::writeProgIdKeys() const
{
    const QString base = kClasses + kProgId;
    const QString quoted = u'"' + m_program.executable + u'"';
    const QList<std::pair<QString, std::optional<QString>>> keys{
        {base, kProgId + QStringLiteral(".File")},
        {base + QStringLiteral("\\DefaultIcon"), quoted},
        {base + QStringLiteral("\\Shell"), std::nullopt},
        {base + QStringLiteral("\\Shell\\Open"), QStringLiteral("&Open")},
        {base + QStringLiteral("\\Shell\\Open\\Command"), m_program.openCommand()},
    };
    for (const auto &[path, text] : keys) {
        auto key = RegistryKey::create(Hive::CurrentUser, path);
        if (key && text)
            key->writeString(QString(), *text);
    }
}

// {"zip", "7z"} is stored as "zip|7z", the form commandIsOurs splits.
void FileAssociations::saveRegisteredList() const
{
    if (auto key = RegistryKey::create(Hive::CurrentUser, kClasses + kProgId))
        key->writeString(kRegistered, m_registered.join(u'|'));
}

void FileAssociations::checkRegisteredAssociations()
{
    // Cleared first, so when commandIsOurs returns early the list is empty rather than left from
    // before.
    m_registered.clear();
    if (!commandIsOurs())
        writeProgIdKeys();
}

int FileAssociations::countAssociated() const
{
    int count = 0;
    // Each extension gets its dot here, so "zip" is checked as ".zip".
    for (const QString &ext : archiveExtensions())
        count += isAssociated(u'.' + ext) ? 1 : 0;
    return count;
}

void FileAssociations::deleteProgId()
{
    // The whole ProgID tree goes from ClassesRoot. Then the desktop entry leaves the default list
    // of every archive MIME type; the result of the file edit is not checked.
    if (RegistryKey::open(Hive::ClassesRoot, kProgId))
        deleteRegistryKey(Hive::ClassesRoot, kProgId, true);
    editUserMimeApps([](const QString &text) {
        return withoutDefaultApplication(text, archiveMimeTypes(), kDesktopEntryId);
    });
}

} // namespace bc::shell
