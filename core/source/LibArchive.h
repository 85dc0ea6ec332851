// The functions of libarchive the archive reader calls, bound from the
// system's libarchive.so.13 at the first archive read (LazyLibrary), so the
// programs do not link it.
#ifndef LIBARCHIVE_H
#define LIBARCHIVE_H

#include "LazyLibrary.h"

#include <archive.h>
#include <archive_entry.h>

class LibArchive
{
public:
    static constexpr const char *Soname = "libarchive.so.13";

    // The binding every reader shares, made at the first call (from any
    // thread, once) and kept for the process.
    static const LibArchive &instance();

    // A binding of its own to the library soname (tests bind to one that is missing).
    explicit LibArchive(const char *soname);

    // Empty when every function below is bound; else one line: "archives
    // cannot be read: ...".
    const QString &problem() const { return m_library.problem(); }

    decltype(&::archive_read_new) archive_read_new = nullptr;
    decltype(&::archive_read_free) archive_read_free = nullptr;
    decltype(&::archive_read_support_filter_gzip) archive_read_support_filter_gzip = nullptr;
    decltype(&::archive_read_support_format_raw) archive_read_support_format_raw = nullptr;
    decltype(&::archive_read_support_format_zip) archive_read_support_format_zip = nullptr;
    decltype(&::archive_read_support_format_7zip) archive_read_support_format_7zip = nullptr;
    decltype(&::archive_read_open_filename) archive_read_open_filename = nullptr;
    decltype(&::archive_read_open_memory) archive_read_open_memory = nullptr;
    decltype(&::archive_read_next_header) archive_read_next_header = nullptr;
    decltype(&::archive_read_data) archive_read_data = nullptr;
    decltype(&::archive_read_has_encrypted_entries) archive_read_has_encrypted_entries = nullptr;
    decltype(&::archive_filter_code) archive_filter_code = nullptr;
    decltype(&::archive_format) archive_format = nullptr;
    decltype(&::archive_error_string) archive_error_string = nullptr;
    decltype(&::archive_entry_filetype) archive_entry_filetype = nullptr;
    decltype(&::archive_entry_pathname) archive_entry_pathname = nullptr;
    decltype(&::archive_entry_pathname_utf8) archive_entry_pathname_utf8 = nullptr;
    decltype(&::archive_entry_size_is_set) archive_entry_size_is_set = nullptr;
    decltype(&::archive_entry_size) archive_entry_size = nullptr;
    decltype(&::archive_entry_is_encrypted) archive_entry_is_encrypted = nullptr;

private:
    LazyLibrary m_library;
};

#endif
