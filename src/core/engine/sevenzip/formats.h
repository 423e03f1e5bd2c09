#pragma once

// What the library says about each archive format it handles.

#include "core/engine/sevenzip/com_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace bc::sevenzip {

enum class EncryptionMethod
{
    None,
    Aes128,
    Aes192,
    Aes256,
    ZipCrypto
};

struct FormatInfo
{
    std::uint32_t index = 0;
    QString name;
    GUID classId{};
    QStringList extensions; // lower case, without dot, in the library's order
    QStringList addExtensions;
    bool canUpdate = false;
    QList<QByteArray> signatures;
    std::uint32_t signatureOffset = 0;
    std::uint32_t flags = 0;

    bool hasExtension(const QString &ext) const { return extensions.contains(ext.toLower()); }
};

// Which write options a format offers through ISetProperties.
struct WriteCapabilities
{
    bool level = false;
    bool headerEncryption = false;
    QList<EncryptionMethod> encryptionMethods;
};

WriteCapabilities writeCapabilities(const FormatInfo &format);

// Lower-case extension after the last dot of a file name, without the dot.
QString extensionOf(const QString &fileName);

} // namespace bc::sevenzip
