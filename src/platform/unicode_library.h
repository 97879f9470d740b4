#pragma once
// The few ICU calls the runtime makes (case mapping and folding, the locale
// order of texts), through a library loaded on their first use: ICU's
// libraries are large and relocated in full when loaded, so a program that
// never changes case or compares texts by locale does not pay for them at
// start-up. Without ICU on the machine, case mapping and folding leave
// characters as they are and no collator opens (the callers have an order
// of their own for that case).
#include <unicode/ucol.h>
#include <unicode/utypes.h>

namespace kv::unicode {

UChar32 fold_case(UChar32 c, uint32_t options);
UChar32 to_upper(UChar32 c);
UChar32 to_lower(UChar32 c);
// Null, with a failure status, when ICU cannot be loaded.
UCollator* open_collator(const char* locale, UErrorCode* status);
void close_collator(UCollator* collator);
UCollationResult compare(const UCollator* collator, const UChar* a, int32_t a_length,
                         const UChar* b, int32_t b_length);

// Whether ICU has been loaded (for the tests of start-up).
bool loaded();

}  // namespace kv::unicode
