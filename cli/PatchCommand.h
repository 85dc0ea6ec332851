// tamaro patch: applies IPS, UPS and BPS patches, makes them, and tells what
// a patch holds.
#ifndef PATCHCOMMAND_H
#define PATCHCOMMAND_H

#include "Command.h"
#include "DatSet.h"
#include "PatchInfo.h"

#include <QByteArray>

#include <optional>

class Patch;

class PatchCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("patch"); }
    QString summary() const override;
    QString arguments() const override { return QStringLiteral("ACTION FILE..."); }
    QString argumentsHelp() const override
    {
        return QStringLiteral("apply ROM PATCH, make ORIGINAL MODIFIED or info PATCH...");
    }
    QString details() const override;
    QString missingFilesText() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    enum class Action { Apply, Make, Info };

    int apply(const QString &romPath, const QString &patchPath, CommandContext &context);
    int make(const QString &originalPath, const QString &modifiedPath, CommandContext &context);
    int info(const QStringList &patchPaths, CommandContext &context);

    // The image at path ("-": standard input), up to 16 MiB; nothing, the
    // problem reported, when it cannot be read.
    static std::optional<QByteArray> readImage(const QString &path, CommandContext &context);
    // The patch file at path, read and checked; nothing, the problem reported
    // (in JSON also as an error object), when it is no patch or a damaged one.
    // rom, when given, is the image the patch is to be applied to, for the
    // message when the two were given the wrong way round.
    static std::optional<Patch> readPatch(const QString &path, CommandContext &context,
                                          const QByteArray *rom = nullptr);
    // Writes bytes to m_outputPath ("-": standard output) through a temporary
    // file; reports the problem and returns false when it cannot.
    bool writeOutput(const QByteArray &bytes, CommandContext &context) const;
    // The line naming the DAT entry an image is ("dat before: GAME (ROM)").
    QString datLine(const QString &label, const QByteArray &image) const;

    Action m_action = Action::Info;
    QString m_outputPath;
    bool m_dryRun = false;
    bool m_ignoreChecksum = false;
    bool m_json = false;
    std::optional<PatchInfo::Format> m_format;
    DatSet m_dats;
};

#endif
