/*
 * Binds each libarchive function the reader calls into the member of the same name; a function not
 * found leaves its member null and sets problem().
 */
#include "LibArchive.h"

const LibArchive &LibArchive::instance()
{
    // A function-local static is built once, even when first called from several threads at once,
    // and lives until the process ends.
    static const LibArchive library(Soname);
    return library;
}

LibArchive::LibArchive(const char *soname) : m_library(soname, QStringLiteral("archives cannot be read"))
{
// The member's own name becomes the symbol looked up, so a member and the function bound to it
// cannot disagree.
#define TAMARO_BIND(name) m_library.bind(name, #name)
    TAMARO_BIND(archive_read_new);
    TAMARO_BIND(archive_read_free);
    TAMARO_BIND(archive_read_support_filter_gzip);
    TAMARO_BIND(archive_read_support_format_raw);
    TAMARO_BIND(archive_read_support_format_zip);
    TAMARO_BIND(archive_read_support_format_7zip);
    TAMARO_BIND(archive_read_open_filename);
    TAMARO_BIND(archive_read_open_memory);
    TAMARO_BIND(archive_read_next_header);
    TAMARO_BIND(archive_read_data);
    TAMARO_BIND(archive_read_has_encrypted_entries);
    TAMARO_BIND(archive_filter_code);
    TAMARO_BIND(archive_format);
    TAMARO_BIND(archive_error_string);
    TAMARO_BIND(archive_entry_filetype);
    TAMARO_BIND(archive_entry_pathname);
    TAMARO_BIND(archive_entry_pathname_utf8);
    TAMARO_BIND(archive_entry_size_is_set);
    TAMARO_BIND(archive_entry_size);
    TAMARO_BIND(archive_entry_is_encrypted);
#undef TAMARO_BIND
}
