/*
 * Exercises HeaderDocument, which loads a ROM image file and shows its title, maker code, game id
 * and version as editable fields. It writes edits into the image with apply and to disk with save,
 * and tells whether shown fields differ from the header. The fixture gives each test a temporary
 * directory, a RomLibrary from the build's library path and a document using it, plus helpers to
 * write and read files. Further tests cover status messages, checksums, version text and the
 * conversion of titles to half-width kana.
 */
#include "HeaderDocument.h"
#include "KanaConversion.h"
#include "RomImageBuilder.h"
#include "RomLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A 1 KiB image whose header holds "GAME", "EB", "VGME" and version 3.
QByteArray makeImage()
{
    return tamaro_test::RomImageBuilder(1024, 0xAA).fields("GAME", "EB", "VGME", 3).toByteArray();
}

class HeaderDocumentTest : public ::testing::Test
{
protected:
    // The path is returned even if opening failed; EXPECT records the failure without stopping the
    // test.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QByteArray read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
    // The library is declared before the document, since members are built in that order and the
    // document is given the library when it is built.
    RomLibrary library{QStringLiteral(TAMARO_LIBRARY_PATH)};
    HeaderDocument document{library};
};

} // namespace

TEST_F(HeaderDocumentTest, LoadGivesTheFieldsAndAnUnchangedDocument)
{
    const QString path = write(QStringLiteral("game.vb"), makeImage());
    ASSERT_EQ(document.load(path), LoadOk);
    EXPECT_TRUE(document.isLoaded());
    EXPECT_EQ(document.path(), path);
    const HeaderDocument::Fields fields = document.fields();
    EXPECT_EQ(fields, (HeaderDocument::Fields{QStringLiteral("GAME"), QStringLiteral("EB"), QStringLiteral("VGME"), 3}));
    EXPECT_FALSE(document.isModified(fields));

    // Trailing spaces write the same bytes; anything else is a change.
    HeaderDocument::Fields spaced = fields;
    // The title field is padded with spaces in the header, so trailing spaces write the same bytes
    // and count as no change.
    spaced.title += QStringLiteral("   ");
    EXPECT_FALSE(document.isModified(spaced));
    HeaderDocument::Fields edited = fields;
    edited.version = 4;
    EXPECT_TRUE(document.isModified(edited));
    edited = fields;
    // A kanji has no header byte, yet the field still differs from what was loaded, so it counts
    // as a change.
    edited.title = QStringLiteral("GAME\u6F22");
    EXPECT_TRUE(document.isModified(edited));
}

TEST_F(HeaderDocumentTest, ApplyAndSaveWriteOnlyTheFields)
{
    const QByteArray original = makeImage();
    const QString path = write(QStringLiteral("game.vb"), original);
    ASSERT_EQ(document.load(path), LoadOk);

    HeaderDocument::Fields edited{QStringLiteral("\uFF76\uFF9E\uFF90\uFF9D"), QStringLiteral("01"),
                                  QStringLiteral("VX"), 255};
    // The title's trailing spaces are dropped and the maker code "01X" is kept as "01", so the
    // image's fields equal edited.
    ASSERT_EQ(document.apply({edited.title + QStringLiteral("  "), QStringLiteral("01X"), edited.romId, 255}),
              HeaderDocument::EditStatus::Ok);
    // The image holds the edit as written; the fields stay those loaded until the save.
    EXPECT_EQ(document.imageFields(), edited);
    EXPECT_EQ(document.fields().title, QStringLiteral("GAME"));
    EXPECT_TRUE(document.isModified(edited)) << "not saved yet";
    const QString copy = dir.filePath(QStringLiteral("copy.vb"));
    ASSERT_EQ(document.save(copy), SaveOk);
    EXPECT_EQ(document.path(), copy);
    EXPECT_FALSE(document.isModified(edited));

    QByteArray expected = original;
    // Expected header: the four katakana bytes padded with spaces to 20, then five zero bytes,
    // "01", "VX" padded to four, and version 0xFF.
    expected.replace(expected.size() - RomHeader::OffsetFromEnd, RomHeader::Size,
                     QByteArray("\xB6\xDE\xD0\xDD").leftJustified(20, ' ') + QByteArray(5, '\0') + "01" + "VX  "
                         + '\xFF');
    EXPECT_EQ(read(copy), expected);
    // Saving to another path moves the document there, so path() is now the copy.
    EXPECT_EQ(read(path), original) << "the file it came from is untouched";
}

TEST_F(HeaderDocumentTest, FieldsWithoutBytesOrWithoutImageWriteNothing)
{
    // Before any load there is no image to edit.
    EXPECT_EQ(document.apply({QStringLiteral("A"), {}, {}, 0}), HeaderDocument::EditStatus::NoImage);
    const QString path = write(QStringLiteral("game.vb"), makeImage());
    ASSERT_EQ(document.load(path), LoadOk);
    const QByteArray before(reinterpret_cast<const char *>(document.image().bytes.get()), document.image().length);
    // Neither a kanji nor version 256 fits a byte. Both are refused with the same status, and the
    // image bytes compared after them show that nothing was written.
    EXPECT_EQ(document.apply({QStringLiteral("\u6F22"), {}, {}, 0}), HeaderDocument::EditStatus::CharacterWithoutByte);
    EXPECT_EQ(document.apply({QStringLiteral("A"), {}, {}, 256}), HeaderDocument::EditStatus::CharacterWithoutByte);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(document.image().bytes.get()), document.image().length),
              before);
}

TEST_F(HeaderDocumentTest, ReplaceImageResizesInMemoryAndRefusesWhatCannotBeAnImage)
{
    const QByteArray original = makeImage();
    EXPECT_FALSE(document.replaceImage(original)) << "no image loaded";
    const QString path = write(QStringLiteral("game.vb"), original);
    ASSERT_EQ(document.load(path), LoadOk);
    const auto image = [this] {
        return QByteArray(reinterpret_cast<const char *>(document.image().bytes.get()), document.image().length);
    };

    // Too small an image and one over RomCapacity are both refused, and each refusal leaves the
    // loaded image as it was.
    EXPECT_FALSE(document.replaceImage(QByteArray(RomHeader::OffsetFromEnd, 'x')));
    EXPECT_FALSE(document.replaceImage(QByteArray(RomImage::RomCapacity + 1, 'x')));
    EXPECT_EQ(image(), original);

    // A part of the image itself: its last 600 bytes, header included.
    const QByteArray tail = original.right(600);
    // The view points into the document's own buffer, so replaceImage has to read bytes it is
    // about to overwrite. The tail still holds the header, so the title is still "GAME".
    ASSERT_TRUE(document.replaceImage(QByteArrayView(document.image().bytes.get() + original.size() - 600, 600)));
    EXPECT_EQ(image(), tail);
    EXPECT_EQ(document.fields().title, QStringLiteral("GAME"));
    ASSERT_EQ(document.save(path), SaveOk);
    EXPECT_EQ(read(path), tail);
}

TEST_F(HeaderDocumentTest, FailedLoadLeavesNoImageAndNamesItsStatus)
{
    const QString path = write(QStringLiteral("game.vb"), makeImage());
    ASSERT_EQ(document.load(path), LoadOk);
    // A failed load after a good one drops the image and the path. With nothing loaded, no fields
    // count as modified.
    EXPECT_EQ(document.load(write(QStringLiteral("short.vb"), QByteArray(100, 'x'))), LoadTooSmall);
    EXPECT_FALSE(document.isLoaded());
    EXPECT_TRUE(document.path().isEmpty());
    EXPECT_FALSE(document.isModified({QStringLiteral("X"), {}, {}, 0}));

    const struct
    {
        TamaroLoadStatus status;
        const char *text;
        const char *title;
    } rows[] = {
        {LoadOpenFailed, "File does not exist.", "Invalid filename"},
        {LoadEmpty, "File does not exist.", "Invalid filename"},
        {LoadTooSmall, "File too small to be a VB ROM image.", "Invalid VB ROM"},
        {LoadBadReserved, "Invalid VB ROM image.", "Invalid VB ROM"},
        {LoadReadFailed, "Unable to read file.", "Read error"},
    };
    for (const auto &row : rows) {
        const HeaderDocument::Message message = HeaderDocument::loadMessage(row.status);
        EXPECT_EQ(message.lines, QStringList{QString::fromUtf8(row.text)});
        EXPECT_EQ(message.title, QString::fromUtf8(row.title));
    }
    EXPECT_EQ(HeaderDocument::saveMessage(SaveOpenFailed).lines, QStringList{QStringLiteral("Unable to save file.")});
    // A longer message keeps its lines apart, the blank one included.
    EXPECT_EQ(HeaderDocument::editMessage(HeaderDocument::EditStatus::CharacterWithoutByte).lines.size(), 2);
    // The library's text comes second, between the opening line and a blank line before the last
    // one.
    EXPECT_EQ(HeaderDocument::libraryErrorMessage(RomLibraryError("no file")).lines,
              (QStringList{QStringLiteral("Tamaro Header could not use its library:"), QStringLiteral("no file"), QString(),
                           QStringLiteral("The command was not carried out.")}));
    EXPECT_EQ(HeaderDocument::saveMessage(SaveWriteFailed).title, QStringLiteral("Write error"));
}

TEST_F(HeaderDocumentTest, ChecksumsAreTheLibrarysWithTheirFlags)
{
    ASSERT_EQ(document.load(write(QStringLiteral("game.vb"), makeImage())), LoadOk);
    // The 1 KiB image is read round and round to make a block's 0x80000
    // reads: 512 times the sum of its bytes. Its 992 bytes of 0xAA sum to
    // 168640; the header ("GAME" and 16 spaces, five zero bytes, "EB",
    // "VGME", 3) to 1235. With the header: 512 * 169875 = 0x052F2600;
    // without: 512 * 168640 = 0x05258000 (worked out by hand and with python3).
    EXPECT_EQ(document.checksum(HeaderDocument::Checksum::WithHeader), QByteArray("052F2600"));
    EXPECT_EQ(document.checksum(HeaderDocument::Checksum::WithoutHeader), QByteArray("05258000"));
}

TEST(HeaderDocumentVersion, TextAndParsing)
{
    EXPECT_EQ(HeaderDocument::versionText(0), QStringLiteral("1.0"));
    EXPECT_EQ(HeaderDocument::versionText(255), QStringLiteral("1.255"));
    // Accepted are a bare number from 0 to 255, or "1." followed by one. For example "1.12" gives
    // 12, while "2.1", "0x10", " 1" and "1." are refused.
    const struct
    {
        const char *text;
        int version; // -1: refused
    } rows[] = {
        {"0", 0},  {"7", 7},     {"255", 255}, {"1.0", 0}, {"1.12", 12}, {"1.255", 255}, {"256", -1}, {"1.256", -1},
        {"-1", -1}, {"", -1},    {"1.", -1},   {"x", -1},  {" 1", -1},   {"0x10", -1},   {"2.1", -1}, {"1000", -1},
    };
    for (const auto &row : rows) {
        const auto parsed = HeaderDocument::parseVersion(QString::fromUtf8(row.text));
        EXPECT_EQ(parsed.value_or(-1), row.version) << row.text;
    }
}

TEST(KanaConversion, FullWidthFormsBecomeHalfWidthKanaWithSeparateMarksOrAscii)
{
    // Voiced kana become the base kana plus a separate mark, hiragana go through katakana, and
    // small ヵ, ヶ and ゎ become full size. A combining mark after カ joins it. Characters with no
    // half-width form, such as ヰ, ヱ, 漢 and full-width ￥, stay as they are.
    const struct
    {
        const char *in;
        const char *out;
    } rows[] = {
        {"ガ", "ｶﾞ"},           {"ぱ", "ﾊﾟ"},         {"ー", "ｰ"},         {"「ゲーム」", "｢ｹﾞｰﾑ｣"},
        {"。、・", "｡､･"},      {"ヴ", "ｳﾞ"},         {"ゔ", "ｳﾞ"},        {"ァィゥェォッャュョ", "ｧｨｩｪｫｯｬｭｮ"},
        {"ぁぃっゃ", "ｧｨｯｬ"},   {"ヲン", "ｦﾝ"},       {"ヵヶゎ", "ｶｹﾜ"},   {"ヷヺ", "ﾜﾞｦﾞ"},
        {"ヅデド", "ﾂﾞﾃﾞﾄﾞ"},   {"ぴぷぺぽ", "ﾋﾟﾌﾟﾍﾟﾎﾟ"}, {"゛゜", "ﾞﾟ"},    {"カ\u3099", "ｶﾞ"},
        {"ABC 12", "ABC 12"},   {"ｶﾞ", "ｶﾞ"},         {"ヰヱ漢", "ヰヱ漢"}, {"", ""},
        // Full-width ASCII from the same input methods, U+FF01 to U+FF5E, and
        // the ideographic space.
        {"ＡＢＣ－～", "ABC-~"}, {"！０９＠ｚ｛＂＼", "!09@z{\"\\"}, {"Ｖ\u3000ＢＯＹ", "V BOY"},
        {"￥￣｟", "￥￣｟"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(toHalfWidth(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
}

TEST(KanaConversion, EveryFullWidthKanaWithAHalfWidthFormHasOne)
{
    // Every katakana from ァ to ヺ but ヰ, ヱ, ヸ and ヹ gives only half-width characters.
    for (char16_t ch = u'ァ'; ch <= u'ヺ'; ++ch) {
        // These four are skipped; the table above shows ヰ and ヱ kept as they are.
        if (ch == u'ヰ' || ch == u'ヱ' || ch == u'ヸ' || ch == u'ヹ')
            continue;
        const QString half = toHalfWidth(QString(QChar(ch)));
        ASSERT_FALSE(half.isEmpty());
        // U+FF61 to U+FF9F is the half-width katakana range.
        for (const QChar c : half)
            EXPECT_TRUE(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) << int(ch);
    }
}

TEST_F(HeaderDocumentTest, CloseKeepsTheBufferAndReleaseGivesItBack)
{
    // The buffer exists before any load; loads and close reuse it until release frees it.
    document.allocate();
    const uint8_t *buffer = document.image().bytes.get();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(document.load(write(QStringLiteral("game.vb"), makeImage())), LoadOk);
    document.close();
    EXPECT_FALSE(document.isLoaded());
    EXPECT_EQ(document.image().bytes.get(), buffer) << "one buffer for the whole run";
    ASSERT_EQ(document.load(write(QStringLiteral("game.vb"), makeImage())), LoadOk);
    EXPECT_EQ(document.image().bytes.get(), buffer);
    document.release();
    EXPECT_FALSE(document.isLoaded());
    EXPECT_FALSE(document.image().isAllocated());
}

TEST_F(HeaderDocumentTest, FieldsAsFirstShownCountAsUnchanged)
{
    QByteArray image = makeImage();
    // A lower-case maker code is written straight into the header bytes.
    image.replace(image.size() - RomHeader::OffsetFromEnd + RomHeader::ManufacturerIdOffset, 2, "eb");
    ASSERT_EQ(document.load(write(QStringLiteral("game.vb"), image)), LoadOk);
    HeaderDocument::Fields shown = document.fields();
    shown.manufacturerId = QStringLiteral("EB"); // as the code box shows it
    EXPECT_TRUE(document.isModified(shown));
    // Recording the fields as first shown makes isModified measure against them too, so the
    // upper-cased code no longer counts as a change.
    document.setShownFields(shown);
    EXPECT_FALSE(document.isModified(shown));
    EXPECT_FALSE(document.isModified(document.fields())) << "the header as loaded is unchanged too";
    shown.version = 9;
    EXPECT_TRUE(document.isModified(shown));
    // A new load forgets what was shown of the last one.
    ASSERT_EQ(document.load(write(QStringLiteral("game.vb"), image)), LoadOk);
    // With the version back at 3 the fields differ from the new load only by "EB", and this counts
    // as a change again because the shown fields were forgotten.
    shown.version = 3;
    EXPECT_TRUE(document.isModified(shown));
}
