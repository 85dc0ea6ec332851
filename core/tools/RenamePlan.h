// Renaming files to the names a DAT gives them: each file keeps its folder,
// no file is ever overwritten, and names that collide with each other, that
// exist already or that the file system would not take are refused.
#ifndef RENAMEPLAN_H
#define RENAMEPLAN_H

#include <QByteArray>
#include <QList>
#include <QString>

class RenamePlan
{
public:
    enum class Verdict {
        Rename,       // to be renamed, or renamed by apply()
        AlreadyNamed, // the file has the name already
        Refused,      // problem says why
    };

    struct Item
    {
        // The file's path as the file system takes it, and the new name.
        QByteArray path;
        QString newName;
        // The new path: the file's folder and the new name.
        QByteArray newPath;
        Verdict verdict = Verdict::Rename;
        QString problem;
    };

    // Adds a file to rename to newName in its own folder. Checked at once
    // against the file system and the items already added.
    void add(const QByteArray &path, const QString &newName);
    // Renames every item still to be renamed, never over an existing file;
    // an item that fails becomes Refused with its problem. Returns false when
    // any item is refused.
    bool apply();

    const QList<Item> &items() const { return m_items; }

    // Why name cannot be a file name, or empty: empty, "." or "..", a first
    // "." (the file would be hidden, left out of every folder walk), a path
    // separator ("/" or "\"), a control character, or longer than 255 bytes.
    static QString nameProblem(const QString &name);
    // The name for an archive holding one image the DAT names romName:
    // "Game (USA).vb" in "x.zip" gives "Game (USA).zip"; a .gz file, which
    // holds one file by its name, gives "Game (USA).vb.gz".
    static QString archiveName(const QString &romName, const QByteArray &archivePath);

private:
    QList<Item> m_items;
};

#endif
