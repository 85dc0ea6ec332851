// Header codes of the homebrew scene: maker codes that name an engine or a
// group rather than a licensed publisher, and the placeholder maker code and
// ROM ID an engine's project template starts every new game with.
#ifndef HOMEBREWCODES_H
#define HOMEBREWCODES_H

#include <QStringView>

class HomebrewCodes
{
public:
    // What a homebrew maker code stands for ("VUEngine" for "VU"); empty when
    // the code is not one. Compared exactly.
    static QStringView makerName(QStringView code);

    // The engine whose project template puts this maker code and ROM ID in a
    // new game's header; empty when the pair is no template's.
    static QStringView templateEngine(QStringView maker, QStringView romId);
};

#endif
