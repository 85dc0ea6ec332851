/*
 * Prints one line per cartridge in the shared table and writes them all in one call: the name
 * left-aligned in ten columns, the capacity in whole megabits right-aligned in two (integer
 * division drops any remainder), then what the cartridge needs.
 */
#include "CartsCommand.h"

#include "FlashCartridges.h"
#include "Output.h"
#include "RomImage.h"

QString CartsCommand::summary() const
{
    return QStringLiteral("Lists the flash cartridges \"pad --cart\" pads for.");
}

int CartsCommand::run(const QStringList &, CommandContext &context)
{
    QString text;
    for (const FlashCartridge &cartridge : FlashCartridges::rows()) {
        text += QStringLiteral("%1  up to %2 Mbit  %3\n")
                    .arg(cartridge.name.toString(), -10)
                    .arg(cartridge.capacity / RomImage::BytesPerMbit, 2)
                    .arg(cartridge.needs);
    }
    context.output.write(text);
    return ExitOk;
}
