/*
 * Ends the process at the first expose of any window, through an application-wide event filter
 * installed only when the environment variable is set.
 */
#include "ExitOnFirstExpose.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstExposeWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            const auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                // _Exit skips atexit handlers and stream flushing, so buffered output is flushed
                // first.
                std::fflush(nullptr);
                std::_Exit(0);
            }
        }
        // Returning false passes every event on, so the program behaves as usual until that exit.
        return false;
    }
};

} // namespace

void exitOnFirstExposeIfAsked(QCoreApplication &app)
{
    if (qEnvironmentVariableIsSet("TAMARO_EXIT_ON_FIRST_EXPOSE"))
        app.installEventFilter(new FirstExposeWatch(&app));
}
