/*
 * Yields the files under one starting folder depth first, one per call, by keeping a stack of
 * levels, each holding one folder's sorted listing and a cursor into it. next() lists the starting
 * folder on its first call, then advances the top level's cursor, pushing a new level for each
 * subfolder and popping a level once its listing is used up, so a subfolder's files come at the
 * subfolder's place. enter() is the only code that reads a directory, and it reports a failure as
 * problem text instead of pushing a level.
 */
#include "FolderWalk.h"

#include "NonImageFiles.h"
#include "PathKind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>

namespace {

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    // Avoids a doubled slash: "a/" with "b" and "a" with "b" both give "a/b".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

FolderWalk::FolderWalk(const QByteArray &path)
    : m_start(path)
{
}

QString FolderWalk::enter(const QByteArray &folder)
{
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return QStringLiteral("cannot list the folder: ") + QString::fromLocal8Bit(std::strerror(errno));
    Level level{folder, {}, 0};
    // readdir returns null both at the end and on an error, so errno is cleared first and only a
    // changed errno tells the two apart.
    errno = 0;
    while (const dirent *entry = readdir(dir)) {
        // Hidden entries, and "." and "..", are not part of the collection.
        if (entry->d_name[0] != '.')
            level.names.append(QByteArray(entry->d_name));
        // Cleared again after each entry so that the errno seen after the loop is the one set by
        // the final readdir call.
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    if (error != 0)
        return QStringLiteral("cannot list the folder: ") + QString::fromLocal8Bit(std::strerror(error));
    std::sort(level.names.begin(), level.names.end());
    m_stack.push_back(std::move(level));
    return {};
}

std::optional<FolderWalk::Entry> FolderWalk::next()
{
    if (!m_started) {
        m_started = true;
        // When the starting folder cannot be listed, its problem is given once and the stack stays
        // empty, so the following call returns nothing.
        const QString problem = enter(m_start);
        if (!problem.isEmpty())
            return Entry{m_start, problem};
    }
    while (!m_stack.empty()) {
        Level &level = m_stack.back();
        // A used-up level is popped, and the walk resumes in the parent at the entry after the
        // subfolder.
        if (level.at == level.names.size()) {
            m_stack.pop_back();
            continue;
        }
        const QByteArray name = level.names[level.at++];
        const QByteArray path = joined(level.folder, name);
        const PathKind::Kind kind = PathKind::of(path);
        if (kind == PathKind::Missing || kind == PathKind::Unknown)
            return Entry{path, {}}; // gone since the listing: reading it says so
        if (kind == PathKind::Folder) {
            const QString problem = enter(path);
            // Nothing was pushed for the failing subfolder, so the walk goes on with its siblings.
            if (!problem.isEmpty())
                return Entry{path, problem};
            continue;
        }
        if (kind == PathKind::LinkToFolder)
            continue; // a link to a folder is not followed
        if (NonImageFiles::matches(name)) {
            ++m_skipped;
            continue;
        }
        return Entry{path, {}};
    }
    return std::nullopt;
}
