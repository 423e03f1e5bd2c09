#include "core/util/temp_names.h"

#include "core/util/path_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace bc {

QString randomNameChars(int count)
{
    static constexpr char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr int kAlphabetSize = int(sizeof(kAlphabet)) - 1;
    QString out;
    out.reserve(count);
    QRandomGenerator *rng = QRandomGenerator::global(); // thread-safe
    for (int i = 0; i < count; ++i)
        out += QChar::fromLatin1(kAlphabet[rng->bounded(kAlphabetSize)]);
    return out;
}

QString makeUniqueTempName(const QString &templateName, const QString &folder)
{
    QDir().mkpath(folder);
    const QString ext = fileExtension(templateName);
    QString candidate;
    // Collisions are rare (62^8 names), but a taken name would let the caller overwrite
    // somebody else's file, so draw again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        candidate = joinPath(folder, randomNameChars(8) + ext);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            break;
    }
    return candidate;
}

} // namespace bc
