/*
 * Converts a RegHive to and from .reg text. formatRegFile writes the header, then one section per
 * key in keysInOrder order, with each value rendered by formatValue as a dword, a quoted string or
 * a wrapped hex byte list. parseRegFile decodes the bytes and hands the text to Parser. Parser
 * walks the lines with one cursor and requires the header first. Each section line sets the key
 * that the value lines after it fill. Parsing stops at the first bad line, which is reported by
 * its 1-based number.
 */
#include "core/platform/reg_file_format.h"

#include <QStringDecoder>

#include <variant>

namespace bc::platform::detail {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");
constexpr int kHexLineWidth = 76;

// Puts a backslash before each backslash and quote, the only two escapes readQuoted undoes: a"b
// becomes "a\"b".
QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// A string that would break the line structure goes out as hex(1) (REG_SZ as UTF-16LE).
bool fitsInQuotes(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u'\0');
}

// Emits the in-memory bytes of the UTF-16 code units plus two zero bytes as a NUL terminator,
// which parseHex strips on reading; on a little-endian machine "A" gives hex(1):41,00,00,00.
QString hexData(const QString &prefix, int typeCode, const QString &text)
{
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    bytes.append(2, '\0');
    QString out = prefix + QStringLiteral("hex(%1):").arg(typeCode);
    qsizetype lineLength = out.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString byte =
            QStringLiteral("%1").arg(static_cast<unsigned char>(bytes[i]), 2, 16, QChar(u'0'));
        // The last byte gets no comma and no continuation, so a value never ends in a backslash.
        const bool last = i + 1 == bytes.size();
        out += byte;
        lineLength += 2;
        if (last)
            break;
        out += u',';
        ++lineLength;
        // The wrap comes after a comma once a line reaches 76 characters, so wrapped lines end in
        // ",\" and the next starts with the two-space indent counted as its length.
        if (lineLength >= kHexLineWidth) {
            out += QStringLiteral("\\\n  ");
            lineLength = 2;
        }
    }
    return out;
}

// The empty name is the default value, written as @. A DWord is eight lowercase hex digits (255
// gives dword:000000ff), and an ExpandString always goes out as hex(2).
QString formatValue(const QString &name, const RegValue &value)
{
    const QString prefix = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + u'=';
    switch (value.type) {
    case RegType::DWord:
        return prefix + QStringLiteral("dword:%1").arg(value.dword, 8, 16, QChar(u'0'));
    case RegType::ExpandString:
        return hexData(prefix, 2, value.text);
    case RegType::String:
        break;
    }
    // A plain string is quoted unless a line break or NUL would split the line, in which case it
    // goes out as hex(1).
    return fitsInQuotes(value.text) ? prefix + quoted(value.text) : hexData(prefix, 1, value.text);
}

// Trailing carriage returns are cut on construction, so CRLF text parses like LF text. parse moves
// m_hive out, so each Parser serves one parse.
class Parser
{
public:
    Parser(const QString &text, const QString &rootName)
        : m_lines(text.split(u'\n')), m_rootName(rootName)
    {
        for (QString &line : m_lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
    }

    // Blank lines and lines starting with ; are skipped anywhere. The first other line must be one
    // of the two headers. A text with no such line, even an empty one, yields an empty hive.
    std::optional<RegHive> parse(QString *error)
    {
        bool headerSeen = false;
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            const QString line = m_lines[m_index].trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            bool ok = true;
            if (!headerSeen) {
                ok = line == kHeader || line == kOldHeader;
                headerSeen = true;
            } else if (line.startsWith(u'[')) {
                ok = parseSection(line);
            } else {
                ok = parseValue(line);
            }
            if (!ok) {
                // After a hex continuation, m_index + 1 names the last line consumed.
                if (error)
                    *error = QStringLiteral("line %1: %2").arg(m_index + 1).arg(m_reason);
                return std::nullopt;
            }
        }
        return std::move(m_hive);
    }

private:
    bool fail(const QString &reason)
    {
        m_reason = reason;
        return false;
    }

    // The root component must equal rootName ignoring case, and the rest is normalised by
    // splitKeyPath: [HKEY_CURRENT_USER\A\\B\] opens A\B, and [HKEY_CURRENT_USER] opens the root
    // key.
    bool parseSection(const QString &line)
    {
        if (!line.endsWith(u']'))
            return fail(QStringLiteral("unterminated key name"));
        QString inner = line.mid(1, line.size() - 2);
        const bool remove = inner.startsWith(u'-');
        if (remove)
            inner.remove(0, 1);
        const qsizetype cut = inner.indexOf(u'\\');
        const QString root = cut < 0 ? inner : inner.left(cut);
        if (root.compare(m_rootName, Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("key outside %1").arg(m_rootName));
        const auto parts = splitKeyPath(cut < 0 ? QString() : inner.mid(cut + 1));
        if (!parts)
            return fail(QStringLiteral("bad key name"));
        const QString path = parts->join(u'\\');
        // A removal drops the whole subtree, and removing the root or an absent key changes
        // nothing. A null m_current makes the value lines that follow get checked but not stored.
        if (remove) {
            m_hive.removeKey(path, true);
            m_current = nullptr;
        } else {
            m_currentPath = path;
            m_current = &m_hive.ensureKey(path);
        }
        // Set after a removal too, so values under a removed key are no error.
        m_inSection = true;
        return true;
    }

    // Reads a quoted text starting at pos (on the opening quote); pos ends after it.
    std::optional<QString> readQuoted(const QString &line, qsizetype &pos)
    {
        QString text;
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            if (c == u'"') {
                ++pos;
                return text;
            }
            // Only \\ and \" are escapes; any other backslash stands for itself.
            if (c == u'\\' && pos + 1 < line.size() &&
                (line[pos + 1] == u'\\' || line[pos + 1] == u'"'))
                ++pos;
            text += line[pos];
        }
        return std::nullopt;
    }

    bool parseValue(const QString &line)
    {
        if (!m_inSection)
            return fail(QStringLiteral("value outside a key"));
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            const auto quotedName = readQuoted(line, pos);
            if (!quotedName)
                return fail(QStringLiteral("unterminated value name"));
            name = *quotedName;
        } else {
            return fail(QStringLiteral("not a value"));
        }
        QString data = line.mid(pos).trimmed();
        if (!data.startsWith(u'='))
            return fail(QStringLiteral("missing ="));
        data = data.mid(1).trimmed();
        // Only hex data continues over lines. Each trailing backslash pulls in the next trimmed
        // line and advances m_index so parse skips it. A backslash left at the end of the file
        // then fails as a bad hex byte.
        if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            while (data.endsWith(u'\\') && m_index + 1 < m_lines.size()) {
                data.chop(1);
                data += m_lines[++m_index].trimmed();
            }
        }
        const auto value = parseData(data);
        if (!value)
            return false;
        if (!m_current)
            return true; // inside a removed key
        // The bool alternative is the - marker; it removes the value, and an absent value is no
        // error.
        if (value->index() == 0)
            m_current->setValue(name, std::get<0>(*value));
        else
            m_current->removeValue(name);
        return true;
    }

    // A value, or the deletion marker "-".
    std::optional<std::variant<RegValue, bool>> parseData(const QString &data)
    {
        if (data == u"-")
            return std::variant<RegValue, bool>(true);
        if (data.startsWith(u'"')) {
            qsizetype pos = 0;
            const auto text = readQuoted(data, pos);
            // The closing quote must end the data, so "a" x fails.
            if (!text || pos != data.size()) {
                fail(QStringLiteral("bad string"));
                return std::nullopt;
            }
            return RegValue{RegType::String, *text, 0};
        }
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6);
            bool ok = false;
            const quint32 number = digits.toUInt(&ok, 16);
            // One to eight hex digits. A sign is refused separately because toUInt accepts it.
            // dword:ff gives 255.
            if (!ok || digits.isEmpty() || digits.size() > 8 || digits.contains(u'+')) {
                fail(QStringLiteral("bad dword"));
                return std::nullopt;
            }
            return RegValue{RegType::DWord, {}, number};
        }
        return parseHex(data);
    }

    // Only hex(1), hex(2) and hex(4) are accepted, in any case; plain hex: fails. Each item must
    // be one or two hex digits, so an empty item or 100 fails.
    std::optional<std::variant<RegValue, bool>> parseHex(const QString &data)
    {
        const qsizetype colon = data.indexOf(u':');
        const QString kind = data.left(colon).toLower();
        int typeCode = 0;
        if (kind == u"hex(1)")
            typeCode = 1;
        else if (kind == u"hex(2)")
            typeCode = 2;
        else if (kind == u"hex(4)")
            typeCode = 4;
        else {
            fail(QStringLiteral("unsupported value type"));
            return std::nullopt;
        }
        QByteArray bytes;
        const QString list = data.mid(colon + 1).trimmed();
        if (!list.isEmpty()) {
            for (const QString &item : list.split(u',')) {
                bool ok = false;
                const uint byte = item.trimmed().toUInt(&ok, 16);
                if (!ok || byte > 0xff || item.trimmed().size() > 2) {
                    fail(QStringLiteral("bad hex byte"));
                    return std::nullopt;
                }
                bytes.append(static_cast<char>(byte));
            }
        }
        // hex(4) is a little-endian DWord of exactly four bytes: 01,01,00,00 gives 257.
        if (typeCode == 4) {
            if (bytes.size() != 4) {
                fail(QStringLiteral("bad dword"));
                return std::nullopt;
            }
            const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
            return RegValue{RegType::DWord,
                            {},
                            quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 |
                                quint32(b[3]) << 24};
        }
        // Bytes pair into little-endian UTF-16 units and one trailing NUL is dropped: 41,00,00,00
        // gives "A", and no bytes give "".
        if (bytes.size() % 2 != 0) {
            fail(QStringLiteral("odd UTF-16 byte count"));
            return std::nullopt;
        }
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            text[i] =
                QChar(static_cast<char16_t>(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
        }
        if (text.endsWith(QChar(u'\0')))
            text.chop(1);
        return RegValue{typeCode == 2 ? RegType::ExpandString : RegType::String, text, 0};
    }

    QStringList m_lines;
    QString m_rootName;
    qsizetype m_index = 0;
    RegHive m_hive;
    // Null before any section and inside a removed key.
    RegKeyData *m_current = nullptr;
    QString m_currentPath;
    bool m_inSection = false;
    QString m_reason;
};

} // namespace

// The root key gets a section only when it has values. Every other key gets one even when empty,
// so empty keys survive a round trip. The output carries no byte-order mark.
QByteArray formatRegFile(const RegHive &hive, const QString &rootName)
{
    QString out = kHeader + QStringLiteral("\n\n");
    for (const RegKeyData *key : hive.keysInOrder()) {
        if (key->path.isEmpty() && key->values.isEmpty())
            continue;
        out += u'[' + rootName + (key->path.isEmpty() ? QString() : u'\\' + key->path) +
               QStringLiteral("]\n");
        for (const auto &[name, value] : key->values)
            out += formatValue(name, value) + u'\n';
        out += u'\n';
    }
    return out.toUtf8();
}

// Bytes starting FF FE are UTF-16LE after those two; anything else is UTF-8 with a leading U+FEFF
// dropped. Bad encoding fails before parsing, with no line number.
std::optional<RegHive> parseRegFile(const QByteArray &bytes, const QString &rootName,
                                    QString *error)
{
    QString text;
    if (bytes.startsWith("\xff\xfe")) {
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        text = decode(bytes.mid(2));
        if (decode.hasError()) {
            if (error)
                *error = QStringLiteral("invalid UTF-16");
            return std::nullopt;
        }
    } else {
        auto decode = QStringDecoder(QStringDecoder::Utf8);
        text = decode(bytes);
        if (decode.hasError()) {
            if (error)
                *error = QStringLiteral("invalid UTF-8");
            return std::nullopt;
        }
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
    }
    return Parser(text, rootName).parse(error);
}

} // namespace bc::platform::detail
