/*
 * Stores the add dialog's default settings as an "AddProfile" element in the favorites XML file
 * and reads them back. Saving reads the whole favorites document, gets the parent element from
 * favorites::clearSection, appends a fresh element with one child per setting and writes the
 * document back, so the other favorites stay in the file. Loading parses each child's text into an
 * optional value. Text that does not parse leaves only that value unset.
 */
#include "gui/add/add_profile.h"

#include "core/favorites/favorites_document.h"

#include <QDomDocument>

namespace bc {

namespace {

const QString kProfile = QStringLiteral("AddProfile");
const QString kArchType = QStringLiteral("ArchTypeItem");
const QString kAddType = QStringLiteral("AddTypeItem");
const QString kCompression = QStringLiteral("CompressionItem");
const QString kEncryption = QStringLiteral("EncryptionItem");
const QString kPasswordShow = QStringLiteral("PasswordShowChecked");
const QString kNameEncryption = QStringLiteral("FileNameEncryptionChecked");

// Adds <name>text</name> as the last child of parent. The document is passed because nodes are
// created through it.
void appendValue(QDomDocument &doc, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement child = doc.createElement(name);
    child.appendChild(doc.createTextNode(text));
    parent.appendChild(child);
}

// An unset flag is saved as "False", so it loads back as false, not as unset.
QString boolText(std::optional<bool> value)
{
    return value.value_or(false) ? QStringLiteral("True") : QStringLiteral("False");
}

// Surrounding whitespace is trimmed first, so " 4 " gives 4. A missing element or text that is not
// a whole number, such as "3.5", gives nullopt. A saved -1 parses, so an index written as unset
// comes back as -1.
std::optional<int> intValue(const QDomElement &profile, const QString &name)
{
    const QString text = profile.firstChildElement(name).text().trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Accepts True or False in any letter case, so "TRUE" gives true. Anything else, including a
// missing element, stays unset.
std::optional<bool> boolValue(const QDomElement &profile, const QString &name)
{
    const QString text = profile.firstChildElement(name).text().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

bool saveAddProfile(const QString &favoritesFile, const AddProfile &profile)
{
    // A file that is there but cannot be read as XML holds the user's favorites in a form
    // we do not understand: never replace it by a fresh document.
    favorites::FavoritesDocument document = favorites::readFavoritesDocument(favoritesFile);
    if (document.state == favorites::FavoritesDocument::State::Unreadable)
        return false;
    QDomDocument &doc = document.doc;
    // The profile element built below is appended under the element returned here.
    QDomElement root = favorites::clearSection(doc, kProfile);

    QDomElement element = doc.createElement(kProfile);
    // Unset indexes are written as -1, so an empty archTypeItem becomes
    // <ArchTypeItem>-1</ArchTypeItem>.
    appendValue(doc, element, kArchType, QString::number(profile.archTypeItem.value_or(-1)));
    appendValue(doc, element, kAddType, QString::number(profile.addTypeItem.value_or(-1)));
    appendValue(doc, element, kCompression, QString::number(profile.compressionItem.value_or(-1)));
    appendValue(doc, element, kEncryption, QString::number(profile.encryptionItem.value_or(-1)));
    appendValue(doc, element, kPasswordShow, boolText(profile.passwordShowChecked));
    appendValue(doc, element, kNameEncryption, boolText(profile.fileNameEncryptionChecked));
    root.appendChild(element);

    // The result is only the write's success. The edited document is dropped either way.
    return favorites::writeFavoritesDocument(favoritesFile, doc);
}

std::optional<AddProfile> loadAddProfile(const QString &favoritesFile)
{
    const favorites::FavoritesDocument document = favorites::readFavoritesDocument(favoritesFile);
    // Any state other than Read gives nullopt, so the caller cannot tell an unreadable file from a
    // missing one.
    if (document.state != favorites::FavoritesDocument::State::Read)
        return std::nullopt;
    // Only the first AddProfile directly under the document element is used.
    const QDomElement element = document.doc.documentElement().firstChildElement(kProfile);
    if (element.isNull())
        return std::nullopt;
    // Each field is parsed on its own, so one bad value unsets just that field.
    AddProfile profile;
    profile.archTypeItem = intValue(element, kArchType);
    profile.addTypeItem = intValue(element, kAddType);
    profile.compressionItem = intValue(element, kCompression);
    profile.encryptionItem = intValue(element, kEncryption);
    profile.passwordShowChecked = boolValue(element, kPasswordShow);
    profile.fileNameEncryptionChecked = boolValue(element, kNameEncryption);
    return profile;
}

} // namespace bc
