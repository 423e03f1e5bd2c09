// The detector on real names: each name of names.tsv stored in the pages its language
// is written in, detected alone (the hardest case: a zip of one file), in threes, and
// all together, for users of several languages. Prints the table; asserts a floor.

#include "core/charset/code_pages.h"
#include "core/charset/detector.h"
#include "core/charset/name_decoding.h"

#include <QFile>
#include <QMap>
#include <QStringEncoder>
#include <QTest>
#include <algorithm>

using namespace bc::charset;

namespace {

struct Sample
{
    QString language;
    QString name;
};

const QMap<QString, QList<int>> &pagesOf()
{
    static const QMap<QString, QList<int>> pages = {
        {"ru", {866, 1251}}, {"de", {437}}, {"ja", {932}}, {"zh", {936}}};
    return pages;
}

struct User
{
    const char *label;
    QList<int> preferred;
};

const QList<User> &users()
{
    static const QList<User> list = {{"no preference", {}},
                                     {"Russian user", preferredCodePages({"ru"})},
                                     {"German user", preferredCodePages({"de"})},
                                     {"Japanese user", preferredCodePages({"ja"})}};
    return list;
}

} // namespace

class TestDetectorAccuracy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile file(qEnvironmentVariable("BC_CHARSET_NAMES"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QStringList parts = QString::fromUtf8(line).split('\t');
            QCOMPARE(parts.size(), 2);
            QVERIFY2(pagesOf().contains(parts[0]), qPrintable(parts[0]));
            // Plain ASCII names are the same in every page: nothing to detect.
            if (std::any_of(parts[1].begin(), parts[1].end(),
                            [](QChar c) { return c.unicode() > 0x7F; }))
                m_samples.append({parts[0], parts[1]});
        }
        for (const QString &language : pagesOf().keys()) {
            int count = 0;
            for (const Sample &s : std::as_const(m_samples))
                count += s.language == language;
            QVERIFY2(count >= 50, qPrintable(language));
        }
    }

    // A name counts as right when it decodes to what was written: CP850 read as CP437
    // gives the same German text, and that is what the user sees.
    void accuracy()
    {
        QString table = QStringLiteral("\nDetector accuracy (names decoded right / names)\n");
        table += QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg("page", -6)
                     .arg("user", -16)
                     .arg("one name", 14)
                     .arg("three names", 14)
                     .arg("all at once", 12);
        for (auto it = pagesOf().begin(); it != pagesOf().end(); ++it) {
            QList<Sample> samples;
            for (const Sample &s : std::as_const(m_samples)) {
                if (s.language == it.key())
                    samples.append(s);
            }
            for (const int page : it.value()) {
                QStringEncoder encoder(codePageByNumber(page)->icuName);
                QList<QByteArray> raw;
                for (const Sample &s : samples) {
                    raw.append(encoder.encode(s.name));
                    QVERIFY(!encoder.hasError());
                }
                for (const User &user : users()) {
                    const auto right = [&](qsizetype from, qsizetype count) {
                        const QList<QByteArray> group = raw.mid(from, count);
                        const int found = detectCodePage(group, user.preferred).codePage;
                        int ok = 0;
                        for (qsizetype i = 0; i < group.size(); ++i)
                            ok += decodeName(group[i], found) == samples[from + i].name;
                        return ok;
                    };
                    int single = 0;
                    int triple = 0;
                    for (qsizetype i = 0; i < raw.size(); ++i)
                        single += right(i, 1);
                    for (qsizetype i = 0; i < raw.size(); i += 3)
                        triple += right(i, 3);
                    const int all = right(0, raw.size());
                    const int n = int(raw.size());
                    table += QStringLiteral("CP%1 %2 %3 %4 %5\n")
                                 .arg(page, -4)
                                 .arg(QLatin1String(user.label), -16)
                                 .arg(QStringLiteral("%1/%2 %3%")
                                          .arg(single)
                                          .arg(n)
                                          .arg(100 * single / n, 3),
                                      14)
                                 .arg(QStringLiteral("%1/%2 %3%")
                                          .arg(triple)
                                          .arg(n)
                                          .arg(100 * triple / n, 3),
                                      14)
                                 .arg(QStringLiteral("%1/%2").arg(all).arg(n), 12);
                    // The floor: a wrong page garbles the whole archive, so one name
                    // alone must mostly come out right, and a whole list always.
                    QVERIFY2(single * 100 >= n * 85,
                             qPrintable(QStringLiteral("CP%1, %2").arg(page).arg(user.label)));
                    QCOMPARE(all, n);
                }
            }
        }
        qInfo().noquote() << table;
    }

private:
    QList<Sample> m_samples;
};

QTEST_GUILESS_MAIN(TestDetectorAccuracy)
#include "test_detector_accuracy.moc"
