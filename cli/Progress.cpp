/*
 * Draws the progress line of a batch on standard error and measures text in terminal columns so
 * that line can be cut to fit. start() stores the batch's start time, step() asks due() and only
 * then builds "[n/total] path", cuts it one column short of the terminal width and writes it after
 * a carriage return, and clear() blanks it. The three times and widths in m_started, m_drawn and
 * m_shownColumns are shared by these calls: nothing is drawn before start(), and m_shownColumns is
 * the widest line on screen since the last clear().
 */
#include "Progress.h"

#include <QElapsedTimer>
#include <QIODevice>

#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#include <cstdio>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Whether a terminal gives the character two columns: the East Asian wide and
// full-width blocks (kanji, kana, hangul, full-width forms) and the pictographs.
bool isWide(char32_t code)
{
    // Inclusive ranges scanned in order; a code point in none of them takes one column.
    const struct
    {
        char32_t first, last;
    } wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    for (const auto &range : wide) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

int columnsOfCharacter(char32_t code)
{
    const QChar::Category category = QChar::category(code);
    // Non-spacing and enclosing marks sit on the character before them, so they add no column.
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
        return 0;
    return isWide(code) ? 2 : 1;
}

// The characters of text that fit in columns, with "..." at the end when it is cut.
QString fitted(const QString &text, int columns)
{
    // Text that already fits comes back whole, with no "...".
    if (Progress::columnsOf(text) <= columns)
        return text;
    QString cut;
    int used = 0;
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is taken as one character so it is never split; a lone surrogate counts
        // as one unit.
        const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).mid(at, length);
        const int width = columnsOfCharacter(character.toUcs4().value(0));
        // Three columns are kept for "...": with 10 columns and 12 ASCII characters, 7 are kept
        // and the result is 10 columns wide. A wide character that would cross the limit is left
        // out whole, so the result can be a column shorter.
        if (used + width > columns - 3)
            break;
        cut += character;
        used += width;
        at += length;
    }
    return cut + QStringLiteral("...");
}

} // namespace

Progress::Progress(QIODevice &err, bool terminal, Clock clock, int columns)
    : m_err(err)
    , m_terminal(terminal)
    , m_clock(std::move(clock))
    , m_columns(columns)
{
    // An empty clock becomes a steady timer started now; the shared_ptr keeps the timer alive in
    // every copy of the lambda.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

bool Progress::standardErrorIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

int Progress::standardErrorColumns()
{
#ifndef Q_OS_WIN
    winsize size{};
    // When the call fails or reports 0 columns, and always on Windows, 80 is used.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

int Progress::columnsOf(QStringView text)
{
    int columns = 0;
    for (const char32_t code : text.toUcs4())
        columns += columnsOfCharacter(code);
    return columns;
}

void Progress::start()
{
    m_started = m_clock();
    // No drawing yet, so the first one after DelayMs does not wait for IntervalMs.
    m_drawn = -1;
}

bool Progress::due() const
{
    if (!m_terminal || m_started < 0)
        return false;
    const qint64 now = m_clock();
    // With start at 0: at 1050 and nothing drawn the line is due; drawn at 1050, at 1120 it is not
    // (70 < 100), at 1150 it is again.
    return now - m_started >= DelayMs && (m_drawn < 0 || now - m_drawn >= IntervalMs);
}

void Progress::step(qsizetype number, qsizetype total, const std::function<QString()> &path)
{
    if (!due())
        return;
    m_drawn = m_clock();
    // The total shown is never below the number, so a late count reads "13/13" rather than
    // "13/12".
    const QString count = total < 0 ? QString::number(number)
                                    : QStringLiteral("%1/%2").arg(number).arg(std::max(total, number));
    // One column short of the terminal's width, so the line never wraps and
    // the carriage return finds its start again.
    const int width = std::max(m_columns > 0 ? m_columns : standardErrorColumns(), 20) - 1;
    // path() is called only here, once the line is due, so batches that finish fast never build
    // the text.
    QString line = fitted(QStringLiteral("[%1] ").arg(count) + path(), width);
    // Spaces cover what is left of a longer line before.
    const int columns = columnsOf(line);
    if (columns < m_shownColumns)
        line += QString(m_shownColumns - columns, QLatin1Char(' '));
    m_err.write((QLatin1Char('\r') + line).toUtf8());
    // The widest width is kept, so padding later covers anything any earlier line left.
    m_shownColumns = std::max(columns, m_shownColumns);
}

void Progress::clear()
{
    if (m_shownColumns == 0)
        return;
    // Spaces over the whole shown width, then a return to the start, so the next output begins at
    // the first column.
    m_err.write((QLatin1Char('\r') + QString(m_shownColumns, QLatin1Char(' ')) + QLatin1Char('\r')).toUtf8());
    m_shownColumns = 0;
}
