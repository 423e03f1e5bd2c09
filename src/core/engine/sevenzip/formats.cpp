#include "core/engine/sevenzip/formats.h"

#include <QFileInfo>

namespace bc::sevenzip {

WriteCapabilities writeCapabilities(const FormatInfo &format)
{
    // The library names its write options per handler; only these formats
    // take a level or encryption through ISetProperties.
    WriteCapabilities caps;
    const QString name = format.name.toLower();
    if (name == QLatin1String("7z")) {
        caps.level = true;
        caps.headerEncryption = true;
        caps.encryptionMethods = {EncryptionMethod::Aes256};
    } else if (name == QLatin1String("zip")) {
        caps.level = true;
        caps.encryptionMethods = {EncryptionMethod::ZipCrypto, EncryptionMethod::Aes128,
                                  EncryptionMethod::Aes192, EncryptionMethod::Aes256};
    } else if (name == QLatin1String("gzip") || name == QLatin1String("bzip2") ||
               name == QLatin1String("xz")) {
        caps.level = true;
    }
    return caps;
}

QString extensionOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

} // namespace bc::sevenzip
