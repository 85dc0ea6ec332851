/*
 * Parses clrmamepro DAT text into a DatContents by recursive descent over ClrMameProTokenizer's
 * tokens. run() takes the top-level "NAME ( ... )" blocks one by one and hands each to a reader
 * chosen by its name. Every block reader is built on readBlock, which walks key/value pairs and
 * hands nested blocks to a callback, so skipping, the header, games and ROMs differ only in their
 * callbacks. The first problem found is kept with its line and ends the whole read; entries
 * appended before it stay in *contents.
 */
#include "ClrMameProReader.h"

#include "ClrMameProTokenizer.h"
#include "DatFields.h"

#include <functional>
#include <utility>

namespace {

using Token = ClrMameProTokenizer::Token;
using Kind = ClrMameProTokenizer::Kind;

// Holds one read: the token stream, the contents being filled and the first problem. A fresh one
// is made and run for each call of ClrMameProReader::read.
class Reading
{
public:
    Reading(const QByteArray &text, DatContents *contents) : m_tokens(text), m_contents(contents) {}

    // Returns the problem with its line, or empty.
    QString run();

private:
    // Where a block starts: how deep it is nested and the line of its "(".
    struct Block
    {
        // 1 for a top-level block; each nested block adds one, and readBlock checks it against
        // DatContents::MaxDepth on entry.
        int depth;
        int line;
    };
    // Each block reader starts after the block's "(" and ends after its ")".
    // A key's value is handed to take(key, value); a nested block to nested(key, block).
    bool readBlock(Block at, const std::function<bool(const QString &, const Token &)> &take,
                   const std::function<bool(const QString &, Block)> &nested);
    // Reads a block and everything nested in it and keeps nothing, but still checks its depth and
    // syntax.
    bool skipBlock(Block at);
    bool readHeader(Block at);
    bool readGame(Block at);
    // Fills *entry with the ROM's own fields only; readGame adds the game's fields afterwards.
    bool readRom(Block at, DatEntry *entry);

    // Always returns false, so a caller can write "return fail(...)". Only the first problem is
    // kept, so the same failure passed back up the recursion never replaces the more precise
    // message.
    bool fail(const QString &problem, int line)
    {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("line %1: %2").arg(line).arg(problem);
        return false;
    }
    // Keeps a value's problem, if any, at the value's line.
    bool check(const QString &problem, const Token &value) { return problem.isEmpty() || fail(problem, value.line); }

    // The only source of tokens, consumed in order by every reader, so each block reader must
    // leave it just after its ")".
    ClrMameProTokenizer m_tokens;
    DatContents *m_contents;
    QString m_problem;
};

// Names a token for a problem message: parentheses and the end by themselves, a word or string
// quoted and cut short by DatFields::quoted.
QString describe(const Token &token)
{
    switch (token.kind) {
    case Kind::Open: return QStringLiteral("\"(\"");
    case Kind::Close: return QStringLiteral("\")\"");
    case Kind::End: return QStringLiteral("the end of the file");
    default: return DatFields::quoted(token.text);
    }
}

QString Reading::run()
{
    m_contents->format = DatContents::Format::ClrMamePro;
    // Set once any block starts, so an empty file, or one holding only white space, is a problem
    // rather than an empty DAT.
    bool any = false;
    for (;;) {
        const Token key = m_tokens.next();
        if (key.kind == Kind::End) {
            if (!any)
                fail(QStringLiteral("the file holds no clrmamepro block"), key.line);
            break;
        }
        if (key.kind == Kind::Error) {
            fail(key.text, key.line);
            break;
        }
        // A top-level entry must be a bare word followed by "(". A string, a stray ")" or a word
        // followed by anything else ends the read, but a tokenizer error on the second token is
        // reported as itself.
        const Token open = m_tokens.next();
        if (key.kind != Kind::Word || open.kind != Kind::Open) {
            fail(open.kind == Kind::Error ? open.text
                                          : QStringLiteral("%1 does not start a block \"NAME ( ... )\"").arg(describe(key)),
                 key.line);
            break;
        }
        any = true;
        // Top-level blocks are depth 1, so 64 nested levels of "(" are read and the 65th is
        // refused.
        const Block at{1, open.line};
        // Blocks with any other name are skipped whole, nested blocks included.
        const bool ok = key.text == u"clrmamepro"                                                  ? readHeader(at)
                        : key.text == u"game" || key.text == u"machine" || key.text == u"resource" ? readGame(at)
                                                                                                   : skipBlock(at);
        if (!ok)
            break;
    }
    return m_problem;
}

// After each key comes "(" for a nested block, a word or string for its value, or neither. In the
// last case the key stands alone and the token already read becomes the next key. For "rom ( name
// a.vb nodump )": take(name, a.vb), then "nodump" is followed by ")", which becomes the next key
// and ends the block. A callback returning false stops everything.
bool Reading::readBlock(Block at, const std::function<bool(const QString &, const Token &)> &take,
                        const std::function<bool(const QString &, Block)> &nested)
{
    // Checked before any token is read, so the recursion through nested() stops at MaxDepth + 1
    // frames whatever the text holds.
    if (at.depth > DatContents::MaxDepth)
        return fail(QStringLiteral("blocks are nested more than %1 deep").arg(DatContents::MaxDepth), at.line);
    Token key = m_tokens.next();
    for (;;) {
        if (key.kind == Kind::Close)
            return true;
        if (key.kind == Kind::Error)
            return fail(key.text, key.line);
        if (key.kind == Kind::End)
            return fail(QStringLiteral("the block opened on line %1 does not end").arg(at.line), key.line);
        // A "(" where a key belongs, as in "( ( ... ) )", is refused instead of being read as an
        // unnamed block.
        if (key.kind == Kind::Open)
            return fail(QStringLiteral("a block has no name"), key.line);
        Token value = m_tokens.next();
        if (value.kind == Kind::Open) {
            if (!nested(key.text, Block{at.depth + 1, value.line}))
                return false;
            key = m_tokens.next();
        } else if (value.kind == Kind::Word || value.kind == Kind::String) {
            if (!take(key.text, value))
                return false;
            key = m_tokens.next();
        } else {
            // A key with no value, a flag such as "nodump": what follows is
            // the next key or the block's end.
            key = std::move(value);
        }
    }
}

bool Reading::skipBlock(Block at)
{
    return readBlock(
        at, [](const QString &, const Token &) { return true; },
        [this](const QString &, Block inner) { return skipBlock(inner); });
}

bool Reading::readHeader(Block at)
{
    QString name, description;
    const bool ok = readBlock(
        at,
        [&](const QString &key, const Token &value) {
            if (key == u"name")
                return check(DatFields::takeText(u"DAT's name", value.text, &name), value);
            if (key == u"description")
                return check(DatFields::takeText(u"DAT's description", value.text, &description), value);
            return true;
        },
        [this](const QString &, Block inner) { return skipBlock(inner); });
    // The header's name falls back to its description when the name is missing or empty.
    m_contents->name = name.isEmpty() ? description : name;
    return ok;
}

bool Reading::readGame(Block at)
{
    // ROMs go straight into the shared list as they are read, and first marks where this game's
    // ROMs begin. The game's own keys may come after its rom blocks, so they are copied in only
    // once the block ends.
    QList<DatEntry> &entries = m_contents->entries;
    const qsizetype first = entries.size();
    DatEntry game;
    const bool ok = readBlock(
        at,
        [&](const QString &key, const Token &value) {
            if (key == u"name")
                return check(DatFields::takeText(u"game name", value.text, &game.game), value);
            if (key == u"description")
                return check(DatFields::takeText(u"description", value.text, &game.description), value);
            if (key == u"year" || key == u"releaseyear")
                return check(DatFields::takeText(u"year", value.text, &game.year), value);
            if (key == u"publisher" || key == u"manufacturer")
                return check(DatFields::takeText(u"publisher", value.text, &game.publisher), value);
            if (key == u"serial")
                return check(DatFields::takeSerials(value.text, &game.serials), value);
            return true;
        },
        [&](const QString &key, Block inner) {
            if (key != u"rom")
                return skipBlock(inner);
            // Counts entries across the whole file, because entries is the shared list, and is
            // checked before each ROM is read.
            if (entries.size() >= DatContents::MaxEntries)
                return fail(QStringLiteral("more than %1 ROM entries").arg(DatContents::MaxEntries), inner.line);
            DatEntry entry;
            if (!readRom(inner, &entry))
                return false;
            entries.append(std::move(entry));
            return true;
        });
    if (!ok)
        return false;
    // Each ROM takes the game's name, description, year and publisher. Serials are merged, the
    // ROM's own first and then the game's, skipping duplicates: a ROM serial "VUE-VPBE-USA" and a
    // game serial "VPBE" give serials [VUE-VPBE-USA, VPBE] and game codes [VPBE, VPBE].
    for (qsizetype i = first; i < entries.size(); ++i) {
        DatEntry &entry = entries[i];
        entry.game = game.game;
        entry.description = game.description;
        entry.year = game.year;
        entry.publisher = game.publisher;
        for (const QString &serial : std::as_const(game.serials)) {
            if (!entry.serials.contains(serial))
                entry.serials.append(serial);
        }
        for (const QString &serial : std::as_const(entry.serials))
            entry.gameCodes.append(DatFields::gameCode(serial, false));
    }
    return true;
}

// Digest lengths are fixed by kind: 8, 32, 40 and 64 hex digits. Sizes must be decimal here. A
// repeated key overwrites its earlier value, except serial, which appends.
bool Reading::readRom(Block at, DatEntry *entry)
{
    return readBlock(
        at,
        [&](const QString &key, const Token &value) {
            if (key == u"name")
                return check(DatFields::takeText(u"ROM name", value.text, &entry->rom), value);
            if (key == u"size")
                return check(DatFields::takeSize(value.text, false, &entry->size), value);
            if (key == u"crc")
                return check(DatFields::takeDigest(key, value.text, 8, &entry->crc32), value);
            if (key == u"md5")
                return check(DatFields::takeDigest(key, value.text, 32, &entry->md5), value);
            if (key == u"sha1")
                return check(DatFields::takeDigest(key, value.text, 40, &entry->sha1), value);
            if (key == u"sha256")
                return check(DatFields::takeDigest(key, value.text, 64, &entry->sha256), value);
            if (key == u"serial")
                return check(DatFields::takeSerials(value.text, &entry->serials), value);
            return true;
        },
        [this](const QString &, Block inner) { return skipBlock(inner); });
}

} // namespace

// contents is filled in place and not cleared first.
QString ClrMameProReader::read(const QByteArray &text, DatContents *contents)
{
    return Reading(text, contents).run();
}
