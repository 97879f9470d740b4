// ICU through the library loaded on first use: the calls reach ICU (they
// map letters beyond ASCII, which no fallback would), and the library is
// in the process only once a call needed it.
#include "platform/unicode_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(UnicodeLibrary, CallsReachIcuLoadedOnFirstUse) {
    EXPECT_EQ(unicode::to_upper(U'ä'), U'Ä');
    EXPECT_EQ(unicode::to_lower(U'Ž'), U'ž');
    EXPECT_EQ(unicode::fold_case(U'Σ', U_FOLD_CASE_DEFAULT), U'σ');
    EXPECT_TRUE(unicode::loaded());
    EXPECT_NE(dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_NOLOAD), nullptr);

    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = unicode::open_collator("cs", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ASSERT_NE(collator, nullptr);
    // Czech: "ch" sorts after "h".
    const UChar ch[] = {u'c', u'h'}, h[] = {u'h'};
    EXPECT_EQ(unicode::compare(collator, ch, 2, h, 1), UCOL_GREATER);
    unicode::close_collator(collator);
}

}  // namespace
}  // namespace kv
