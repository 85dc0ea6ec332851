// Where the tamaro program's results and messages go.
//
// Data goes to standard output: text as each command writes it, or one JSON
// document (an array with one object per image) written at the end. Messages
// go to standard error, one line each: "tamaro: FILE: problem". A progress
// line may stand on standard error while a long batch runs; data and messages
// clear it first, as standard output may be the same terminal.
#ifndef OUTPUT_H
#define OUTPUT_H

#include "Progress.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QIODevice;

class Output
{
public:
    // The version of the JSON objects' fields, the "schema" member of each.
    static constexpr int JsonSchema = 2;

    // errIsTerminal: whether standard error is a terminal (only then is there
    // a progress line); clock and columns: the progress line's (see Progress).
    Output(QIODevice &out, QIODevice &err, bool errIsTerminal, Progress::Clock clock = {}, int columns = 0);

    // Gives each standard stream that is closed /dev/null opened for reading
    // only, before any file is opened: no image or temporary file can then
    // take the stream's number and receive its data, and writing to it fails
    // as writing to a closed stream does.
    static void occupyClosedStandardStreams();

    void setJson(bool json) { m_json = json; }
    bool isJson() const { return m_json; }

    // Text data on standard output, in UTF-8; on standard error instead while
    // standard output carries an image (setImageOnStandardOutput).
    void write(const QString &text);
    // Binary data (an image) on standard output, flushed at once, so that what
    // is told after it is told of bytes written. Returns false, with *error
    // set to the system's reason, when they could not all be written; the
    // caller tells it, and finish() does not tell it again.
    bool writeData(QByteArrayView bytes, QString *error);
    // Whether standard output carries an image, so text must not go there.
    void setImageOnStandardOutput(bool image) { m_imageOnOut = image; }
    // One image's JSON object; "schema" is added. Written by finish().
    void addObject(QJsonObject object);
    // The JSON object of an image that failed: its path and an "error" object
    // with the status's name, its message and, when given, the true reason.
    void addError(const QString &path, const QString &status, const QString &message,
                  const QString &reason = QString());
    // Puts a file's name (as the command line gave it) into an object as
    // "path": the name as text, or its escaped form with "path_escaped": true
    // when its bytes are not UTF-8.
    static void insertPath(QJsonObject &object, const QString &path);

    // Text a DAT gives (a game's or ROM's name, a description, a serial) for
    // a line of output, escaped as FileName::shown() escapes names, so that a
    // control character neither steers the terminal nor breaks the line. A
    // line of data that holds escaped text starts with a backslash, as one
    // that holds an escaped name does (isEscaped()).
    static QString datText(const QString &text);
    static bool isEscaped(const QString &text);

    // A message of the core as one line of output: its lines joined by spaces.
    static QString oneLine(const QStringList &lines);

    // "tamaro: FILE: problem" on standard error, the name escaped as
    // FileName::shown() escapes it.
    void problem(const QString &file, const QString &text);
    // "tamaro: text" on standard error, on one line, an argument's bytes that
    // are not UTF-8 written as FileName::bytesShown() writes them.
    void message(const QString &text);

    Progress &progress() { return m_progress; }

    // Clears the progress line, writes the JSON document, if any, and flushes
    // standard output. Returns false when any data could not be written (a
    // full disk, a closed pipe).
    bool finish();
    // Whether a failure to write standard output was told already (writeData()).
    bool writeFailureTold() const { return m_writeFailureTold; }

private:
    QIODevice &m_out;
    QIODevice &m_err;
    Progress m_progress;
    bool m_json = false;
    bool m_imageOnOut = false;
    bool m_writeFailed = false;
    bool m_writeFailureTold = false;
    QJsonArray m_objects;
};

#endif
