// What finding and decoding legacy names costs when a zip is opened.
//   bench_name_detection [names.tsv] [name counts...]    (defaults: the test table, 100 4096)
// The table's names, stored in each page and repeated up to the count, are detected as one
// archive's names (the detector reads at most 1024) and then all decoded. Prints one row per
// page and count: milliseconds to detect, microseconds per decoded name, the page found.
#include "core/charset/code_pages.h"
#include "core/charset/detector.h"
#include "core/charset/name_decoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringEncoder>
#include <QTextStream>

int main(int argc, char **argv)
{
    using namespace bc::charset;
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString table = QStringLiteral(BC_CHARSET_NAMES);
    if (!args.isEmpty() && !args.front().at(0).isDigit())
        table = args.takeFirst();
    QList<int> counts;
    for (const QString &a : std::as_const(args))
        counts.append(a.toInt());
    if (counts.isEmpty())
        counts = {100, 4096};

    QFile file(table);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "Cannot read " << table << "\n";
        return 1;
    }
    const QMap<QString, QList<int>> pagesOf = {
        {"ru", {866, 1251}}, {"de", {437}}, {"ja", {932}}, {"zh", {936}}};
    QMap<int, QStringList> namesOf;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split('\t');
        if (line.startsWith('#') || parts.size() != 2)
            continue;
        for (int page : pagesOf.value(parts[0]))
            namesOf[page].append(parts[1]);
    }

    QTextStream out(stdout);
    out << "| page | names | detect (ms) | decode (us per name) | found |\n"
        << "|---|---|---|---|---|\n";
    for (auto it = namesOf.begin(); it != namesOf.end(); ++it) {
        QStringEncoder encoder(codePageByNumber(it.key())->icuName);
        for (int count : std::as_const(counts)) {
            QList<QByteArray> raw;
            for (int i = 0; i < count; ++i)
                raw.append(encoder.encode(it.value().at(i % it.value().size())));
            QElapsedTimer timer;
            timer.start();
            const Detection found = detectCodePage(raw, {866, 1251});
            const double detectMs = double(timer.nsecsElapsed()) / 1e6;
            timer.restart();
            qsizetype total = 0;
            for (const QByteArray &name : std::as_const(raw))
                total += decodeName(name, found.codePage).size();
            const double decodeUs = double(timer.nsecsElapsed()) / 1e3 / double(count);
            out << "| CP" << it.key() << " | " << count << " | "
                << QString::number(detectMs, 'f', 1) << " | " << QString::number(decodeUs, 'f', 2)
                << " | CP" << found.codePage << (total > 0 ? "" : " (empty)") << " |\n";
        }
    }
    return 0;
}
