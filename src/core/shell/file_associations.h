#pragma once

#include "core/shell/shell_program.h"

#include <QString>
#include <QStringList>

namespace bc::shell {

// The archive types' association with the program: the ProgID keys and the per-type
// keys of the registry, and the desktop's default application for the type's MIME types
// (the user's mimeapps.list), which is what a file manager follows here.
class FileAssociations
{
public:
    explicit FileAssociations(ShellProgram program);

    const ShellProgram &program() const { return m_program; }

    // The extensions last saved as checked (without dot), as read by commandIsOurs().
    const QStringList &registeredExtensions() const { return m_registered; }
    void setRegisteredExtensions(const QStringList &extensions) { m_registered = extensions; }

    // `dotExt` (".zip") points at the ProgID with no override of the user's (UserChoice,
    // other programs in OpenWithProgids), and the desktop's default for its MIME types is
    // the program.
    bool isAssociated(const QString &dotExt) const;
    // Points `dotExt` at the ProgID, removing the user's overrides. False when a key
    // cannot be written or deleted (a re-run with rights may succeed).
    bool associate(const QString &dotExt) const;
    // Empties the default of the user's class key of `ext` (without dot).
    void clearDefault(const QString &ext) const;
    // The desktop side of a save: the program becomes the default application of the
    // checked extensions' MIME types and leaves the others' (a type shared by a checked
    // and an unchecked extension stays the program's). Installs the desktop entry first
    // when none is found. False when the user's mimeapps.list cannot be written.
    bool applyDesktopDefaults(const QStringList &checked, const QStringList &unchecked) const;

    // Whether the ProgID's open command starts this program; also loads the registered list.
    bool commandIsOurs();
    void writeProgIdKeys() const;
    void saveRegisteredList() const;
    // Loads the registered list and rewrites the ProgID keys when they do not start this
    // program (it was moved, or never installed).
    void checkRegisteredAssociations();
    // How many of every archive extension (iso and msi too) are associated.
    int countAssociated() const;

    // "-uninstall": the ProgID key with everything below it, and the program as the
    // desktop's default for any archive type.
    static void deleteProgId();

private:
    ShellProgram m_program;
    QStringList m_registered;
};

} // namespace bc::shell
