/*
 * Reaches ICU through function pointers looked up at run time instead of direct calls. The first
 * wrapper call opens the libraries and fills one table, which is kept for the life of the process.
 * Where a function was not found, case mapping returns the character unchanged, and opening a
 * collator fails with an error status.
 */
#include "platform/unicode_library.h"

#include <dlfcn.h>
#include <unicode/uchar.h>

namespace kv::unicode {

namespace {

// ICU's functions carry its version in their names (u_foldCase_72): the
// headers name them so, and so do we.
#define KV_NAME_TEXT(name) #name
// The extra step lets the argument expand before # quotes it; quoting directly would give
// u_foldCase without its version suffix.
#define KV_ICU_NAME(name) KV_NAME_TEXT(name)

struct Calls {
    decltype(&::u_foldCase) fold_case = nullptr;
    decltype(&::u_toupper) to_upper = nullptr;
    decltype(&::u_tolower) to_lower = nullptr;
    decltype(&::ucol_open) open = nullptr;
    decltype(&::ucol_close) close = nullptr;
    decltype(&::ucol_strcoll) strcoll = nullptr;
};

void* open_library(const char* name) {
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

template <class F>
void find(void* library, const char* name, F& f) {
    if (library) f = reinterpret_cast<F>(dlsym(library, name));
}

const Calls& calls() {
    static const Calls c = [] {
        Calls k;
        // The library must be of the same ICU version as the headers, because the names looked up
        // below carry that version.
        void* common = open_library("libicuuc.so." U_ICU_VERSION_SHORT);
        void* i18n = open_library("libicui18n.so." U_ICU_VERSION_SHORT);
        find(common, KV_ICU_NAME(u_foldCase), k.fold_case);
        find(common, KV_ICU_NAME(u_toupper), k.to_upper);
        find(common, KV_ICU_NAME(u_tolower), k.to_lower);
        find(i18n, KV_ICU_NAME(ucol_open), k.open);
        find(i18n, KV_ICU_NAME(ucol_close), k.close);
        find(i18n, KV_ICU_NAME(ucol_strcoll), k.strcoll);
        // The collator functions count as one set: if one is missing, open is cleared, so no
        // collator is made that could not be compared or closed.
        if (!k.open || !k.close || !k.strcoll) k.open = nullptr;
        return k;
    }();
    return c;
}

bool g_loaded = false;

const Calls& loaded_calls() {
    // Set on the attempt, whether or not the libraries were found.
    g_loaded = true;
    return calls();
}

}  // namespace

UChar32 fold_case(UChar32 c, uint32_t options) {
    const Calls& k = loaded_calls();
    return k.fold_case ? k.fold_case(c, options) : c;
}

UChar32 to_upper(UChar32 c) {
    const Calls& k = loaded_calls();
    return k.to_upper ? k.to_upper(c) : c;
}

UChar32 to_lower(UChar32 c) {
    const Calls& k = loaded_calls();
    return k.to_lower ? k.to_lower(c) : c;
}

UCollator* open_collator(const char* locale, UErrorCode* status) {
    const Calls& k = loaded_calls();
    if (!k.open) {
        *status = U_MISSING_RESOURCE_ERROR;
        return nullptr;
    }
    return k.open(locale, status);
}

void close_collator(UCollator* collator) {
    const Calls& k = loaded_calls();
    if (collator && k.close) k.close(collator);
}

UCollationResult compare(const UCollator* collator, const UChar* a, int32_t a_length,
                         const UChar* b, int32_t b_length) {
    // There is no null check here: a collator from open_collator implies that strcoll was found.
    return loaded_calls().strcoll(collator, a, a_length, b, b_length);
}

bool loaded() {
    return g_loaded;
}

}  // namespace kv::unicode
