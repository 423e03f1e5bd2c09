// Decoding legacy names: the converters behind each page, the legacy rule, the escaped
// form for what does not decode, and path safety after decoding.

#include "core/charset/code_pages.h"
#include "core/charset/detector.h"
#include "core/charset/name_decoding.h"
#include "core/engine/pathsafety/path_safety.h"

#include <QStringEncoder>
#include <QTest>

using namespace bc::charset;

namespace {

QByteArray encoded(const QString &text, int codePage)
{
    QStringEncoder encoder(codePageByNumber(codePage)->icuName);
    return encoder.encode(text);
}

bool printable(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) ||
            c == QChar::ReplacementCharacter || c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

class TestNameDecoding : public QObject
{
    Q_OBJECT

private slots:
    // Bytes written by hand from the code page charts, so a converter that maps one
    // wrongly (or is missing from this Qt) fails here.
    void decodesKnownBytes_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("866") << 866 << QByteArray("\x8f\xe0\xa8\xa2\xa5\xe2.txt")
                             << QStringLiteral("Привет.txt");
        QTest::newRow("866 yo") << 866 << QByteArray("\x8e\xe2\xe7\xf1\xe2") << "Отчёт";
        QTest::newRow("1251") << 1251 << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
        QTest::newRow("437") << 437
                             << QByteArray("Gr\x94\xe1"
                                           "e \x8e\x99\x9a")
                             << "Größe ÄÖÜ";
        QTest::newRow("850") << 850 << QByteArray("\x82t\x82") << "été";
        QTest::newRow("1252") << 1252 << QByteArray("caf\xe9 \x80") << "café €";
        QTest::newRow("932") << 932 << QByteArray("\x8e\x91\x97\xbf") << "資料";
        // 0x5C is a trail byte here, never a folder separator.
        QTest::newRow("932 trail 5C") << 932 << QByteArray("\x95\x5c.txt") << "表.txt";
        QTest::newRow("936") << 936 << QByteArray("\xce\xc4\xb5\xb5") << "文档";
    }

    void decodesKnownBytes()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        QCOMPARE(decodeName(raw, codePage), expected);
        QCOMPARE(encoded(expected, codePage), raw);
    }

    void legacyRule_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("legacy");
        QTest::newRow("ascii") << QByteArray("report.txt") << false << false;
        QTest::newRow("utf-8 unflagged") << QStringLiteral("Отчёт").toUtf8() << false << false;
        QTest::newRow("utf-8 flagged") << QStringLiteral("Отчёт").toUtf8() << true << false;
        QTest::newRow("cp866") << QByteArray("\x8e\xe2\xe7\xf1\xe2") << false << true;
        QTest::newRow("cp866 flagged") << QByteArray("\x8e\xe2\xe7\xf1\xe2") << true << false;
        QTest::newRow("truncated utf-8") << QByteArray("a\xd0") << false << true;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false << true;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false << true;
    }

    void legacyRule()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, flagged);
        QFETCH(bool, legacy);
        QCOMPARE(isLegacyName(raw, flagged), legacy);
    }

    // What a page cannot decode, or decodes to a control, shows as %XX; everything
    // else stays readable, and the result is always printable Unicode.
    void escapedForm_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1251 hole 0x98") << 1251 << QByteArray("\xcf\x98.txt") << "П%98.txt";
        QTest::newRow("932 lone lead") << 932 << QByteArray("a\x8e") << "a%8E";
        QTest::newRow("932 bad trail") << 932 << QByteArray("\x8e\x7f.txt") << "%8E%7F.txt";
        QTest::newRow("control bytes") << 866 << QByteArray("\x8f\x01\x1b\x7f") << "П%01%1B%7F";
        QTest::newRow("no page: utf-8 kept")
            << kUtf8CodePage << QByteArray("\xd0\x9f\x8f.txt") << "П%8F.txt";
        QTest::newRow("unknown page") << 12345 << QByteArray("a\xe9") << "a%E9";
    }

    void escapedForm()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        const QString name =
            codePage == kUtf8CodePage ? escapedName(raw) : decodeName(raw, codePage);
        QCOMPARE(name, expected);
        QVERIFY(printable(name));
    }

    // Every byte string decodes to printable text under every page, whatever it holds.
    void everyByteStaysPrintable()
    {
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        for (const CodePage &page : knownCodePages()) {
            for (const QByteArray &raw : {all, all.mid(128), all.right(1), all.mid(100, 77)}) {
                const QString name = decodeName(raw, page.number);
                QVERIFY2(printable(name), page.icuName);
            }
        }
        QVERIFY(printable(escapedName(all)));
    }

    // Decoding happens before the path rules, which then judge the text as they judge
    // any name: ".." and empty names are refused, absolute ones made relative.
    void pathSafetyAfterDecoding_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("safe"); // empty: refused
        QTest::newRow("dot dot") << 866 << QByteArray("../\x8f.txt") << QString();
        QTest::newRow("backslash dot dot") << 866 << QByteArray("..\\\x8f") << QString();
        QTest::newRow("932 dot dot after 5C") << 932 << QByteArray("\x95\x5c/../../x") << QString();
        QTest::newRow("absolute") << 1251 << QByteArray("/etc/\xcf") << "etc/П";
        QTest::newRow("only separators") << 866 << QByteArray("//\\") << QString();
        QTest::newRow("932 5C is no separator") << 932 << QByteArray("\x95\x5c..") << "表..";
        QTest::newRow("control") << 866 << QByteArray("\x8f\x0a.txt") << "П%0A.txt";
    }

    void pathSafetyAfterDecoding()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, raw);
        QFETCH(QString, safe);
        const std::optional<QString> result =
            bc::pathsafety::safeRelativePath(decodeName(raw, codePage));
        QCOMPARE(result.value_or(QString()), safe);
    }

    // An unflagged name that is valid UTF-8, in an archive written in a code page: a
    // later tool's UTF-8, or a short name of the page that only looks like UTF-8.
    void utf8OrPage_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("utf-8 russian") << QStringLiteral("Привет.txt").toUtf8() << 866 << true;
        QTest::newRow("utf-8 german") << QStringLiteral("Größe.txt").toUtf8() << 437 << true;
        QTest::newRow("utf-8 japanese") << QStringLiteral("資料.txt").toUtf8() << 932 << true;
        QTest::newRow("utf-8 in 1251 archive")
            << QStringLiteral("Договор.doc").toUtf8() << 1251 << true;
        QTest::newRow("cp866 yolka") << encoded("Ёлка.jpg", 866) << 866 << false;
        QTest::newRow("gbk notice") << encoded("通知.txt", 936) << 936 << false;
        QTest::newRow("gbk picture") << encoded("图片", 936) << 936 << false;
    }

    void utf8OrPage()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, codePage);
        QFETCH(bool, utf8);
        QVERIFY(isValidUtf8(raw));
        QCOMPARE(readsBetterAsUtf8(raw, codePage), utf8);
    }

    void preferredPages_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("russian") << QStringList{"ru_RU.UTF-8"} << QList<int>{866, 1251};
        QTest::newRow("ui first") << QStringList{"ja", "ru-RU"} << QList<int>{932, 866, 1251};
        QTest::newRow("german") << QStringList{"de-DE"} << QList<int>{850, 437, 1252};
        QTest::newRow("none") << QStringList{"C.UTF-8"} << QList<int>{};
    }

    void preferredPages()
    {
        QFETCH(QStringList, languages);
        QFETCH(QList<int>, pages);
        QCOMPARE(preferredCodePages(languages), pages);
    }

    void labels()
    {
        QCOMPARE(codePageLabel(866), QStringLiteral("CP866 (DOS Cyrillic)"));
        QCOMPARE(codePageLabel(kUtf8CodePage), QStringLiteral("UTF-8"));
    }

    // Nothing to decide: no page.
    void emptyInput()
    {
        QCOMPARE(detectCodePage({}, {866}).codePage, 0);
        QCOMPARE(detectCodePage({QByteArray()}, {866}).codePage, 0);
    }
};

QTEST_GUILESS_MAIN(TestNameDecoding)
#include "test_name_decoding.moc"
