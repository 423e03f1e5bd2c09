/*
 * Checks the shared 7z module loader and the glue around it. Library must load once, name the
 * package when the module is missing or broken, and compile interface ids that match the module's
 * exported IID_ symbols byte for byte. Further tests query the format list, pick formats by file
 * name for reading, writing and updating, and derive write options per format. Others round-trip
 * strings and file times through PropVariant and the conversion helpers. initTestCase reopens the
 * loaded module only to get the handle that the id test passes to dlsym.
 */
#include "core/engine/sevenzip/formats.h"
#include "core/engine/sevenzip/interfaces.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/prop_variant.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <dlfcn.h>

using namespace bc::sevenzip;

class TestSevenZipLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsAndReportsModule();
    void missingLibraryNamesThePackage();
    void interfaceIdsMatchTheLibrary_data();
    void interfaceIdsMatchTheLibrary();
    void formatsAreListed();
    void findsFormatsByName_data();
    void findsFormatsByName();
    void writeCapabilitiesPerFormat();
    void stringsRoundTripThroughTheLibraryAllocator();
    void fileTimesConvert();

private:
    // Handle to the already loaded module, used only for dlsym lookups of the exported interface
    // ids.
    void *m_handle = nullptr;
};

void TestSevenZipLibrary::initTestCase()
{
    const Library &lib = Library::instance();
    QVERIFY2(lib.isLoaded(), qPrintable(lib.errorMessage()));
    // RTLD_NOLOAD returns null unless the file is already loaded, so this also checks that
    // lib.path() names the module actually in use.
    m_handle = dlopen(QFile::encodeName(lib.path()).constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(m_handle);
}

void TestSevenZipLibrary::loadsAndReportsModule()
{
    const Library &lib = Library::instance();
    QVERIFY(lib.errorMessage().isEmpty());
    QVERIFY(lib.path().endsWith("/7z.so"));
    QCOMPARE(lib.interfaceType(), kInterfaceTypeNoVirtualDestructor);
    // The upper 16 bits of version() are compared against 23, and the failure message prints the
    // whole value in hex.
    QVERIFY2((lib.version() >> 16) >= 23, qPrintable(QString::number(lib.version(), 16)));
    // Loaded once: the same object every time.
    QCOMPARE(&Library::instance(), &lib);
}

void TestSevenZipLibrary::missingLibraryNamesThePackage()
{
    QTemporaryDir empty;
    // A Library given a search list of only an empty folder finds nothing, yet must still answer
    // queries with empty results.
    const Library lib(QStringList{empty.path()});
    QVERIFY(!lib.isLoaded());
    QVERIFY(lib.formats().empty());
    QVERIFY(lib.findDecompressFormats("a.7z").empty());
    // The message names the package in quotes and lists the folder that was searched.
    QVERIFY(lib.errorMessage().contains("\"p7zip-full\""));
    QVERIFY(lib.errorMessage().contains(empty.path()));

    // A file that is not a library at all gives a message too, no crash.
    QFile bogus(empty.filePath("7z.so"));
    QVERIFY(bogus.open(QIODevice::WriteOnly));
    bogus.write("not an ELF file");
    bogus.close();
    // A file with the module's name that cannot be loaded must also fail with the package hint.
    const Library broken(QStringList{empty.path()});
    QVERIFY(!broken.isLoaded());
    QVERIFY(broken.errorMessage().contains("p7zip-full"));
}

void TestSevenZipLibrary::interfaceIdsMatchTheLibrary_data()
{
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<QByteArray>("ours");
    // Each row pairs the symbol name IID_<name> with the raw bytes of the GUID compiled into this
    // code.
    auto row = [](const char *name, const GUID &iid) {
        QTest::newRow(name) << QByteArray("IID_") + name
                            << QByteArray(reinterpret_cast<const char *>(&iid), sizeof(GUID));
    };
    row("IUnknown", IUnknown::iid);
    row("ISequentialInStream", ISequentialInStream::iid);
    row("ISequentialOutStream", ISequentialOutStream::iid);
    row("IInStream", IInStream::iid);
    row("IOutStream", IOutStream::iid);
    row("IStreamGetSize", IStreamGetSize::iid);
    row("IProgress", IProgress::iid);
    row("ICryptoGetTextPassword", ICryptoGetTextPassword::iid);
    row("ICryptoGetTextPassword2", ICryptoGetTextPassword2::iid);
    row("IArchiveOpenCallback", IArchiveOpenCallback::iid);
    row("IArchiveExtractCallback", IArchiveExtractCallback::iid);
    row("IInArchive", IInArchive::iid);
    row("IArchiveUpdateCallback", IArchiveUpdateCallback::iid);
    row("IArchiveUpdateCallback2", IArchiveUpdateCallback2::iid);
    row("IOutArchive", IOutArchive::iid);
    row("ISetProperties", ISetProperties::iid);
}

void TestSevenZipLibrary::interfaceIdsMatchTheLibrary()
{
    QFETCH(QByteArray, symbol);
    QFETCH(QByteArray, ours);
    const void *theirs = dlsym(m_handle, symbol.constData());
    QVERIFY2(theirs, symbol.constData());
    // sizeof(GUID) bytes are read at the symbol's address, and both sides are compared as hex so a
    // mismatch prints readable bytes.
    QCOMPARE(QByteArray(static_cast<const char *>(theirs), sizeof(GUID)).toHex(), ours.toHex());
}

void TestSevenZipLibrary::formatsAreListed()
{
    const Library &lib = Library::instance();
    QVERIFY(lib.formats().size() > 20);
    const FormatInfo *sevenZ = lib.formatByName("7z");
    QVERIFY(sevenZ);
    QVERIFY(sevenZ->canUpdate);
    QVERIFY(sevenZ->extensions.contains("7z"));
    // Signatures are raw byte strings with explicit lengths because they contain bytes outside
    // ASCII.
    QVERIFY(sevenZ->signatures.contains(QByteArray("7z\xBC\xAF\x27\x1C", 6)));
    const FormatInfo *zip = lib.formatByName("zip");
    QVERIFY(zip && zip->canUpdate);
    QVERIFY(zip->signatures.contains(QByteArray("PK\x03\x04", 4)));
    const FormatInfo *iso = lib.formatByName("Iso");
    QVERIFY(iso && !iso->canUpdate);
    // Iso's signature lies past the start of the file, so its offset must be above zero.
    QVERIFY(iso->signatureOffset > 0);
    // Class ids differ per format.
    QVERIFY(!(sevenZ->classId == zip->classId));
}

void TestSevenZipLibrary::findsFormatsByName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("firstDecompress");
    QTest::addColumn<QString>("compress");

    // firstDecompress is the first format findDecompressFormats returns and compress is what
    // findCompressFormat picks, with empty meaning none. tar.gz and tgz give gzip, the outer
    // layer, and iso has no compress format because it cannot be updated.
    QTest::newRow("7z") << "a.7z"
                        << "7z"
                        << "7z";
    QTest::newRow("upper case") << "A.ZIP"
                                << "zip"
                                << "zip";
    QTest::newRow("tar.gz") << "x.tar.gz"
                            << "gzip"
                            << "gzip";
    QTest::newRow("tgz") << "x.tgz"
                         << "gzip"
                         << "gzip";
    QTest::newRow("xz") << "x.xz"
                        << "xz"
                        << "xz";
    QTest::newRow("wim") << "x.wim"
                         << "wim"
                         << "wim";
    QTest::newRow("iso read only") << "x.iso"
                                   << "iso"
                                   << "";
    QTest::newRow("unknown") << "x.nothing"
                             << ""
                             << "";
    QTest::newRow("no extension") << "README"
                                  << ""
                                  << "";
}

void TestSevenZipLibrary::findsFormatsByName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, firstDecompress);
    QFETCH(QString, compress);
    const Library &lib = Library::instance();
    const auto formats = lib.findDecompressFormats(fileName);
    // Names are lowercased first, so a format reported as Iso still matches the row value iso.
    QCOMPARE(formats.empty() ? QString() : formats.front()->name.toLower(), firstDecompress);
    const FormatInfo *c = lib.findCompressFormat(fileName);
    QCOMPARE(c ? c->name.toLower() : QString(), compress);
    // There may be several update formats or none, and each one listed must be updatable.
    for (const FormatInfo *f : lib.findUpdateFormats(fileName))
        QVERIFY(f->canUpdate);
}

void TestSevenZipLibrary::writeCapabilitiesPerFormat()
{
    const Library &lib = Library::instance();
    const auto sevenZ = writeCapabilities(*lib.formatByName("7z"));
    // 7z supports a level and header encryption, and AES-256 is its only encryption method.
    QVERIFY(sevenZ.level && sevenZ.headerEncryption);
    QCOMPARE(sevenZ.encryptionMethods, QList<EncryptionMethod>{EncryptionMethod::Aes256});
    const auto zip = writeCapabilities(*lib.formatByName("zip"));
    QVERIFY(zip.level && !zip.headerEncryption);
    QVERIFY(zip.encryptionMethods.contains(EncryptionMethod::ZipCrypto));
    QVERIFY(zip.encryptionMethods.contains(EncryptionMethod::Aes128));
    const auto tar = writeCapabilities(*lib.formatByName("tar"));
    // Tar offers no level, no header encryption and no encryption method at all.
    QVERIFY(!tar.level && !tar.headerEncryption && tar.encryptionMethods.isEmpty());
}

void TestSevenZipLibrary::stringsRoundTripThroughTheLibraryAllocator()
{
    const Library &lib = Library::instance();
    // The explicit byte length keeps the embedded NUL, which must survive the round trip instead
    // of ending the string.
    const QString text = QString::fromUtf8("пароль 🔑 with\0nul", 24);
    PropVariant v(lib);
    QVERIFY(setVariantString(lib, v.get(), text));
    // The length prefix counts bytes of 4-byte wchar_t.
    QCOMPARE(lib.stringByteLength(v.value().bstrVal),
             std::uint32_t(text.toStdWString().size() * 4));
    QCOMPARE(v.toString().value_or(QString()), text);
    // Clearing must release the string and leave the variant empty.
    v.clear();
    QVERIFY(v.isEmpty());
}

void TestSevenZipLibrary::fileTimesConvert()
{
    // 1970-01-01 in FILETIME, a time before it, and one with milliseconds.
    const FILETIME epoch{0xD53E8000u, 0x019DB1DEu};
    QCOMPARE(fileTimeToDateTime(epoch).toMSecsSinceEpoch(), 0);
    const QDateTime t = QDateTime::fromString("2024-02-29T13:14:15.678Z", Qt::ISODateWithMs);
    // A value with milliseconds must convert to FILETIME and back exactly.
    QCOMPARE(fileTimeToDateTime(dateTimeToFileTime(t)), t);
    const QDateTime old = QDateTime::fromString("1960-05-01T00:00:00.001Z", Qt::ISODateWithMs);
    // A time before the epoch, where the offset is negative, must round-trip to the millisecond as
    // well.
    QCOMPARE(fileTimeToDateTime(dateTimeToFileTime(old)), old);
}

QTEST_GUILESS_MAIN(TestSevenZipLibrary)
#include "test_sevenzip_library.moc"
