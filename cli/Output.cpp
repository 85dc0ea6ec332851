/*
 * Implements Output. Text and binary data go to the out device and messages to the err device,
 * each clearing the progress line first. JSON objects collect in m_objects until finish() writes
 * them as one indented array. Failures to write standard output are remembered in m_writeFailed so
 * finish() can report them. writeData also records that it has already told its own failure.
 */
#include "Output.h"

#include "FileName.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonDocument>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

Output::Output(QIODevice &out, QIODevice &err, bool errIsTerminal, Progress::Clock clock, int columns)
    : m_out(out)
    , m_err(err)
    , m_progress(err, errIsTerminal, std::move(clock), columns)
{
}

void Output::occupyClosedStandardStreams()
{
#ifdef Q_OS_UNIX
    for (int fd = 0; fd <= 2; ++fd) {
        // fcntl failing with EBADF means descriptor fd is not open.
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() gives the lowest free number: the closed stream's own.
            const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            // Any number other than fd is not the closed stream's, so that descriptor is closed
            // again.
            if (placeholder >= 0 && placeholder != fd)
                ::close(placeholder);
        }
    }
#endif
}

void Output::write(const QString &text)
{
    // Standard output may be the same terminal.
    m_progress.clear();
    const QByteArray bytes = text.toUtf8();
    // While an image occupies standard output, text goes to standard error, and failures there are
    // not counted.
    if (m_imageOnOut)
        m_err.write(bytes);
    else if (m_out.write(bytes) != bytes.size())
        m_writeFailed = true;
}

bool Output::writeData(QByteArrayView bytes, QString *error)
{
    m_progress.clear();
    auto *file = qobject_cast<QFileDevice *>(&m_out);
    // The flush pushes the bytes out now, so a write failure shows at this point rather than
    // later.
    if (m_out.write(bytes.data(), bytes.size()) == bytes.size() && (!file || file->flush()))
        return true;
    // Standard output is of no more use: its later failures are this one.
    m_writeFailed = true;
    m_writeFailureTold = true;
    *error = m_out.errorString();
    // The first letter is lowered so the reason reads well inside a sentence.
    if (!error->isEmpty())
        (*error)[0] = error->at(0).toLower();
    return false;
}

void Output::addObject(QJsonObject object)
{
    // insert replaces any "schema" member the caller had set.
    object.insert(QStringLiteral("schema"), JsonSchema);
    m_objects.append(object);
}

void Output::addError(const QString &path, const QString &status, const QString &message, const QString &reason)
{
    QJsonObject error{{QStringLiteral("status"), status}, {QStringLiteral("message"), message}};
    if (!reason.isEmpty())
        error.insert(QStringLiteral("reason"), reason);
    QJsonObject object{{QStringLiteral("error"), error}};
    insertPath(object, path);
    addObject(object);
}

void Output::insertPath(QJsonObject &object, const QString &path)
{
    const FileName name(path);
    object.insert(QStringLiteral("path"), name.jsonText());
    if (!name.hasTextForm())
        object.insert(QStringLiteral("path_escaped"), true);
}

QString Output::datText(const QString &text)
{
    return FileName(text).shown();
}

bool Output::isEscaped(const QString &text)
{
    return FileName(text).isEscaped();
}

QString Output::oneLine(const QStringList &lines)
{
    return lines.join(QLatin1Char(' '));
}

void Output::problem(const QString &file, const QString &text)
{
    message(FileName(file).shown() + QStringLiteral(": ") + text);
}

void Output::message(const QString &text)
{
    m_progress.clear();
    // One line per problem, whatever the text holds; an argument's bytes that
    // are not UTF-8 are shown as bytes.
    QString line = FileName::bytesShown(text);
    // Carriage returns and newlines become spaces so that each message stays on one line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_err.write((QStringLiteral("tamaro: ") + line + QLatin1Char('\n')).toUtf8());
}

bool Output::finish()
{
    m_progress.clear();
    if (m_json) {
        // With --json the whole array is written at once. A run with no objects still writes an
        // empty array.
        const QByteArray document = QJsonDocument(m_objects).toJson(QJsonDocument::Indented);
        if (m_out.write(document) != document.size())
            m_writeFailed = true;
    }
    if (auto *file = qobject_cast<QFileDevice *>(&m_out)) {
        if (!file->flush())
            m_writeFailed = true;
    }
    return !m_writeFailed;
}
