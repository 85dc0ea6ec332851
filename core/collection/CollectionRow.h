// One row of a collection: an image (a loose file or an archive member), a
// file that failed (with its one-line message), or an entry of the DAT set
// that no image matches ("missing").
//
// An image's row holds the report `tamaro info --hash` gives of it (so an
// export writes the same fields), the names of its lint warnings and its
// verdict against the DAT set. The image's bytes are not kept: a row is a few
// hundred bytes of text whatever the image's size.
//
// read() is the one place an image of a collection is looked at: the report
// (header, checksums, mirroring, digests, DAT match), the verdict and lint.
// Every read of a folder, and every reread of a file, goes through it.
#ifndef COLLECTIONROW_H
#define COLLECTIONROW_H

#include "DatFile.h"
#include "ImageReport.h"
#include "ImageSource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DatSet;
class HeaderDocument;

struct CollectionRow
{
    enum class Kind : quint8 {
        Image,   // an image read; report holds what is known of it
        Problem, // a file (or folder, or archive) that could not be read; problem says why
        Missing, // a DAT entry no image matches; datEntry is the entry
    };

    // The image against the DAT set: the verdicts of `tamaro verify`, with
    // its "ok" told apart by how the image matched.
    enum class DatStatus : quint8 {
        NotChecked,     // no DAT set, or not an image
        Ok,             // the image is the entry's bytes
        Mirrored,       // the image is copies of the entry (report.datMatch->copies)
        Trimmed,        // the entry is copies of the image
        SerialMismatch, // it matches an entry, but its game code is none of the entry's serials
        BadDump,        // it matches none, but its file name is an entry's (datEntry)
        Unknown,        // it matches no entry
        Missing,        // the row is a DAT entry no image matches
    };

    Kind kind = Kind::Image;
    // The image's name as bytes: its path, or "ARCHIVE#MEMBER"; for a problem
    // of a whole archive or folder, that archive's or folder's path. Empty for
    // a missing row.
    QByteArray fileName;
    // The name shown: fileName relative to the folder read, as FileNameText
    // shows it (escaped when it is not UTF-8 text); a missing row's entry's ROM name.
    QString name;
    // For a member: the archive's path and the member's name as stored.
    QByteArray archive;
    QByteArray member;
    // For a problem: one line, the true cause as `tamaro` gives it ("the file
    // is empty"), its stable name (ImageSource::Item's problemStatus, or the
    // name of the library's load status) and the window's text for it ("File
    // does not exist."), as `tamaro info --json` gives "reason", "status" and
    // "message".
    QString problem;
    QString problemStatus;
    QString problemMessage;

    // For an image: what `tamaro info --hash` reports (title as header text
    // through HeaderCharset, romaji, maker code and name, ROM ID, version,
    // size, checksums, mirroring, digests and the DAT match).
    ImageReport report;
    // For an image: the names of its lint warnings, in RomLint's order.
    QStringList lint;

    DatStatus datStatus = DatStatus::NotChecked;
    // The entry the verdict names: matched (Ok, Mirrored, Trimmed,
    // SerialMismatch), claimed by the file name (BadDump) or missing. It lies
    // in the DAT set the row was read against, which outlives the row.
    const DatFile::Entry *datEntry = nullptr;

    // Whether the image is a member of an archive, so read-only.
    bool isMember() const { return !archive.isEmpty(); }
    // The file on disk the row comes from: the archive for a member, else
    // fileName. A reread or a removal names rows by it.
    QByteArray filePath() const { return archive.isEmpty() ? fileName : archive; }
    // Whether the DAT entry counts as present (the image matches it), with
    // the other entries of its ROM (report.datMatch->others).
    bool matchesEntry() const;

    // The DAT column as shown: the entry's game (its description where the
    // DAT gives one, as MAME's lists do beside a short name) and how it matched ("Game",
    // "Game (mirrored, 4 copies)", "Game (trimmed, the entry is 2 copies)",
    // "Game (serial mismatch)", "Game (bad dump)", "Game (missing)"), or
    // "unknown"; empty when not checked.
    QString datText() const;
    // The lint names joined by ", ".
    QString lintText() const { return lint.join(QStringLiteral(", ")); }
    // The Problem column as shown: the cause as one sentence, whatever style
    // it came in ("The file is empty.", "File too small to be a VB ROM image.").
    QString problemText() const;

    // The row of one item of an ImageSource, named shownName: an image is read
    // through document (which it leaves loaded) and matched in dats (none when
    // null or empty); a failed item, or an image the document or the library
    // cannot take, gives a problem row.
    static CollectionRow read(const ImageSource::Item &item, const QString &shownName, HeaderDocument &document,
                              const DatSet *dats);
    // A problem row for path: a folder that cannot be listed, a file gone.
    static CollectionRow problemRow(const QByteArray &path, const QString &shownName, const QString &problem,
                                    const QString &problemStatus);
    // The row of a DAT entry no image matches.
    static CollectionRow missingRow(const DatFile::Entry &entry);
};

// Every member is a Qt value, a pointer or a number (or std::optional of
// those), none of which points into itself: a list of rows moves them as
// bytes when it grows, which for 10,000 rows is a stall the window would see.
Q_DECLARE_TYPEINFO(CollectionRow, Q_RELOCATABLE_TYPE);

#endif
