/*
 * Tests the .reg text format in both directions. parseRegFile turns bytes into a RegHive of
 * RegKeyData entries under a given root name, and formatRegFile writes a hive back out.
 * checkExport holds the expectations shared by the UTF-8 and UTF-16 reading tests. The writing
 * tests check their output by parsing it again.
 */
#include "core/platform/reg_file_format.h"

#include <QStringEncoder>
#include <QTest>

using namespace bc::platform;
using namespace bc::platform::detail;

namespace {

// The root name passed to both parse and format. Section headers are this name, a backslash, then
// the key path.
const QString kUser = QStringLiteral("HKEY_CURRENT_USER");

// A file as regedit exports it: CRLF, hex values wrapped over several lines.
const char kRegeditExport[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; exported by hand\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brindlecap]\r\n"
    "\"Language\"=dword:00000002\r\n"
    "\"SkinName\"=\"Do not use styles\"\r\n"
    "@=\"default\"\r\n"
    "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,62,00,69,00,6e,00,00,\\\r\n"
    "  00\r\n"
    "\"Quoted\"=\"say \\\"hi\\\" in C:\\\\Temp\\\\\"\r\n"
    "\"Loose\"=\"C:\\Temp\"\r\n"
    "\"Little\"=hex(4):2a,00,00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Gone]\r\n"
    "\"x\"=\"y\"\r\n"
    "\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brindlecap]\r\n"
    "\"SkinName\"=-\r\n";

} // namespace

class TestRegFileFormat : public QObject
{
    Q_OBJECT

private:
    // Key lookup ignores case but keeps the stored spelling. A later section with "=-" deletes
    // SkinName, and the same key listed twice is merged. "@" is the default value, reached with an
    // empty name. The hex(2) value continues over a backslash line break and becomes an
    // ExpandString. Escaped quotes and backslashes are unescaped, but a lone backslash before
    // another character is kept. The hex(4) bytes read as the DWORD 42. A "[-...]" section removes
    // a key filled earlier. Software exists at the top level only as a parent.
    static void checkExport(const std::optional<RegHive> &hive)
    {
        QVERIFY(hive);
        const RegKeyData *key = hive->key(QStringLiteral("software\\brindlecap"));
        QVERIFY(key);
        QCOMPARE(key->path, QStringLiteral("Software\\Brindlecap"));
        QCOMPARE(*key->findValue(QStringLiteral("Language")), (RegValue{RegType::DWord, {}, 2}));
        QVERIFY(!key->findValue(QStringLiteral("SkinName")));
        QCOMPARE(key->findValue(QString())->text, QStringLiteral("default"));
        QCOMPARE(*key->findValue(QStringLiteral("Path")),
                 (RegValue{RegType::ExpandString, QStringLiteral("%HOME%\\bin"), 0}));
        QCOMPARE(key->findValue(QStringLiteral("Quoted"))->text,
                 QStringLiteral("say \"hi\" in C:\\Temp\\"));
        QCOMPARE(key->findValue(QStringLiteral("Loose"))->text, QStringLiteral("C:\\Temp"));
        QCOMPARE(key->findValue(QStringLiteral("Little"))->dword, 42u);
        QVERIFY(!hive->keyExists(QStringLiteral("Software\\Gone")));
        QCOMPARE(hive->subKeyNames(QString()), QStringList({QStringLiteral("Software")}));
    }

private slots:
    void readsRegeditExports() { checkExport(parseRegFile(QByteArray(kRegeditExport), kUser)); }

    // The same export, converted to UTF-16LE and prefixed with a byte-order mark, must give the
    // same hive. So the encoding has to be told from the leading bytes.
    void readsUtf16Exports()
    {
        auto toUtf16 = QStringEncoder(QStringEncoder::Utf16LE);
        const QByteArray bytes =
            "\xff\xfe" + QByteArray(toUtf16(QString::fromUtf8(kRegeditExport)));
        checkExport(parseRegFile(bytes, kUser));
    }

    void emptyFileIsAnEmptyHive()
    {
        // Empty input is not an error: it gives a hive with no keys at all.
        const auto hive = parseRegFile(QByteArray(), kUser);
        QVERIFY(hive);
        QVERIFY(hive->subKeyNames(QString()).isEmpty());
    }

    // Output uses LF line endings and opens with the header and a blank line. Every ancestor key
    // gets its own section, such as [...\Software], even though only Software\Brindlecap was
    // created. A DWORD is written as eight lowercase hex digits, so 42 becomes 0000002a. Quotes
    // and backslashes are escaped, the default value is written as "@", and an ExpandString
    // becomes hex(2) bytes. Values follow the order the test set them, not sorted by name.
    void writesTheExportFormat()
    {
        RegHive hive;
        RegKeyData &key = hive.ensureKey(QStringLiteral("Software\\Brindlecap"));
        key.setValue(QStringLiteral("Language"), {RegType::DWord, {}, 42});
        key.setValue(QString(), {RegType::String, QStringLiteral("a\"b\\c"), 0});
        key.setValue(QStringLiteral("P"), {RegType::ExpandString, QStringLiteral("%A%"), 0});
        const QByteArray text = formatRegFile(hive, kUser);
        QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\n\n"));
        QVERIFY(text.contains("\n[HKEY_CURRENT_USER\\Software]\n"));
        QVERIFY(text.contains("\n[HKEY_CURRENT_USER\\Software\\Brindlecap]\n"
                              "\"Language\"=dword:0000002a\n"
                              "@=\"a\\\"b\\\\c\"\n"
                              "\"P\"=hex(2):25,00,41,00,25,00,00,00\n"));
        // The text reads back to the same hive.
        const auto again = parseRegFile(text, kUser);
        QVERIFY(again);
        // Formatting the parsed text again must reproduce the same bytes, so a hive written and
        // read back stays stable.
        QCOMPARE(formatRegFile(*again, kUser), text);
    }

    // A 200-character string spelled out as hex bytes is far wider than 80 columns. The writer
    // must break it with backslash continuations of the kind the reader accepted in
    // kRegeditExport, and the wrapped value must still read back whole.
    void longHexValuesWrapLikeRegedit()
    {
        RegHive hive;
        hive.ensureKey(QStringLiteral("K"))
            .setValue(QStringLiteral("Long"), {RegType::ExpandString, QString(200, u'z'), 0});
        const QByteArray text = formatRegFile(hive, kUser);
        for (const QByteArray &line : text.split('\n'))
            QVERIFY2(line.size() <= 80, line.constData());
        QCOMPARE(parseRegFile(text, kUser)
                     ->key(QStringLiteral("K"))
                     ->findValue(QStringLiteral("Long"))
                     ->text,
                 QString(200, u'z'));
    }
};

QTEST_GUILESS_MAIN(TestRegFileFormat)
#include "test_reg_file_format.moc"
