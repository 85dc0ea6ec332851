// Text replacement over UTF-16 code units, as the recent-files list uses it to
// turn paths between their stored form and their menu form ("&" doubled).
#ifndef REPLACE_H
#define REPLACE_H

#include <QString>
#include <QStringView>

#include <cstdint>

// Returns Text with the occurrences of sOld replaced by sNew, searching from the
// 1-based position Start, at most Count replacements, non-overlapping, left to
// right. Compare 0 is the binary comparison (each code unit exactly).
QString Replace(QStringView Text, QStringView sOld, QStringView sNew, int32_t Start = 1,
                int32_t Count = 0x7FFFFFFF, int32_t Compare = 0);

#endif
