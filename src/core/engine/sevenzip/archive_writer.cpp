/*
 * Writes a new archive or rewrites an existing one through the codec library's update interface.
 * writeArchive first opens any existing file to list its items, then builds the output list from
 * the plan and gets an IOutArchive, either from the open handler or newly created. applyOptions
 * checks the requested options and applies them before any file is opened. Output streams into a
 * QSaveFile, which is committed only on success and only after the source archive is closed. Every
 * failure cancels the write and is turned into a Status from the HRESULT and the callback's
 * recorded state.
 */
#include "core/engine/sevenzip/archive_writer.h"

#include "core/engine/sevenzip/file_streams.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/prop_variant.h"
#include "core/engine/sevenzip/update_callback.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <string>
#include <vector>

namespace bc::sevenzip {

namespace {

// The helpers here are free functions with no QObject to supply a translation context, so the
// writer's name is fixed as the context.
QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::ArchiveWriter", text);
}

// Returns the exact value strings sent as the "em" property. None gives an empty string, which
// applyOptions never sends, because it turns None into Aes256 before calling this.
QString methodName(EncryptionMethod method)
{
    switch (method) {
    case EncryptionMethod::Aes128:
        return QStringLiteral("AES128");
    case EncryptionMethod::Aes192:
        return QStringLiteral("AES192");
    case EncryptionMethod::Aes256:
        return QStringLiteral("AES256");
    case EncryptionMethod::ZipCrypto:
        return QStringLiteral("ZipCrypto");
    case EncryptionMethod::None:
        break;
    }
    return {};
}

// Checks the options against the format and passes them to the handler.
Status applyOptions(const Library &library, IOutArchive *archive, const FormatInfo &format,
                    const WriteOptions &options)
{
    const WriteCapabilities caps = writeCapabilities(format);
    // An empty password counts as none. For example, password "" with method Aes256 fails the next
    // check with InvalidArgument.
    const bool encrypt = options.password && !options.password->isEmpty();
    if ((options.encryptHeaders || options.method != EncryptionMethod::None) && !encrypt)
        return Status::failure(Error::InvalidArgument, tr("Encryption needs a password."));
    // The list of encryption methods also serves as the format's ability to encrypt: an empty list
    // means the format cannot encrypt at all.
    if (encrypt && caps.encryptionMethods.isEmpty())
        return Status::failure(Error::Unsupported,
                               tr("The %1 format cannot encrypt.").arg(format.name));
    if (options.encryptHeaders && !caps.headerEncryption)
        return Status::failure(Error::Unsupported,
                               tr("The %1 format cannot encrypt file names.").arg(format.name));
    if (options.method != EncryptionMethod::None &&
        !caps.encryptionMethods.contains(options.method))
        return Status::failure(Error::Unsupported,
                               tr("The %1 format does not offer the encryption method %2.")
                                   .arg(format.name, methodName(options.method)));
    // The range is checked even for formats without levels. So a level of 12 fails here although
    // such a format would ignore it.
    if (options.level && (*options.level < 0 || *options.level > 9))
        return Status::failure(Error::InvalidArgument, tr("The level must be 0 to 9."));

    // These two vectors are parallel: names[i] labels values[i]. Each push_back below is paired
    // with an emplace_back, and SetProperties depends on that pairing.
    std::vector<std::wstring> names;
    std::vector<PROPVARIANT> values;
    // A level goes out as "x" only where the format has levels; otherwise it is dropped silently.
    if (options.level && caps.level) {
        names.push_back(L"x");
        values.emplace_back();
        setVariantUInt32(&values.back(), std::uint32_t(*options.level));
    }
    if (options.encryptHeaders) {
        names.push_back(L"he");
        values.emplace_back();
        setVariantBool(&values.back(), true);
    }
    // 7z has one method only; zip is told which one to use, since its own default,
    // ZipCrypto, falls to known-plaintext attacks.
    if (encrypt && caps.encryptionMethods.size() > 1) {
        // Example: zip with a password and method None sends em=AES256. 7z lists a single method,
        // so it never gets "em".
        const EncryptionMethod method =
            options.method == EncryptionMethod::None ? EncryptionMethod::Aes256 : options.method;
        names.push_back(L"em");
        values.emplace_back();
        if (!setVariantString(library, &values.back(), methodName(method)))
            return Status::failure(Error::Io, tr("Out of memory."));
    }
    // Zip names in UTF-8 with the flag set: any reader shows them right, whatever its
    // code page. The other formats store Unicode names anyway.
    if (format.name.compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) {
        names.push_back(L"cu");
        values.emplace_back();
        setVariantBool(&values.back(), true);
    }
    // When there is nothing to set, the handler is never asked for ISetProperties, so a format
    // without that interface can still write.
    if (names.empty())
        return Status::success();
    Status status;
    ComPtr<ISetProperties> setter;
    if (archive->QueryInterface(ISetProperties::iid, setter.putVoid()) != S_OK || !setter) {
        status = Status::failure(Error::Unsupported,
                                 tr("The %1 format takes no write options.").arg(format.name));
    } else {
        std::vector<const wchar_t *> namePtrs;
        for (const std::wstring &n : names)
            namePtrs.push_back(n.c_str());
        if (setter->SetProperties(namePtrs.data(), values.data(), std::uint32_t(values.size())) !=
            S_OK)
            status =
                Status::failure(Error::Unsupported,
                                tr("The %1 format refused the write options.").arg(format.name));
    }
    // Every variant is cleared whether the setter worked or not. This frees the string held by the
    // "em" entry.
    for (PROPVARIANT &v : values)
        library.clearVariant(&v);
    return status;
}

} // namespace

Status writeArchive(const Library &library, const QString &archivePath, const FormatInfo &format,
                    const UpdatePlan &plan, const WriteOptions &options, const Callbacks &callbacks,
                    std::optional<QString> openPassword)
{
    if (!library.isLoaded())
        return Status::failure(Error::LibraryMissing, library.errorMessage());
    if (!format.canUpdate)
        return Status::failure(Error::Unsupported,
                               tr("The %1 format cannot be written.").arg(format.name));

    std::unique_ptr<InArchive> source;
    QList<ItemInfo> existing;
    // Whether the file exists decides between update and create. Opening uses openPassword if
    // given, otherwise options.password.
    if (QFileInfo::exists(archivePath)) {
        Status openStatus;
        source = InArchive::open(library, archivePath, {&format}, callbacks, &openStatus,
                                 openPassword ? openPassword : options.password);
        if (!source)
            return openStatus;
        // The code page is set before items() so that existing names are decoded as the user saw
        // them, which is how buildOutItems matches them against the plan.
        source->setNameCodePage(options.nameCodePage);
        existing = source->items();
    }

    std::vector<OutItem> items;
    // For a new archive, existing is empty, so only the plan's additions are produced.
    Status planned = buildOutItems(existing, plan, &items);
    if (!planned.ok())
        return planned;

    ComPtr<IOutArchive> archive;
    if (source) {
        // For an update, the open handler itself is queried for IOutArchive, so the old data is
        // read through the same object. A handler without it ends in Unsupported below.
        if (source->raw()->QueryInterface(IOutArchive::iid, archive.putVoid()) != S_OK)
            archive.reset();
    } else if (library.createObject(format, archive.put()) != S_OK) {
        archive.reset();
    }
    if (!archive)
        return Status::failure(Error::Unsupported,
                               tr("The %1 format cannot be written.").arg(format.name));
    // Options are applied before the output file is opened, so a refused option leaves the disk
    // untouched.
    Status applied = applyOptions(library, archive.get(), format, options);
    if (!applied.ok())
        return applied;

    // QSaveFile writes to a temporary file and replaces archivePath only at commit().
    QSaveFile out(archivePath);
    if (!out.open(QIODevice::WriteOnly))
        return Status::failure(Error::Io,
                               tr("Cannot write %1: %2").arg(archivePath, out.errorString()));
    auto outStream = makeCom<OutDeviceStream>(&out);
    // A new archive gets an empty state. An update copies the password the source already knows,
    // so old data can be decoded without asking again.
    PasswordState noPassword;
    PasswordState *sourcePassword = &noPassword;
    // The source archive's password decodes old data if the handler must.
    std::unique_ptr<PasswordState> sourceState;
    if (source) {
        sourceState = std::make_unique<PasswordState>(source->password());
        sourcePassword = sourceState.get();
    }
    auto callback = makeCom<UpdateCallback>(library, items, source ? source->raw() : nullptr,
                                            *sourcePassword, options.password, callbacks);
    const HRESULT hr =
        archive->UpdateItems(outStream.get(), std::uint32_t(items.size()), callback.get());
    // The read error is taken before the callback is released, since reset() may destroy the
    // object. Releasing the archive also lets go of the source handler.
    const QString readError = callback->ioError();
    callback.reset();
    archive.reset();

    // Success needs both a clean HRESULT and a stream that accepted every byte.
    if (hr == S_OK && !outStream->failed()) {
        source.reset(); // close the original before it is replaced
        if (!out.commit())
            return Status::failure(Error::Io,
                                   tr("Cannot replace %1: %2").arg(archivePath, out.errorString()));
        return Status::success();
    }
    // Every failure path discards the temporary file, so the original stays as it was.
    out.cancelWriting();
    if (hr == E_ABORT) {
        // A refused password also shows up as E_ABORT, because providePassword returns E_ABORT on
        // refusal; wasRefused tells that case apart from a real cancel.
        if (sourcePassword->wasRefused())
            return Status::failure(Error::NeedPassword, tr("A password is needed."));
        return Status::failure(Error::Cancelled, tr("Cancelled."));
    }
    // The order sets priority. A read error is reported first, then a write failure, then a
    // password that was asked for yet still failed, which is taken as wrong.
    if (!readError.isEmpty())
        return Status::failure(Error::Io, readError);
    if (outStream->failed())
        return Status::failure(Error::Io, tr("Cannot write %1.").arg(archivePath));
    if (sourcePassword->wasAsked())
        return Status::failure(Error::WrongPassword, tr("Wrong password."));
    if (hr == E_NOTIMPL)
        return Status::failure(Error::Unsupported,
                               tr("The %1 format cannot make this change.").arg(format.name));
    if (hr == E_OUTOFMEMORY)
        return Status::failure(Error::Io, tr("Out of memory."));
    // The cast to unsigned keeps the failure code from printing with a minus sign. For example,
    // E_FAIL prints as "error 0x80004005".
    return Status::failure(Error::Damaged,
                           tr("Writing %1 failed (error 0x%2); the original is unchanged.")
                               .arg(archivePath)
                               .arg(std::uint32_t(hr), 8, 16, QLatin1Char('0')));
}

} // namespace bc::sevenzip
