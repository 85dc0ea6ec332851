// The progress line of a long batch, on standard error.
//
// Shown only when standard error is a terminal and the batch has run for more
// than a second: one line, "[12/8600] FILE" (or "[12] FILE" while the number
// of files is not known yet), rewritten in place with a carriage return at
// most ten times a second, and cleared at the end, so nothing of it stays in
// the terminal or reaches a file or pipe.
#ifndef PROGRESS_H
#define PROGRESS_H

#include <QString>

#include <functional>

class QIODevice;

class Progress
{
public:
    // Milliseconds from any fixed point, never going back.
    using Clock = std::function<qint64()>;

    // How long a batch runs before its progress shows.
    static constexpr qint64 DelayMs = 1000;
    // The least time between two drawings of the line.
    static constexpr qint64 IntervalMs = 100;

    // clock: the time steps are measured by (a steady clock when empty);
    // columns: the terminal's width (asked of standard error when 0).
    explicit Progress(QIODevice &err, bool terminal, Clock clock = {}, int columns = 0);

    // Whether the process's standard error is a terminal.
    static bool standardErrorIsTerminal();

    // A batch begins.
    void start();
    // Whether the line would be drawn now: on a terminal, once the batch has
    // run for DelayMs and IntervalMs after the last drawing.
    bool due() const;
    // The file numbered number (from 1) of total (-1 while not known) is
    // next: the line is drawn when due(). The path is asked for only then.
    void step(qsizetype number, qsizetype total, const std::function<QString()> &path);
    // Removes the line if it is shown.
    void clear();

    // The columns a terminal gives text, a wide (East Asian) character two
    // and a combining mark none.
    static int columnsOf(QStringView text);

private:
    // The width of the terminal on standard error, or 80 when it tells none.
    static int standardErrorColumns();

    QIODevice &m_err;
    bool m_terminal;
    Clock m_clock;
    int m_columns;
    qint64 m_started = -1;
    qint64 m_drawn = -1;
    int m_shownColumns = 0;
};

#endif
