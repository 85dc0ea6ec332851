#include "Output.h"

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
    m_out.write(text.toUtf8());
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

void Output::finish()
{
    m_progress.clear();
    if (m_json)
        m_out.write(QJsonDocument(m_objects).toJson(QJsonDocument::Indented));
}
