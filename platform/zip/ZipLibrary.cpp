/*
 * Loads libzip at run time on first use and hands callers a table of its function pointers, so the
 * program needs no link to the library. The first call of Get opens the library and fills the
 * table under a mutex; later calls take the published pointer without locking. Failures surface as
 * EZipError, and a later call then tries again from the start. IsLoaded only looks and never
 * causes a load.
 */
#include "zip/ZipLibrary.h"

#include "zip/ZipArchive.h"

#include <QString>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace ZipLibrary {
namespace {
std::mutex GLoading;
// Stays null until every function is resolved, so a non-null value means a complete table.
std::atomic<const TZipLibrary*> GLoaded{nullptr};

// Function is deduced from the field passed in. The cast is unchecked, so the field's type must
// match the library's own signature.
template <typename Function> void Resolve(void* Library, const char* Name, Function& Into)
{
    void* address = dlsym(Library, Name);
    if (!address)
        throw ZipArchive::EZipError(
            ZipArchive::TZipFailure::Failed,
            QStringLiteral("Archives cannot be made or read: the function %1 is missing from %2.")
                .arg(QLatin1String(Name), QLatin1String(LORVANE_ZIP_SONAME)));
    Into = reinterpret_cast<Function>(address);
}
} // namespace

const TZipLibrary& Get()
{
    if (const TZipLibrary* loaded = GLoaded.load(std::memory_order_acquire))
        return *loaded;
    const std::lock_guard lock(GLoading);
    // Another thread may have finished loading while this one waited. The mutex already orders the
    // memory here, so a relaxed load is enough.
    if (const TZipLibrary* loaded = GLoaded.load(std::memory_order_relaxed))
        return *loaded;
    // Kept loaded for the life of the process, as a linked library would be.
    void* library = dlopen(LORVANE_ZIP_SONAME, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        throw ZipArchive::EZipError(
            ZipArchive::TZipFailure::Failed,
            QStringLiteral("Archives cannot be made or read: %1 cannot be loaded (%2).")
                .arg(QLatin1String(LORVANE_ZIP_SONAME), QString::fromLocal8Bit(dlerror())));
    // Static, because callers keep references to it. If a Resolve below throws, GLoaded stays null
    // and the next call fills the same table again.
    static TZipLibrary api;
    Resolve(library, "zip_open", api.Open);
    Resolve(library, "zip_close", api.Close);
    Resolve(library, "zip_discard", api.Discard);
    Resolve(library, "zip_strerror", api.StrError);
    Resolve(library, "zip_get_error", api.GetError);
    Resolve(library, "zip_error_init_with_code", api.ErrorInitWithCode);
    Resolve(library, "zip_error_strerror", api.ErrorStrError);
    Resolve(library, "zip_error_fini", api.ErrorFini);
    Resolve(library, "zip_error_code_zip", api.ErrorCodeZip);
    Resolve(library, "zip_dir_add", api.DirAdd);
    Resolve(library, "zip_source_file", api.SourceFile);
    Resolve(library, "zip_source_free", api.SourceFree);
    Resolve(library, "zip_file_add", api.FileAdd);
    Resolve(library, "zip_set_file_compression", api.SetFileCompression);
    Resolve(library, "zip_file_set_encryption", api.FileSetEncryption);
    Resolve(library, "zip_file_set_external_attributes", api.FileSetExternalAttributes);
    Resolve(library, "zip_file_get_external_attributes", api.FileGetExternalAttributes);
    Resolve(library, "zip_set_default_password", api.SetDefaultPassword);
    Resolve(library, "zip_get_num_entries", api.GetNumEntries);
    Resolve(library, "zip_stat_init", api.StatInit);
    Resolve(library, "zip_stat_index", api.StatIndex);
    Resolve(library, "zip_fopen_index", api.FopenIndex);
    Resolve(library, "zip_fread", api.Fread);
    Resolve(library, "zip_fclose", api.Fclose);
    Resolve(library, "zip_file_get_error", api.FileGetError);
    Resolve(library, "zip_file_strerror", api.FileStrError);
    Resolve(library, "zip_open_from_source", api.OpenFromSource);
    Resolve(library, "zip_source_function_create", api.SourceFunctionCreate);
    Resolve(library, "zip_source_seek_compute_offset", api.SourceSeekComputeOffset);
    Resolve(library, "zip_error_init", api.ErrorInit);
    Resolve(library, "zip_error_set", api.ErrorSet);
    Resolve(library, "zip_error_to_data", api.ErrorToData);
    // Must come last: the release store pairs with the acquire load above, making the filled
    // fields visible to threads that skip the lock.
    GLoaded.store(&api, std::memory_order_release);
    return api;
}

bool IsLoaded()
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, whoever loaded
    // it. That handle counts as a reference, hence the dlclose.
    void* library = dlopen(LORVANE_ZIP_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}
} // namespace ZipLibrary
