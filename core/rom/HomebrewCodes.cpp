#include "HomebrewCodes.h"

#include <array>

namespace {

struct MakerRow
{
    QStringView code;
    QStringView name;
};

struct TemplateRow
{
    QStringView maker;
    QStringView romId;
    QStringView engine;
};

// VUEngine's starter project ("VUEngine-Barebone") gives the maker code "VU";
// its ROM ID is "V", the two-letter game ID and the language letter "M": "VB"
// in its RomInfo ("VVBM"), "XX" in the later ROM.json and romHeader.json
// ("VXXM").
const std::array<MakerRow, 1> makers = {{
    {u"VU", u"VUEngine"},
}};

const std::array<TemplateRow, 2> templates = {{
    {u"VU", u"VVBM", u"VUEngine"},
    {u"VU", u"VXXM", u"VUEngine"},
}};

} // namespace

QStringView HomebrewCodes::makerName(QStringView code)
{
    for (const MakerRow &row : makers) {
        if (row.code == code)
            return row.name;
    }
    return {};
}

QStringView HomebrewCodes::templateEngine(QStringView maker, QStringView romId)
{
    for (const TemplateRow &row : templates) {
        if (row.maker == maker && row.romId == romId)
            return row.engine;
    }
    return {};
}
