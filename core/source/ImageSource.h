// The images named on a command line, one at a time, for the commands that
// only read them: loose files, the files under folders and the members of
// archives.
//
// A path is taken as
// - a folder: every file under it (FolderWalk: sorted, hidden entries and
//   links to folders skipped), each taken as a file named on its own;
// - an archive, a regular file whose name ends in .zip, .7z or .gz (any
//   case): each of its members (ArchiveReader), named "ARCHIVE#MEMBER";
//   in folders and archives, files whose names say they are not images
//   (NonImageFiles) are passed over unread and counted (skipped());
// - "ARCHIVE#MEMBER", when no file has that path but ARCHIVE (the part before
//   one of its "#") is an archive: that member alone. A "#" in a real file's
//   name is never split, since a path that exists is read as it is;
// - "-": the image on standard input;
// - any other file: one image.
// Images are read by the core, not the library: up to RomImage::ReadCapacity
// bytes (16 MiB), whatever their header holds. Paths are bytes in the file
// system's encoding, so names that are not UTF-8 are reached as given; only
// one image is held at a time.
#ifndef IMAGESOURCE_H
#define IMAGESOURCE_H

#include "Tamaro.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ArchiveReader;
class FolderWalk;

class ImageSource
{
public:
    struct Item
    {
        // The image's name as bytes: its path, or "ARCHIVE#MEMBER". For a
        // problem of a whole archive or folder, that archive's or folder's path.
        QByteArray fileName;
        // fileName decoded for showing (bytes that are not UTF-8 become U+FFFD).
        QString name;
        // For a member: the archive's path and the member's name as stored.
        QByteArray archive;
        QByteArray member;
        // The image, when ok().
        QByteArray bytes;
        // LoadOk, or what reading failed with, in the library's terms:
        // LoadOpenFailed, LoadEmpty, LoadTooSmall or LoadReadFailed (never
        // LoadBadReserved: such images are read).
        TamaroLoadStatus status = LoadOk;
        // For a loose file that failed: errno of the failed call, or 0.
        int error = 0;
        // Empty when status alone tells a loose file's failure; else one line
        // for a failure the library's statuses do not name (an archive, a
        // member, a folder, a file larger than 16 MiB) and its stable name:
        // "ArchiveDamaged", "ArchiveEncrypted", "ArchiveEmpty", "NotAnArchive",
        // "NestedArchive", "MemberTooLarge", "MemberMissing", "FolderUnreadable",
        // "TooLarge" or the name of status ("LoadEmpty", "LoadTooSmall").
        QString problem;
        QString problemStatus;

        bool ok() const { return status == LoadOk; }
        bool inArchive() const { return !archive.isEmpty(); }
    };

    // With folders, each path is walked as a folder whatever it is: one that
    // cannot be listed (or is no folder) gives its problem.
    explicit ImageSource(const QByteArrayList &paths, bool folders = false);
    ~ImageSource();
    ImageSource(const ImageSource &) = delete;
    ImageSource &operator=(const ImageSource &) = delete;

    // A path given as text, as the file system takes it: the one place a
    // command-line name becomes bytes for the file system.
    static QByteArray localPath(const QString &path);
    static QByteArrayList localPaths(const QStringList &paths);

    // The next image (or problem), or nothing at the end.
    std::optional<Item> next();
    // How many files of folders and archives were passed over so far as not
    // images; those of readUnit() are its own.
    qsizetype skipped() const { return m_skipped; }

    // What next() reads, cut at the points where the reading of one file or
    // archive can be done apart from the rest (on another thread): next() is
    // nextStep() with each unit read at once by readUnit().
    struct Unit
    {
        // A loose file, or an archive (archive set; member the one member
        // asked for, or empty for all of them).
        QByteArray path;
        QByteArray member;
        bool archive = false;
    };
    struct Step
    {
        // An item known without reading (a folder's problem, standard input),
        // or else the unit to read.
        std::optional<Item> item;
        Unit unit;
    };
    // The next step, or nothing at the end. Never opens a file or an archive.
    std::optional<Step> nextStep();
    // Reads one unit: gives each of its items in order to each, which returns
    // false to stop reading; adds the members passed over to *skipped, when
    // given. Safe to call on any thread.
    // When stop is given and turns true, the unit is given up at the next
    // block of a file read, or before the next member of an archive.
    static void readUnit(const Unit &unit, const std::function<bool(Item &&item)> &each, qsizetype *skipped = nullptr,
                         const std::atomic<bool> *stop = nullptr);
    // The index of the path given that the last item came from.
    qsizetype pathIndex() const { return m_next - 1; }
    // The number of the file (a step of nextStep(), counted from 1) that the
    // last item came from, as FileCount counts them.
    qsizetype fileNumber() const { return m_steps; }
    // The unit of a file the walk or the command line gives: an archive (a
    // regular file named as one), or a loose file.
    static Unit unitFor(const QByteArray &path);
    // Whether path stands for one image only: not a folder, not a whole archive.
    static bool namesOneImage(const QByteArray &path);

    // One loose file read as an image, by the rules above; read a block at a
    // time, so once stop (when given) turns true the read ends at the next
    // block with the status LoadReadFailed.
    static Item readFile(const QByteArray &path, const std::atomic<bool> *stop = nullptr);
    // "-": the image on standard input, up to RomImage::ReadCapacity bytes.
    static Item readStandardInput();
    // Whether path is "ARCHIVE#MEMBER" as described above; sets *archive and
    // *member when it is.
    static bool splitMember(const QByteArray &path, QByteArray *archive, QByteArray *member);
    // Why the commands that write an image cannot write the one at path, or
    // empty: an archive or a member of one ("nothing is written into an
    // archive"), or, when sizeChecked, an image larger than the library saves
    // (largerThanSaved(): "the image is 16 MiB; the largest image the library
    // saves is 4 MiB").
    static QString refusalToWrite(const QByteArray &path, bool sizeChecked = true);
    // The refusal of an image of size bytes, more than the library saves.
    static QString largerThanSaved(qint64 size);
    // A byte count in the largest unit that divides it: "16 MiB", "513 KiB", "1000 bytes".
    static QString sizeText(qint64 bytes);

private:
    // Starts reading the archive at path (only member, when not empty);
    // returns the item for an archive that cannot be opened.
    std::optional<Item> openArchive(const QByteArray &path, const QByteArray &member);
    std::optional<Item> nextMember();
    // nextStep() without its count.
    std::optional<Step> takeStep();

    QByteArrayList m_paths;
    bool m_folders = false;
    qsizetype m_next = 0;
    qsizetype m_steps = 0;
    std::unique_ptr<FolderWalk> m_walk;
    std::unique_ptr<ArchiveReader> m_archive;
    QByteArray m_archivePath;
    QByteArray m_wantedMember;
    qsizetype m_skipped = 0;
};

#endif
