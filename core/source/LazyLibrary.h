// A library of the system bound by its soname when it is first needed,
// instead of linked: a program that never reads an archive or computes a
// digest never maps libarchive or libcrypto (and all they pull in), and starts
// as quickly as one that does not use them at all.
//
// The library is opened when the object is made and stays loaded for the rest
// of the process (functions bound from it may still run elsewhere). Where it
// is missing, or lacks a function, problem() is one line saying what cannot
// be done and why: "archives cannot be read: libarchive.so.13: cannot open
// shared object file: No such file or directory".
#ifndef LAZYLIBRARY_H
#define LAZYLIBRARY_H

#include <QString>

class LazyLibrary
{
public:
    // Opens the library soname; unavailable is what cannot be done without
    // it, the start of problem().
    LazyLibrary(const char *soname, const QString &unavailable);
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // Sets function to the library's function of that name, or to null, with
    // problem() set, where there is none (or the library did not open).
    template <typename Function>
    void bind(Function *&function, const char *name)
    {
        function = reinterpret_cast<Function *>(symbol(name));
    }

    // Empty when the library opened and every function bound was found.
    const QString &problem() const { return m_problem; }

private:
    void *symbol(const char *name);
    void fail(const char *error);

    void *m_handle = nullptr;
    QString m_unavailable;
    QString m_problem;
};

#endif
