// Text replacement over UTF-16 code units, as the recent-files list uses it to
// turn paths between their stored form and their menu form ("&" doubled).
#ifndef REPLACE_H
#define REPLACE_H

#include <QString>
#include <QStringView>

#include <cstdint>

// The comparison modes of Replace.
enum ReplaceCompare : int32_t {
    // Each code unit must be equal.
    ReplaceBinaryCompare = 0,
    // Code units are equal when their simple case foldings are ("a" matches "A").
    ReplaceTextCompare = 1,
};

// Returns Text with the occurrences of sOld replaced by sNew, searching from the
// 1-based position Start, at most Count replacements, non-overlapping, left to
// right. Compare 0 is the binary comparison (each code unit exactly).
//
// The whole of Text comes back, the part before Start unchanged. A Start below 1
// searches from the first code unit; a Start past the end finds nothing. A Count
// below 1 sets no limit. An empty Text gives the empty text, an empty sOld a copy
// of Text. Compare 1 compares case-insensitively (see ReplaceTextCompare); every
// other value compares binary.
QString Replace(QStringView Text, QStringView sOld, QStringView sNew, int32_t Start = 1,
                int32_t Count = 0x7FFFFFFF, int32_t Compare = 0);

#endif
