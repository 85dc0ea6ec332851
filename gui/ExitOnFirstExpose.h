// For the start-up benchmark only: when the environment variable
// TAMARO_EXIT_ON_FIRST_EXPOSE is set, the process ends (status 0, nothing
// saved, nothing torn down) as soon as its first window is exposed, so a
// script can time a whole start-up from exec to the first window on screen.
// Unset, as users run the program, it does nothing.
#ifndef EXITONFIRSTEXPOSE_H
#define EXITONFIRSTEXPOSE_H

class QCoreApplication;

// Watches the application's windows when the variable is set.
void exitOnFirstExposeIfAsked(QCoreApplication &app);

#endif
