// The system's font folder, as start-up's font check looks for it.
#ifndef GETFONTDIR_H
#define GETFONTDIR_H

#include <QString>

// The font folder with a separator appended, or the empty text when it cannot be found.
QString GetFontDir();

#endif
