/*
 * Converts a RegistryTree to and from a line-based text file. write emits the signature line, a
 * comment block, and then a bracketed section per key with its values beneath it. It escapes key
 * names as %HH and quoted data with backslash escapes, so that any byte survives. parse reads the
 * text line by line with LineReader, tracking the current key for value lines and the keys already
 * named, and it stops at the first faulty line with a reason.
 */
#include "RegistryTextFormat.h"

#include "RegistryCodes.h"

#include <QList>
#include <QSet>

#include <cstdint>
#include <functional>

// write puts this line first, and parse demands it as the first non-blank line.
const char RegistryTextFormat::Signature[] = "Tamaro Registry 1";

namespace {

const char *const fileComment =
    "; Tamaro Header's registry for this user. Keys are [ROOT\\path] sections; each line\n"
    "; below one is a value, \"name\"=type:data (@ is the key's unnamed value). Types: sz,\n"
    "; expand_sz, multi_sz (\"text\", with a NUL implied at its end), dword and dword_be\n"
    "; (hex number), hex and hex(type) (bytes). Escapes: \\\\ \\\" \\0 \\n \\r \\t \\xHH;\n"
    "; %HH in key names. A file that does not read back is left alone and ignored.\n";

const char hexDigits[] = "0123456789abcdef";

// The value 0 to 15 of a hex digit in either case, or -1, which every caller treats as a fault.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence at p (at most n bytes), or 0; its code point in cp.
int utf8Sequence(const unsigned char *p, qsizetype n, char32_t &cp)
{
    const unsigned char b = p[0];
    int length;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data is invalid; this check also keeps the loop within
    // the n bytes.
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, code points past U+10FFFF and surrogates. For example, C0 80 decodes
    // to 0, which is below the two-byte minimum 0x80, so the result is 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Appends bytes, writing each byte that is not printable text through escape().
void appendEscaped(QByteArray &out, const QByteArray &bytes, const std::function<bool(unsigned char)> &plain,
                   const std::function<void(QByteArray &, unsigned char)> &escape)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        // Bytes from 0x80 up never reach plain: a valid character is copied whole, and otherwise
        // only this byte is escaped and the scan resumes at the next one.
        if (p[i] >= 0x80) {
            char32_t cp = 0;
            // For C3 A9 the length is 2 and cp is 0xE9, so both bytes are copied. For C2 85 cp is
            // 0x85, below 0xA0, so C2 is escaped here and 85 on the next turn.
            const int length = utf8Sequence(p + i, n - i, cp);
            // Printable characters of UTF-8 text stay readable; C1 controls and stray bytes do not.
            if (length > 0 && cp >= 0xA0) {
                out.append(reinterpret_cast<const char *>(p + i), length);
                i += length;
                continue;
            }
            escape(out, p[i]);
            ++i;
            continue;
        }
        if (plain(p[i]))
            out.append(static_cast<char>(p[i]));
        else
            escape(out, p[i]);
        ++i;
    }
}

// Quote, backslash and control bytes become escapes that LineReader::quoted turns back into the
// same bytes; for example, a tab is written as \t and byte 0x01 as \x01.
void appendQuoted(QByteArray &out, const QByteArray &bytes)
{
    out.append('"');
    appendEscaped(
        out, bytes, [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; },
        [](QByteArray &o, unsigned char c) {
            switch (c) {
            case '"': o.append("\\\""); break;
            case '\\': o.append("\\\\"); break;
            case '\0': o.append("\\0"); break;
            case '\n': o.append("\\n"); break;
            case '\r': o.append("\\r"); break;
            case '\t': o.append("\\t"); break;
            default:
                o.append("\\x");
                o.append(hexDigits[c >> 4]);
                o.append(hexDigits[c & 0xF]);
            }
        });
    out.append('"');
}

// Writes '%' and unprintable bytes as %HH in lower-case hex, so a%b becomes a%25b; parseKeyLine
// decodes it.
void appendKeyName(QByteArray &out, const QByteArray &name)
{
    appendEscaped(
        out, name, [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '%'; },
        [](QByteArray &o, unsigned char c) {
            o.append('%');
            o.append(hexDigits[c >> 4]);
            o.append(hexDigits[c & 0xF]);
        });
}

// For example, bytes 01 AB are written as 01,ab. Empty data writes nothing, which hexBytes reads
// back as empty.
void appendHexBytes(QByteArray &out, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out.append(',');
        const auto c = static_cast<unsigned char>(bytes[i]);
        out.append(hexDigits[c >> 4]);
        out.append(hexDigits[c & 0xF]);
    }
}

// Folds from the last byte down, so 02 01 00 00 gives 0x00000102.
uint32_t littleEndianDword(const QByteArray &four)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(four[i]);
    return value;
}

// Always writes eight digits, so 0x102 is written as 00000102.
void appendHexNumber(QByteArray &out, uint32_t value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        out.append(hexDigits[(value >> shift) & 0xF]);
}

// The string and dword types use their readable form only when the data fits it exactly. Anything
// else falls through to hex(N) with the type number, so the type and bytes read back unchanged.
void appendValue(QByteArray &out, const RegistryValue &value)
{
    if (value.name.isEmpty())
        out.append('@');
    else
        appendQuoted(out, value.name);
    out.append('=');
    const QByteArray &data = value.data;
    // The readable string form leaves out the final NUL, and parseValueLine appends it again. sz
    // data 61 62, which has no NUL, is written as hex(1):61,62 instead.
    const bool terminated = !data.isEmpty() && data.endsWith('\0');
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
        if (terminated) {
            out.append(value.type == REG_SZ ? "sz:" : value.type == REG_EXPAND_SZ ? "expand_sz:" : "multi_sz:");
            // Only the last NUL is dropped: multi_sz data 61 00 62 00 00 is written as "a\0b\0".
            appendQuoted(out, data.left(data.size() - 1));
            return;
        }
        break;
    case REG_DWORD:
        if (data.size() == 4) {
            out.append("dword:");
            appendHexNumber(out, littleEndianDword(data));
            return;
        }
        break;
    case REG_DWORD_BIG_ENDIAN:
        if (data.size() == 4) {
            out.append("dword_be:");
            // The stored bytes are already most significant first, so 00 00 01 02 is written as
            // 00000102.
            out.append(data.toHex());
            return;
        }
        break;
    case REG_BINARY:
        out.append("hex:");
        appendHexBytes(out, data);
        return;
    default:
        break;
    }
    out.append("hex(");
    out.append(QByteArray::number(value.type));
    out.append("):");
    appendHexBytes(out, data);
}

// Writes the section of key at path: the path in brackets, then the values
// stored with it (values the program fills in itself are never written). A key
// without such values gets a section only when evenWithoutValues is set.
void appendSection(QByteArray &out, const RegistryKeyNode &key, const QByteArray &path, bool evenWithoutValues)
{
    // A key whose values are all synthetic counts as having no values of its own.
    bool ownValues = false;
    for (const RegistryValue &value : key.values())
        ownValues = ownValues || !value.synthetic;
    if (!evenWithoutValues && !ownValues)
        return;
    out.append("\n[");
    out.append(path);
    out.append("]\n");
    for (const RegistryValue &value : key.values()) {
        if (value.synthetic)
            continue;
        appendValue(out, value);
        out.append('\n');
    }
}

// Declared ahead because appendKey and appendSubkeys call each other, one level of the tree at a
// time.
void appendKey(QByteArray &out, const RegistryKeyNode &key, const QByteArray &path);

// Writes the subkeys of key at path, each with its own subkeys.
void appendSubkeys(QByteArray &out, const RegistryKeyNode &key, const QByteArray &path)
{
    for (const auto &subkey : key.subkeys()) {
        // Path P with subkey a%b gives P\a%25b; subkeys are written in the order subkeys() returns
        // them.
        QByteArray subPath = path;
        subPath.append('\\');
        appendKeyName(subPath, subkey->name());
        appendKey(out, *subkey, subPath);
    }
}

void appendKey(QByteArray &out, const RegistryKeyNode &key, const QByteArray &path)
{
    // A key for which hasPersistentContent is false is left out, together with all of its subkeys.
    if (!key.hasPersistentContent())
        return;
    // A non-synthetic key gets a section even when it has no values, so reading the file creates
    // it again. A synthetic key is still created on the way to its subkeys' sections.
    appendSection(out, key, path, !key.synthetic);
    appendSubkeys(out, key, path);
}

// Reads one line of a value or a key. Positions run over the line; every
// reader returns false at a fault and sets the reason.
class LineReader
{
public:
    explicit LineReader(QByteArrayView line) : m_line(line) {}

    bool atEnd() const { return m_pos >= m_line.size(); }
    char peek() const { return atEnd() ? '\0' : m_line[m_pos]; }
    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            ++m_pos;
    }
    bool take(char c)
    {
        if (peek() != c || atEnd())
            return false;
        ++m_pos;
        return true;
    }

    // Undoes the escapes that appendQuoted writes. Any other escape, a \x without two hex digits,
    // or a missing closing quote fails.
    bool quoted(QByteArray &bytes, QString &reason)
    {
        if (!take('"')) {
            reason = QStringLiteral("a quoted string was expected");
            return false;
        }
        bytes.clear();
        while (!atEnd()) {
            const char c = m_line[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                bytes.append(c);
                continue;
            }
            // A backslash as the last character leaves the string unclosed.
            if (atEnd())
                break;
            const char e = m_line[m_pos++];
            switch (e) {
            case '\\': bytes.append('\\'); break;
            case '"': bytes.append('"'); break;
            case '0': bytes.append('\0'); break;
            case 'n': bytes.append('\n'); break;
            case 'r': bytes.append('\r'); break;
            case 't': bytes.append('\t'); break;
            case 'x': {
                // Both digits are checked against the line length first, so a \x4 at the end of a
                // line fails without reading past it.
                const int high = m_pos < m_line.size() ? hexValue(m_line[m_pos]) : -1;
                const int low = m_pos + 1 < m_line.size() ? hexValue(m_line[m_pos + 1]) : -1;
                if (high < 0 || low < 0) {
                    reason = QStringLiteral("\\x needs two hex digits");
                    return false;
                }
                bytes.append(static_cast<char>(high * 16 + low));
                m_pos += 2;
                break;
            }
            default:
                reason = QStringLiteral("unknown escape \\") + QChar::fromLatin1(e);
                return false;
            }
        }
        reason = QStringLiteral("the quoted string is not closed");
        return false;
    }

    // Lower-cases the run, so DWORD and dword name the same type; the run stops at any other
    // character, such as '('.
    bool word(QByteArray &text)
    {
        const qsizetype start = m_pos;
        while (!atEnd() && ((peek() >= 'a' && peek() <= 'z') || (peek() >= 'A' && peek() <= 'Z') || peek() == '_'))
            ++m_pos;
        text = m_line.sliced(start, m_pos - start).toByteArray().toLower();
        return !text.isEmpty();
    }

    // Fails on no digits, on more than maxDigits digits, or on a value above 0xFFFFFFFF. The
    // 64-bit accumulator catches the overflow before it wraps.
    bool number(uint32_t &value, int base, int maxDigits)
    {
        int digits = 0;
        uint64_t result = 0;
        while (!atEnd()) {
            const int digit = hexValue(peek());
            if (digit < 0 || digit >= base)
                break;
            result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            if (++digits > maxDigits || result > 0xFFFFFFFFu)
                return false;
            ++m_pos;
        }
        value = static_cast<uint32_t>(result);
        return digits > 0;
    }

    // An empty rest of the line gives no bytes, but a trailing comma or a lone digit fails.
    bool hexBytes(QByteArray &bytes)
    {
        bytes.clear();
        skipBlanks();
        if (atEnd())
            return true;
        for (;;) {
            skipBlanks();
            if (m_pos + 2 > m_line.size())
                return false;
            const int high = hexValue(m_line[m_pos]);
            const int low = hexValue(m_line[m_pos + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes.append(static_cast<char>(high * 16 + low));
            m_pos += 2;
            skipBlanks();
            if (atEnd())
                return true;
            if (!take(','))
                return false;
        }
    }

private:
    QByteArrayView m_line;
    qsizetype m_pos = 0;
};

// Creates each missing key along the path, and then makes the last key the current one for the
// value lines that follow.
bool parseKeyLine(QByteArrayView inner, RegistryTree &tree, QSet<const RegistryKeyNode *> &named,
                  RegistryKeyNode *&current, QString &reason)
{
    // Doubled or trailing backslashes give empty components, which the name check below rejects.
    const QList<QByteArray> components = inner.toByteArray().split('\\');
    const std::optional<int> root = RegistryTree::rootIndex(components.first());
    if (!root) {
        reason = QStringLiteral("unknown root key");
        return false;
    }
    // The depth counts only the components after the root, so ROOT\a\b has depth 2.
    if (components.size() - 1 > RegistryTree::MaxDepth) {
        reason = QStringLiteral("the key lies too deep");
        return false;
    }
    RegistryKeyNode *key = &tree.root(*root);
    for (qsizetype i = 1; i < components.size(); ++i) {
        const QByteArray &component = components[i];
        QByteArray name;
        // Decodes a%25b to a%b; a '%' that is followed by fewer than two hex digits fails.
        for (qsizetype j = 0; j < component.size(); ++j) {
            if (component[j] != '%') {
                name.append(component[j]);
                continue;
            }
            const int high = j + 1 < component.size() ? hexValue(component[j + 1]) : -1;
            const int low = j + 2 < component.size() ? hexValue(component[j + 2]) : -1;
            if (high < 0 || low < 0) {
                reason = QStringLiteral("% in a key name needs two hex digits");
                return false;
            }
            name.append(static_cast<char>(high * 16 + low));
            j += 2;
        }
        // This check comes after decoding, so %00 and %5C are rejected too.
        if (name.isEmpty() || name.size() > RegistryTree::MaxKeyNameLength || name.contains('\0')
            || name.contains('\\')) {
            reason = QStringLiteral("a key name is empty, too long, or holds a NUL byte or a backslash");
            return false;
        }
        RegistryKeyNode *next = key->subkey(name);
        key = next ? next : &key->addSubkey(name);
    }
    // Only the key that a line names is recorded, so [ROOT\a\b] followed by [ROOT\a] is accepted,
    // while naming ROOT\a twice fails.
    if (named.contains(key)) {
        reason = QStringLiteral("the key is named twice");
        return false;
    }
    named.insert(key);
    current = key;
    return true;
}

// Blanks are allowed between the parts. The key gets the value only if the whole line reads.
bool parseValueLine(QByteArrayView line, RegistryKeyNode &key, QString &reason)
{
    LineReader reader(line);
    QByteArray name;
    // Both '@' and "" give the empty name, so the duplicate check rejects having both in one key.
    if (!reader.take('@') && !reader.quoted(name, reason))
        return false;
    if (name.size() > RegistryTree::MaxValueNameLength) {
        reason = QStringLiteral("the value name is too long");
        return false;
    }
    if (key.value(name)) {
        reason = QStringLiteral("the value is named twice in its key");
        return false;
    }
    reader.skipBlanks();
    if (!reader.take('=')) {
        reason = QStringLiteral("\"=\" was expected after the value name");
        return false;
    }
    reader.skipBlanks();
    QByteArray type;
    if (!reader.word(type)) {
        reason = QStringLiteral("a value type was expected");
        return false;
    }
    uint32_t typeCode = 0;
    bool hexForm = false;
    if (type == "sz")
        typeCode = REG_SZ;
    else if (type == "expand_sz")
        typeCode = REG_EXPAND_SZ;
    else if (type == "multi_sz")
        typeCode = REG_MULTI_SZ;
    else if (type == "dword")
        typeCode = REG_DWORD;
    else if (type == "dword_be")
        typeCode = REG_DWORD_BIG_ENDIAN;
    else if (type == "hex") {
        hexForm = true;
        typeCode = REG_BINARY;
        if (reader.take('(')) {
            // N becomes the type code, up to 4294967295; for example, hex(7):61,00,00 reads back
            // as multi_sz with these raw bytes.
            if (!reader.number(typeCode, 10, 10) || !reader.take(')')) {
                reason = QStringLiteral("hex(N) needs a decimal type number");
                return false;
            }
        }
    } else {
        reason = QStringLiteral("unknown value type");
        return false;
    }
    reader.skipBlanks();
    if (!reader.take(':')) {
        reason = QStringLiteral("\":\" was expected after the value type");
        return false;
    }
    reader.skipBlanks();
    QByteArray data;
    if (hexForm) {
        if (!reader.hexBytes(data)) {
            reason = QStringLiteral("bytes are two hex digits each, separated by commas");
            return false;
        }
    } else if (typeCode == REG_DWORD || typeCode == REG_DWORD_BIG_ENDIAN) {
        uint32_t number = 0;
        if (!reader.number(number, 16, 8)) {
            reason = QStringLiteral("a number of 1 to 8 hex digits was expected");
            return false;
        }
        // The number 102 becomes 02 01 00 00 for dword and 00 00 01 02 for dword_be.
        for (int i = 0; i < 4; ++i) {
            const int shift = typeCode == REG_DWORD ? 8 * i : 8 * (3 - i);
            data.append(static_cast<char>((number >> shift) & 0xFF));
        }
    } else {
        if (!reader.quoted(data, reason))
            return false;
        // Restores the NUL that appendValue dropped, so sz:"ab" stores 61 62 00.
        data.append('\0');
    }
    reader.skipBlanks();
    if (!reader.atEnd()) {
        reason = QStringLiteral("unexpected text after the value");
        return false;
    }
    key.setValue(name, typeCode, data);
    return true;
}

// Stripping CR here means that files with CR LF line ends read the same as files with LF.
QByteArrayView trimmed(QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == ' ' || line[start] == '\t' || line[start] == '\r'))
        ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
        --end;
    return line.sliced(start, end - start);
}

} // namespace

// The tree is not cleared first. At a fault the function returns false, fills *error if error is
// set, and leaves in tree whatever the earlier lines added.
bool RegistryTextFormat::parse(QByteArrayView text, RegistryTree &tree, QString *error)
{
    // A byte-order mark from a text editor is not component of the signature.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    bool signatureSeen = false;
    RegistryKeyNode *current = nullptr;
    QSet<const RegistryKeyNode *> named;
    qsizetype lineNumber = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = trimmed(text.sliced(pos, end - pos));
        pos = end + 1;
        // Blank and comment lines are counted too, so the error names the line's place in the
        // file.
        ++lineNumber;

        QString reason;
        if (line.isEmpty())
            continue;
        // A ';' line placed before the signature counts as a mismatch, not as a comment.
        if (!signatureSeen) {
            if (line != QByteArrayView(Signature))
                reason = QStringLiteral("the file does not start with \"%1\"").arg(QLatin1StringView(Signature));
            signatureSeen = true;
        } else if (line.startsWith(';')) {
            continue;
        } else if (line.startsWith('[')) {
            // [] is too short; [X] passes this test, but it fails later unless X names a root.
            if (!line.endsWith(']') || line.size() < 3)
                reason = QStringLiteral("a key line is \"[ROOT\\path]\"");
            else
                parseKeyLine(line.sliced(1, line.size() - 2), tree, named, current, reason);
        } else if (!current) {
            reason = QStringLiteral("a value comes before any key");
        } else {
            parseValueLine(line, *current, reason);
        }
        if (!reason.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(reason);
            return false;
        }
    }
    return true;
}

QByteArray RegistryTextFormat::write(const RegistryTree &tree)
{
    QByteArray out(Signature);
    out.append('\n');
    out.append(fileComment);
    for (int i = 0; i < RegistryTree::RootCount; ++i) {
        const RegistryKeyNode &root = tree.root(i);
        const QByteArray rootName = RegistryTree::rootName(i);
        // A root is always there: it gets a section only for values of its own.
        appendSection(out, root, rootName, false);
        appendSubkeys(out, root, rootName);
    }
    return out;
}
