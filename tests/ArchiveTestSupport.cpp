/*
 * Writes small archives into memory with libarchive, builds test ROM images and switches the
 * calling thread's locale for a scope. makeArchive sends every written block through appendBytes
 * into one QByteArray. TestLocale puts the previous locale back when it is destroyed.
 */
#include "ArchiveTestSupport.h"

#include <archive.h>
#include <archive_entry.h>

#include <locale.h>

namespace {

// This is libarchive's write callback: the client data is the QByteArray being filled, and
// returning the full length tells libarchive that every byte was taken.
la_ssize_t appendBytes(archive *, void *target, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(target)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

} // namespace

QByteArray makeArchive(TestArchive kind, const QList<TestMember> &members)
{
    QByteArray result;
    archive *writer = archive_write_new();
    bool ok = true;
    switch (kind) {
    case TestArchive::Zip:
        ok = archive_write_set_format_zip(writer) == ARCHIVE_OK;
        break;
    case TestArchive::EncryptedZip:
        ok = archive_write_set_format_zip(writer) == ARCHIVE_OK
             && archive_write_set_options(writer, "zip:encryption=zipcrypt") == ARCHIVE_OK
             && archive_write_set_passphrase(writer, "secret") == ARCHIVE_OK;
        break;
    case TestArchive::SevenZip:
        ok = archive_write_set_format_7zip(writer) == ARCHIVE_OK;
        break;
    case TestArchive::Gzip:
        // The raw format stores a single entry's data with no name, so the gzip stream holds just
        // the compressed bytes.
        ok = archive_write_add_filter_gzip(writer) == ARCHIVE_OK && archive_write_set_format_raw(writer) == ARCHIVE_OK;
        break;
    }
    // No padding after the archive's last byte.
    ok = ok && archive_write_set_bytes_in_last_block(writer, 1) == ARCHIVE_OK;
    ok = ok && archive_write_open(writer, &result, nullptr, appendBytes, nullptr) == ARCHIVE_OK;
    for (const TestMember &member : members) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        archive_entry_copy_pathname(entry, member.name.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, member.bytes.size());
        // A name that is not UTF-8 is stored as it is, with a warning.
        ok = archive_write_header(writer, entry) >= ARCHIVE_WARN
             && archive_write_data(writer, member.bytes.constData(), size_t(member.bytes.size()))
                    == la_ssize_t(member.bytes.size());
        archive_entry_free(entry);
    }
    // Closing runs even after a failure, since it flushes the last block; a failed close also
    // fails the whole archive.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok ? result : QByteArray();
}

QByteArray makeTestImage(int size, const QByteArray &title, char fill)
{
    return tamaro_test::RomImageBuilder(std::size_t(size), uint8_t(fill))
        .fields(title.toStdString(), "01", "VTSJ", 0)
        .toByteArray();
}

TestLocale::TestLocale(const char *name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
    if (locale) {
        m_locale = locale;
        // uselocale returns the thread's previous locale, which is kept so the destructor can
        // restore it.
        m_previous = uselocale(locale);
    }
}

TestLocale::~TestLocale()
{
    if (!m_locale)
        return;
    // The old locale is restored before freeing, since freeing the locale a thread still uses is
    // undefined.
    uselocale(static_cast<locale_t>(m_previous));
    freelocale(static_cast<locale_t>(m_locale));
}
