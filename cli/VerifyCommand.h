// tamaro verify: checks each image against DAT files and tells which entries
// of the DATs are present and which are missing.
#ifndef VERIFYCOMMAND_H
#define VERIFYCOMMAND_H

#include "Command.h"

#include "DatSet.h"

class VerifyCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("verify"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    // Checks the --fixdat name: not "-", a regular file or none where the
    // folder exists, and none of the DATs or images the run reads.
    bool checkFixDat(const QStringList &dats, const QStringList &images, QString *error) const;

    bool m_json = false;
    bool m_listMissing = true;
    QString m_fixDatPath;
    // The DAT found where MAME's list is installed, when no --dat was given.
    QString m_defaultDat;
    DatSet m_dats;
};

#endif
