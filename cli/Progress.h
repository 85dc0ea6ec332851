// The progress line of a long batch, on standard error.
//
// Shown only when standard error is a terminal and the batch has run for more
// than a second: one line, rewritten in place with a carriage return, and
// cleared at the end, so nothing of it stays in the terminal or reaches a
// file or pipe.
#ifndef PROGRESS_H
#define PROGRESS_H

#include <QElapsedTimer>
#include <QString>

class QIODevice;

class Progress
{
public:
    // How long a batch runs before its progress shows.
    static constexpr qint64 DelayMs = 1000;

    // delayMs: how long a batch runs before its line shows.
    Progress(QIODevice &err, bool terminal, qint64 delayMs = DelayMs);

    // Whether the process's standard error is a terminal.
    static bool standardErrorIsTerminal();

    // A batch of count files begins.
    void start(qsizetype count);
    // The file at index (from 0) is next.
    void step(qsizetype index, const QString &path);
    // Removes the line if it is shown.
    void clear();

private:
    QIODevice &m_err;
    bool m_terminal;
    qint64 m_delayMs;
    QElapsedTimer m_timer;
    qsizetype m_count = 0;
    qsizetype m_shownWidth = 0;
};

#endif
