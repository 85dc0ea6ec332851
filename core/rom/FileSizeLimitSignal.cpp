/*
 * Sets SIGXFSZ to be ignored, on platforms that define it.
 */
#include "FileSizeLimitSignal.h"

#include <csignal>

void ignoreFileSizeLimitSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
