// One image file and its header as the user edits it, for the window and the
// command-line tool alike.
//
// The document loads an image through the library, gives its header as four
// fields of text, checks edited fields and writes them back as header bytes,
// saves, and computes the two identification checksums. It also holds the
// texts the program shows for each load and save status, so both programs say
// the same thing for the same failure.
#ifndef HEADERDOCUMENT_H
#define HEADERDOCUMENT_H

#include "RomHeader.h"
#include "RomImage.h"
#include "Tamaro.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

class RomLibrary;
class RomLibraryError;

class HeaderDocument
{
public:
    // The header's four fields as text, one character per header byte
    // (HeaderCharset). Text fields are shown without their trailing spaces.
    struct Fields
    {
        QString title;
        QString manufacturerId;
        QString romId;
        int version = 0;

        bool operator==(const Fields &) const = default;
    };

    // A status to show: its lines, which each front end joins its own way,
    // and its window title.
    struct Message
    {
        QStringList lines;
        QString title;
    };

    // The two identification checksums, by the flag GetVbRomChecksum takes.
    enum class Checksum : int32_t
    {
        WithHeader = -1,
        WithoutHeader = 0,
    };

    enum class EditStatus
    {
        Ok,
        // A field holds a character that has no header byte; nothing was written.
        CharacterWithoutByte,
        // No image is loaded; nothing was written.
        NoImage,
    };

    explicit HeaderDocument(RomLibrary &library);

    // Loads the image at path. On LoadOk the document holds the image and its
    // path; on any other status it holds no image. Throws RomLibraryError when
    // the library cannot be used, leaving the document as it was.
    TamaroLoadStatus load(const QString &path);
    // The same for a path given as the bytes the file system takes, which
    // need not be text; path() then shows it as QFile::decodeName does. After
    // a failure errno tells the system's reason (see LoadVbRom).
    TamaroLoadStatus load(const QByteArray &nativePath);
    // Takes an image read by the core (ImageSource) to be read, not saved: up
    // to RomImage::ReadCapacity bytes, whatever its reserved bytes hold; path
    // is the name to show. Returns false, holding no image, when the bytes are
    // too short for a header or too long.
    bool loadBytes(const QString &path, QByteArrayView bytes);
    // Forgets the image; the buffer stays for the next load.
    void close();
    // Takes the image buffer (RomImage::RomCapacity bytes) once; load() takes it
    // when it has not been taken yet.
    void allocate();
    // Forgets the image and gives back its buffer.
    void release();

    bool isLoaded() const { return m_loaded; }
    // The file the image was loaded from or last saved to.
    const QString &path() const { return m_path; }
    const RomImage &image() const { return m_image; }

    // The fields of the header as loaded or last saved.
    Fields fields() const;
    // The fields the image's header holds now: those of fields() with the
    // edits applied since (as written, so without trailing spaces and cut at
    // each field's width).
    Fields imageFields() const;
    // Whether these fields would change the header as loaded or last saved
    // (compared as the bytes they would write, so trailing spaces do not
    // count), or a patch changed the image since. Fields with a character that
    // has no header byte always count as a change.
    bool isModified(const Fields &edited) const;
    // The fields as a window first shows them, when that differs from the
    // header (the code boxes show codes in upper case): until the next load or
    // save, they count as unchanged too.
    void setShownFields(const Fields &shown);

    // The header the fields would write, or nothing when a character has no byte.
    std::optional<RomHeader> toHeader(const Fields &edited) const;
    // Writes the fields into the image's header (not yet to its file).
    EditStatus apply(const Fields &edited);
    // Replaces the whole image in memory (not yet its file) with bytes, as a
    // resize does; the header read from the new bytes becomes the one
    // isModified compares with. Returns false, changing nothing, when no image
    // is loaded or the bytes are too short for a header or longer than
    // RomImage::RomCapacity.
    bool replaceImage(QByteArrayView bytes);
    // Replaces the image in memory with bytes as an edit of the user's (a patch
    // applied): as replaceImage(), but isModified() holds whatever the fields,
    // until the next load or save.
    bool patchImage(QByteArrayView bytes);
    // A copy of the image with the edited fields in its header, as a save
    // would write it; nothing when no image is loaded or a character has no
    // byte.
    std::optional<QByteArray> imageWith(const Fields &edited) const;
    // Writes the image to path. On SaveOk path becomes the document's path and
    // the header saved becomes the one isModified compares with. Throws
    // RomLibraryError when the library cannot be used.
    TamaroSaveStatus save(const QString &path);
    // The same for a path given as the bytes the file system takes. After a
    // failure errno tells the system's reason (see SaveVbRom).
    TamaroSaveStatus save(const QByteArray &nativePath);

    // One identification checksum of the whole image, eight hexadecimal digits.
    // Throws RomLibraryError when the library cannot be used.
    QByteArray checksum(Checksum which);

    // The version as the version list shows it: "1." and the byte in decimal.
    static QString versionText(int version);
    // A version given as "N" or as "1.N", N from 0 to 255; nothing otherwise.
    static std::optional<int> parseVersion(QStringView text);

    // What the program says for each status.
    static Message loadMessage(TamaroLoadStatus status);
    static Message saveMessage(TamaroSaveStatus status);
    static Message editMessage(EditStatus status);
    static Message libraryErrorMessage(const RomLibraryError &error);

private:
    RomLibrary &m_library;
    RomImage m_image;
    QString m_path;
    TamaroLoadStatus loadFrom(const QByteArray &nativePath, const QString &path);
    TamaroSaveStatus saveTo(const QByteArray &nativePath, const QString &path);

    bool m_loaded = false;
    // The header as loaded or last saved.
    RomHeader m_stored;
    // The header the fields first shown would write.
    std::optional<RomHeader> m_shown;
    // Bytes changed in memory by patchImage() since the load or the save.
    bool m_bytesEdited = false;
};

#endif
