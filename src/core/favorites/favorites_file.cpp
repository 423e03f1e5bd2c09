/*
 * Loads and saves the favorites list in the favorites XML file, and once at start-up moves a file
 * from the old temporary location. Loading and saving both go through readFavoritesDocument.
 * Saving reads the file again so that sections other than FavoritesItems survive, and it sets an
 * unparsable file aside instead of overwriting it. The move reads the old file through descriptors
 * opened relative to a checked folder and copies its bytes unchanged.
 */
#include "core/favorites/favorites_file.h"

#include "core/favorites/favorites_document.h"
#include "core/platform/known_folders.h"
#include "core/platform/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::favorites {

namespace {

const QString kItems = QStringLiteral("FavoritesItems");
const QString kItem = QStringLiteral("Item");
const QString kName = QStringLiteral("Name");
const QString kPath = QStringLiteral("Path");

// Closes a descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool ownedByUser(const struct stat &st)
{
    // Compares with the effective user id, the one whose rights the process runs with.
    return st.st_uid == ::geteuid();
}

// The old file's bytes when it is safe to take them (see moveLegacyFavoritesFile).
std::optional<QByteArray> readLegacy(const QString &legacy)
{
    const QFileInfo info(legacy);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    Fd dir{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat st = {};
    // The folder is opened without following a link. It must belong to this user and carry no
    // group or other write bit (022), so no other account can swap the file inside it.
    if (dir.fd < 0 || ::fstat(dir.fd, &st) != 0 || !ownedByUser(st) || (st.st_mode & 022))
        return std::nullopt;
    // Opening relative to the checked folder's descriptor ties the file to that folder. O_NOFOLLOW
    // refuses a link, and O_NONBLOCK keeps a FIFO from blocking the open before S_ISREG rejects
    // it.
    Fd file{::openat(dir.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || !ownedByUser(st) ||
        st.st_size > kMaxFavoritesFileBytes)
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, n);
        // The size is checked again while reading, because the file can grow after fstat.
        if (bytes.size() > kMaxFavoritesFileBytes)
            return std::nullopt;
    }
    return bytes;
}

} // namespace

QString favoritesFilePath()
{
    return platform::favoritesFolder() + QStringLiteral("/favorites.xml");
}

QString legacyFavoritesFilePath()
{
    return platform::systemTempPath() + QStringLiteral("Pelcor/favorites.xml");
}

LoadedFavorites loadFavorites(const QString &file)
{
    LoadedFavorites loaded;
    const FavoritesDocument document = readFavoritesDocument(file);
    if (document.state == FavoritesDocument::State::Unreadable) {
        loaded.unreadable = true;
        loaded.error = document.error;
        qCWarning(lcBrindlecap).noquote() << "favorites file not read:" << file << document.error;
        return loaded;
    }
    // A missing or blank file yields a null document, so items is null and the loop below adds
    // nothing.
    const QDomElement items = document.doc.documentElement().firstChildElement(kItems);
    for (QDomNode node = items.firstChildElement(kItem); !node.isNull();
         node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || !element.hasAttribute(kName))
            continue;
        loaded.list.append({element.attribute(kName), element.attribute(kPath)});
    }
    return loaded;
}

bool saveFavorites(const QString &file, const FavoritesList &list, QString *setAside)
{
    FavoritesDocument document = readFavoritesDocument(file);
    if (document.state == FavoritesDocument::State::Unreadable) {
        const QString aside = setAsideUnreadable(file);
        // When the unreadable file cannot be renamed, nothing is written, so that file is never
        // overwritten.
        if (aside.isEmpty())
            return false;
        qCWarning(lcBrindlecap).noquote() << "favorites file set aside as" << aside;
        if (setAside)
            *setAside = aside;
        // Resetting to a null document makes clearSection build a new file.
        document = {};
    }
    QDomDocument &doc = document.doc;
    QDomElement root = clearSection(doc, kItems);
    QDomElement items = doc.createElement(kItems);
    for (const Favorite &f : list) {
        // A favorite whose folder holds characters XML cannot carry is skipped, while an
        // unstorable name is filtered instead.
        if (!isStorableText(f.path))
            continue;
        QDomElement item = doc.createElement(kItem);
        item.setAttribute(kName, nameForRename(f.name));
        item.setAttribute(kPath, f.path);
        items.appendChild(item);
    }
    root.appendChild(items);
    return writeFavoritesDocument(file, doc);
}

bool moveLegacyFavoritesFile(const QString &legacy, const QString &file)
{
    // QFileInfo::exists follows links, so a dangling link at the target is caught by isSymLink.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return false;
    const std::optional<QByteArray> bytes = readLegacy(legacy);
    if (!bytes)
        return false;
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        return false;
    // The old file is removed only after the commit succeeded; a failed removal still counts as
    // moved.
    QFile::remove(legacy);
    qCDebug(lcBrindlecap).noquote() << "favorites file moved from" << legacy << "to" << file;
    return true;
}

LoadedFavorites loadFavoritesAtStart(const QString &file, const QString &legacy)
{
    // The results of the folder creation and of the move are ignored, and loading goes ahead
    // either way.
    QDir().mkpath(QFileInfo(file).absolutePath());
    moveLegacyFavoritesFile(legacy, file);
    return loadFavorites(file);
}

} // namespace bc::favorites
