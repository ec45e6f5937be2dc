/*
 * Opens libcurl at run time with dlopen, fills a table of function pointers and hands out that one
 * table. A mutex covers the whole load, and the table is published only after every function
 * resolves and global initialisation succeeds. A failure throws and publishes nothing, so the next
 * call starts over.
 */
#include "mail/CurlLibrary.h"

#include "mail/MailAddress.h"

#include <QString>

#include <dlfcn.h>

#include <mutex>

namespace CurlLibrary {
namespace {
std::mutex GLoading;
const TCurlLibrary* GLoaded = nullptr;

// Function is deduced from the pointer passed in, so nothing checks that pointer's signature
// against the symbol.
template <typename Function> void Resolve(void* Library, const char* Name, Function& Into)
{
    void* address = dlsym(Library, Name);
    if (!address)
        throw EMailError(QStringLiteral("Mail cannot be sent: the function %1 is missing from %2.")
                             .arg(QLatin1String(Name), QLatin1String(LORVANE_CURL_SONAME)));
    Into = reinterpret_cast<Function>(address);
}
} // namespace

const TCurlLibrary& Get()
{
    const std::lock_guard lock(GLoading);
    if (GLoaded)
        return *GLoaded;
    // Kept loaded for the life of the process: libcurl cannot be unloaded once initialised.
    void* library = dlopen(LORVANE_CURL_SONAME, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        throw EMailError(QStringLiteral("Mail cannot be sent: %1 cannot be loaded (%2).")
                             .arg(QLatin1String(LORVANE_CURL_SONAME), QString::fromLocal8Bit(dlerror())));
    // A failed attempt can leave this half filled; no caller sees it while GLoaded is null.
    static TCurlLibrary api;
    CURLcode (*globalInit)(long) = nullptr;
    Resolve(library, "curl_global_init", globalInit);
    Resolve(library, "curl_easy_init", api.EasyInit);
    Resolve(library, "curl_easy_setopt", api.EasySetopt);
    Resolve(library, "curl_easy_perform", api.EasyPerform);
    Resolve(library, "curl_easy_cleanup", api.EasyCleanup);
    Resolve(library, "curl_easy_strerror", api.EasyStrerror);
    Resolve(library, "curl_url", api.Url);
    Resolve(library, "curl_url_set", api.UrlSet);
    Resolve(library, "curl_url_cleanup", api.UrlCleanup);
    Resolve(library, "curl_slist_append", api.SlistAppend);
    Resolve(library, "curl_slist_free_all", api.SlistFreeAll);
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw EMailError(QStringLiteral("Mail cannot be sent: %1 cannot be initialised.")
                             .arg(QLatin1String(LORVANE_CURL_SONAME)));
    GLoaded = &api;
    return api;
}

bool IsLoaded()
{
    // RTLD_NOLOAD yields a handle only if the library is already resident. That handle counts as a
    // reference, which dlclose gives back. A true result does not prove that Get succeeded.
    void* library = dlopen(LORVANE_CURL_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}
} // namespace CurlLibrary
