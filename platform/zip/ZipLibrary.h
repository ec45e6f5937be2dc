#pragma once

#include <zip.h>

// libzip, loaded when the first archive is made or read rather than with the program: a start opens
// none, and libzip brings its cryptography and compression libraries along. The functions the archives
// call, resolved from the one library the program was built against (its soname).
struct TZipLibrary
{
    decltype(&::zip_open) Open = nullptr;
    decltype(&::zip_close) Close = nullptr;
    decltype(&::zip_discard) Discard = nullptr;
    decltype(&::zip_strerror) StrError = nullptr;
    decltype(&::zip_get_error) GetError = nullptr;
    decltype(&::zip_error_init_with_code) ErrorInitWithCode = nullptr;
    decltype(&::zip_error_strerror) ErrorStrError = nullptr;
    decltype(&::zip_error_fini) ErrorFini = nullptr;
    decltype(&::zip_error_code_zip) ErrorCodeZip = nullptr;
    decltype(&::zip_dir_add) DirAdd = nullptr;
    decltype(&::zip_source_file) SourceFile = nullptr;
    decltype(&::zip_source_free) SourceFree = nullptr;
    decltype(&::zip_file_add) FileAdd = nullptr;
    decltype(&::zip_set_file_compression) SetFileCompression = nullptr;
    decltype(&::zip_file_set_encryption) FileSetEncryption = nullptr;
    decltype(&::zip_file_set_external_attributes) FileSetExternalAttributes = nullptr;
    decltype(&::zip_file_get_external_attributes) FileGetExternalAttributes = nullptr;
    decltype(&::zip_set_default_password) SetDefaultPassword = nullptr;
    decltype(&::zip_get_num_entries) GetNumEntries = nullptr;
    decltype(&::zip_stat_init) StatInit = nullptr;
    decltype(&::zip_stat_index) StatIndex = nullptr;
    decltype(&::zip_fopen_index) FopenIndex = nullptr;
    decltype(&::zip_fread) Fread = nullptr;
    decltype(&::zip_fclose) Fclose = nullptr;
    decltype(&::zip_file_get_error) FileGetError = nullptr;
    decltype(&::zip_file_strerror) FileStrError = nullptr;
    decltype(&::zip_open_from_source) OpenFromSource = nullptr;
    decltype(&::zip_source_function_create) SourceFunctionCreate = nullptr;
    decltype(&::zip_source_seek_compute_offset) SourceSeekComputeOffset = nullptr;
    decltype(&::zip_error_init) ErrorInit = nullptr;
    decltype(&::zip_error_set) ErrorSet = nullptr;
    decltype(&::zip_error_to_data) ErrorToData = nullptr;
};

namespace ZipLibrary {
// The library, loaded on the first call and kept until the process ends. Throws EZipError naming what
// is missing when the library or one of its functions cannot be loaded; a later call tries again.
const TZipLibrary& Get();
// Whether the library is loaded in this process (by Get, or by anything else).
bool IsLoaded();
} // namespace ZipLibrary
