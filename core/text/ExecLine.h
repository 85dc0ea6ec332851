// A command line written the way a desktop entry's Exec key is written, split
// into a program and its arguments without a shell, with the field codes put
// in for one file.
//
// Arguments are separated by spaces or tabs. An argument may be quoted in
// double quotes, whole or in part; inside quotes a backslash escapes '"', '`',
// '$' and '\' and is kept before any other character. Outside quotes every
// character but the separators and '"' stands for itself, so a Windows path
// needs no quoting. Field codes: %f, %F, %u and %U put in the file's path
// (within an argument too, never splitting it); %% is a '%'; the deprecated
// %d, %D, %n, %N, %v and %m and the codes %i, %c and %k, which need a desktop
// file, are dropped.
#ifndef EXECLINE_H
#define EXECLINE_H

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class ExecLine
{
public:
    // The arguments of line, the program first, with each field code replaced
    // as above; when line has no file code, the file is added as the last
    // argument. On a malformed line (no program, an unclosed quote, a quote
    // or backslash at the end, an unknown field code) returns nothing with
    // *error set to one line.
    static std::optional<QStringList> expand(QStringView line, const QString &file, QString *error);
};

#endif
