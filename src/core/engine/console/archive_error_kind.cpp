#include "core/engine/console/console_run_sink.h"

#include "core/engine/console/output_phrases.h"

namespace bc::console {

namespace {

constexpr QLatin1StringView kDataErrorPrefix("ERROR: data error in ");

} // namespace

ArchiveError archiveErrorKind(const QString &line)
{
    const QString text = line.trimmed();
    // Entry names in these lines are escaped by the archiver, so nothing after the
    // prefix can start a second phrase; the archive's own path may, hence the last one.
    const QString corrupt = QString::fromUtf16(kNotArchive) + QLatin1Char(' ');
    const qsizetype at = text.lastIndexOf(corrupt, -1, Qt::CaseInsensitive);
    if (at > 0 && text.startsWith(QLatin1String("ERROR: "), Qt::CaseInsensitive)) {
        const QStringView reason = QStringView(text).mid(at + corrupt.size());
        return reason.compare(QLatin1String("archive signature not found"), Qt::CaseInsensitive) ==
                       0
                   ? ArchiveError::NotArchive
                   : ArchiveError::Damaged;
    }
    if (text.startsWith(kDataErrorPrefix, Qt::CaseInsensitive))
        return ArchiveError::Damaged;
    // The reason alone, as the archiver's ZIP route once wrote it.
    if (text.compare(QLatin1String("ERROR: archive signature not found"), Qt::CaseInsensitive) == 0)
        return ArchiveError::NotArchive;
    return ArchiveError::Other;
}

QString damagedEntryOf(const QString &line)
{
    const QString text = line.trimmed();
    if (!text.startsWith(kDataErrorPrefix, Qt::CaseInsensitive))
        return {};
    return text.mid(kDataErrorPrefix.size());
}

} // namespace bc::console
