#pragma once

#include <curl/curl.h>

// libcurl, loaded when the first message is sent rather than with the program: only mail needs it, and
// it brings its TLS, name-service and protocol libraries along. The functions the SMTP client calls,
// resolved from the one library the program was built against (its soname).
struct TCurlLibrary
{
    CURL* (*EasyInit)() = nullptr;
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*EasyPerform)(CURL*) = nullptr;
    void (*EasyCleanup)(CURL*) = nullptr;
    const char* (*EasyStrerror)(CURLcode) = nullptr;
    CURLU* (*Url)() = nullptr;
    CURLUcode (*UrlSet)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
    void (*UrlCleanup)(CURLU*) = nullptr;
    curl_slist* (*SlistAppend)(curl_slist*, const char*) = nullptr;
    void (*SlistFreeAll)(curl_slist*) = nullptr;
};

namespace CurlLibrary {
// The library, loaded and initialised (curl_global_init) on the first call, kept until the process
// ends. Throws EMailError naming what is missing when the library or one of its functions cannot be
// loaded; a later call tries again.
const TCurlLibrary& Get();
// Whether the library is loaded in this process (by Get, or by anything else).
bool IsLoaded();
} // namespace CurlLibrary
