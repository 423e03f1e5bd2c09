/*
 * Tallies the result the library reports for each item of an extraction or test and turns the
 * tally into one Status. Each time an item finishes, note records it: it counts the failure by
 * kind, keeps the first failing code, and adds a described entry to a list that names only the
 * first few. After IInArchive::Extract returns, outcome ranks the HRESULT ahead of the per-item
 * counts, so cancelling, running out of memory or a library error each win over item failures.
 */
#include "core/engine/sevenzip/item_failures.h"

#include "core/engine/sevenzip/callbacks.h"

#include <QCoreApplication>

namespace bc::sevenzip {

namespace {

// The context string matches the one in every QT_TRANSLATE_NOOP of this file, so the translation
// lookup finds the marked texts.
QString translated(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::ItemFailures", text);
}

} // namespace

QString operationResultText(std::int32_t opRes)
{
    switch (opRes) {
    case kOpOk:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "no error"));
    case kOpUnsupportedMethod:
        return translated(
            QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "unsupported compression method"));
    case kOpDataError:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "data error"));
    case kOpCrcError:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "CRC error"));
    case kOpUnavailable:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "data not available"));
    case kOpUnexpectedEnd:
        return translated(
            QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "unexpected end of data"));
    case kOpDataAfterEnd:
        return translated(
            QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "data after the end of the payload"));
    case kOpIsNotArc:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "not an archive"));
    case kOpHeadersError:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "headers error"));
    case kOpWrongPassword:
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "wrong password"));
    default:
        // Any code not named above gets its number, so a result of 42 reads "error 42".
        return translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "error %1")).arg(opRes);
    }
}

void ItemFailures::note(std::int32_t opRes, const ItemInfo &item)
{
    // Successful items leave every counter and m_firstResult untouched, which keeps any() false
    // when nothing failed.
    if (opRes == kOpOk)
        return;
    switch (opRes) {
    case kOpWrongPassword:
        ++m_wrongPassword;
        break;
    case kOpUnsupportedMethod:
        ++m_unsupported;
        break;
    default:
        // Undecodable data in an encrypted item is what a wrong password looks like.
        if (item.encrypted && (opRes == kOpDataError || opRes == kOpCrcError))
            ++m_dataErrorEncrypted;
        else
            ++m_dataError;
        break;
    }
    // Only the first failure is kept; any() tests this field, not the counters.
    if (m_firstResult == kOpOk)
        m_firstResult = opRes;
    QString described;
    // The reason text is built only while the list still names items. Past that point add gets an
    // empty string, so later items are counted but not described.
    if (m_failed.namesMore()) {
        const QString reason = operationResultText(opRes);
        described = item.path.isEmpty() ? reason : item.path + QStringLiteral(": ") + reason;
    }
    m_failed.add(described);
}

QString ItemFailures::failedItemsText() const
{
    return m_failed.text();
}

// Checks run in a fixed order: abort, out of memory, any other failing HRESULT, wrong password,
// unsupported method, then damage. The first that applies decides the outcome.
Status ItemFailures::outcome(HRESULT hr, const PasswordState &password) const
{
    const QString first = failedItemsText();
    if (hr == E_ABORT) {
        // An abort that follows a refused password prompt means a password is needed, not that the
        // user cancelled.
        if (password.wasRefused())
            return Status::failure(Error::NeedPassword,
                                   translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures",
                                                                "A password is needed.")));
        return Status::failure(Error::Cancelled, translated(QT_TRANSLATE_NOOP(
                                                     "bc::sevenzip::ItemFailures", "Cancelled.")));
    }
    if (hr == E_OUTOFMEMORY)
        return Status::failure(Error::Io, translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures",
                                                                       "Out of memory.")));
    if (hr != S_OK) {
        // The HRESULT is printed as eight zero-padded hex digits of its unsigned value, so 1
        // becomes "0x00000001".
        const QString code = QStringLiteral("0x%1").arg(std::uint32_t(hr), 8, 16, QLatin1Char('0'));
        return Status::failure(
            Error::Damaged,
            any() ? translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "%1 (error %2)"))
                        .arg(first, code)
                  : translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures",
                                                 "The archive is damaged (error %1)."))
                        .arg(code));
    }
    // Data or CRC errors in encrypted items count as a wrong password only when a password was
    // defined and no unencrypted item failed. For example, two encrypted CRC errors with a
    // password set give WrongPassword, but add one plain data error and the result is Damaged.
    if (m_wrongPassword || (m_dataErrorEncrypted && password.isDefined() && !m_dataError))
        return Status::failure(
            Error::WrongPassword,
            translated(QT_TRANSLATE_NOOP("bc::sevenzip::ItemFailures", "Wrong password.")));
    if (m_unsupported)
        return Status::failure(Error::Unsupported, first);
    if (m_dataError || m_dataErrorEncrypted)
        return Status::failure(Error::Damaged, first);
    return Status::success();
}

} // namespace bc::sevenzip
