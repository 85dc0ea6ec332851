// A check of images against a DAT set, one image at a time, and the tally of
// which entries were found: what `tamaro verify` reports.
#ifndef DATVERIFICATION_H
#define DATVERIFICATION_H

#include "DatMatch.h"
#include "DatSet.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QStringView>

#include <optional>

class DatVerification
{
public:
    enum class Status {
        Ok,             // the image matches an entry (exactly or mirrored)
        SerialMismatch, // it matches one, but its header's game code is none of the entry's serials
        Unknown,        // it matches no entry
        BadDump,        // it matches none, but its name is an entry's
    };

    struct Result
    {
        Status status = Status::Unknown;
        // For Ok and SerialMismatch.
        std::optional<DatMatch> match;
        // For BadDump: the entry the file's name claims.
        const DatFile::Entry *claimed = nullptr;
    };

    // The set must outlive the verification.
    explicit DatVerification(const DatSet &set) : m_set(set) {}

    // Checks one image; fileName is its name without folders (an archive
    // member's own name). An entry matched counts as present, and so does
    // every other entry of the same ROM (DatMatch::others), in any DAT.
    Result check(QByteArrayView image, QStringView fileName);
    // check() in two halves: the verdict alone, which changes nothing and so
    // may run on several threads at once, and the tally of an entry matched.
    Result judge(QByteArrayView image, QStringView fileName) const;
    void count(const Result &result);
    // The verdict on an image whose match in set (DatSet::match) is already
    // known: judge() without the search.
    static Result judge(const DatSet &set, std::optional<DatMatch> match, QStringView fileName);

    // The entries some image matched: each entry once, however many images
    // matched it.
    qsizetype presentCount() const { return m_present.size(); }
    // The entries no image matched, in the order of the DATs and their entries.
    QList<const DatFile::Entry *> missing() const;

private:
    const DatSet &m_set;
    QSet<const DatFile::Entry *> m_present;
};

#endif
