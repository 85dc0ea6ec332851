#include "Output.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonDocument>

Output::Output(QIODevice &out, QIODevice &err, bool errIsTerminal, qint64 progressDelayMs)
    : m_out(out)
    , m_err(err)
    , m_progress(err, errIsTerminal, progressDelayMs)
{
}

void Output::write(const QString &text)
{
    // Standard output may be the same terminal.
    m_progress.clear();
    const QByteArray bytes = text.toUtf8();
    if (m_imageOnOut)
        m_err.write(bytes);
    else if (m_out.write(bytes) != bytes.size())
        m_writeFailed = true;
}

void Output::writeData(QByteArrayView bytes)
{
    m_progress.clear();
    if (m_out.write(bytes.data(), bytes.size()) != bytes.size())
        m_writeFailed = true;
}

void Output::addObject(QJsonObject object)
{
    object.insert(QStringLiteral("schema"), JsonSchema);
    m_objects.append(object);
}

void Output::addError(const QString &path, const QString &status, const QString &message)
{
    addObject({{QStringLiteral("path"), path},
               {QStringLiteral("error"),
                QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("message"), message}}}});
}

void Output::problem(const QString &file, const QString &text)
{
    message(file + QStringLiteral(": ") + text);
}

void Output::message(const QString &text)
{
    m_progress.clear();
    // One line per problem, whatever the text holds.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_err.write((QStringLiteral("tamaro: ") + line + QLatin1Char('\n')).toUtf8());
}

bool Output::finish()
{
    m_progress.clear();
    if (m_json) {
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
