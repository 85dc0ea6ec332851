#include "Progress.h"

#include <QIODevice>

#ifdef Q_OS_WIN
#include <io.h>
#include <cstdio>
#else
#include <unistd.h>
#endif

Progress::Progress(QIODevice &err, bool terminal, qint64 delayMs)
    : m_err(err)
    , m_terminal(terminal)
    , m_delayMs(delayMs)
{
}

bool Progress::standardErrorIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

void Progress::start(qsizetype count)
{
    m_count = count;
    m_timer.start();
}

void Progress::step(qsizetype index, const QString &path)
{
    if (!m_terminal || !m_timer.isValid() || m_timer.elapsed() < m_delayMs)
        return;
    QString line = QStringLiteral("[%1/%2] %3").arg(index + 1).arg(m_count).arg(path);
    // Short enough for an ordinary terminal, so the carriage return finds the
    // line's start again.
    constexpr qsizetype Width = 79;
    if (line.size() > Width)
        line = line.left(Width - 3) + QStringLiteral("...");
    // Spaces cover what is left of a longer line before.
    if (line.size() < m_shownWidth)
        line += QString(m_shownWidth - line.size(), QLatin1Char(' '));
    m_err.write((QLatin1Char('\r') + line).toUtf8());
    m_shownWidth = line.size();
}

void Progress::clear()
{
    if (m_shownWidth == 0)
        return;
    m_err.write((QLatin1Char('\r') + QString(m_shownWidth, QLatin1Char(' ')) + QLatin1Char('\r')).toUtf8());
    m_shownWidth = 0;
}
