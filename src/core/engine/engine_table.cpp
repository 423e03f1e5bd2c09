#include "core/engine/engine_table.h"

#include "core/util/path_utils.h"

#include <initializer_list>

namespace bc::engine {

namespace {

struct Rule
{
    ArchiveOperation operation;
    // Extensions the console archiver serves; every other one goes to `otherwise`.
    std::initializer_list<const char *> console;
    std::optional<Backend> otherwise;
};

// The console archiver is the only engine for ".arc"; the other entries keep what each
// operation has always used ("arc" reads ".gz" listings and tests ".bz2"/".xz" with its
// own summary; "rar" archives are written through "arc").
constexpr Rule kRules[] = {
    {ArchiveOperation::List, {".arc", ".gz"}, Backend::Library},
    {ArchiveOperation::Test, {".arc", ".bz2", ".xz"}, Backend::Library},
    {ArchiveOperation::Extract, {".arc", ".xz"}, Backend::Library},
    {ArchiveOperation::Add, {".arc", ".rar"}, Backend::Library},
    {ArchiveOperation::Delete, {".arc"}, Backend::Library},
    {ArchiveOperation::Rename, {".arc"}, Backend::Library},
    {ArchiveOperation::Comment, {".arc"}, std::nullopt},
};

bool hasAnyExtension(const QString &name, std::initializer_list<const char *> extensions)
{
    for (const char *ext : extensions)
        if (hasExtension(name, QLatin1String(ext)))
            return true;
    return false;
}

// A tar inside a one-stream compressor, by the names tar and the compressors give it.
constexpr const char *kCompressedTarEndings[] = {
    ".tar.gz", ".tgz",     ".tar.bz2", ".tbz2",  ".tbz", ".tar.xz",
    ".txz",    ".tar.zst", ".tzst",    ".tar.z", ".taz",
};

} // namespace

qsizetype compressedTarEndingLength(const QString &archiveName)
{
    for (const char *ending : kCompressedTarEndings) {
        const QLatin1String text(ending);
        if (archiveName.endsWith(text, Qt::CaseInsensitive))
            return text.size();
    }
    return 0;
}

bool isCompressedTar(const QString &archiveName)
{
    return compressedTarEndingLength(archiveName) > 0;
}

std::optional<Backend> backendFor(ArchiveOperation operation, const QString &archiveName)
{
    // The library opens the tar inside and reads its tree; "arc" would only see the one
    // compressed stream. Writing such a chain is refused by the library's writers.
    if (operation != ArchiveOperation::Comment && isCompressedTar(archiveName))
        return Backend::Library;
    for (const Rule &rule : kRules) {
        if (rule.operation != operation)
            continue;
        if (hasAnyExtension(archiveName, rule.console))
            return Backend::Console;
        return rule.otherwise;
    }
    return std::nullopt;
}

bool extractedWhole(const QString &archiveName)
{
    return !isCompressedTar(archiveName) && hasAnyExtension(archiveName, {".bz2", ".gz"});
}

bool hasNamelessStream(const QString &formatExtension)
{
    return hasAnyExtension(formatExtension, {".xz", ".bz2", ".gz"});
}

} // namespace bc::engine
