// The element reference in docs/ is the page that the generator prints from the
// catalogue, the registered compile forms and the meanings table: an element
// registered, renamed or given new operands shows there at once.
#include <gtest/gtest.h>

#include <string>

#include "support/run_process.h"

namespace kv {
namespace {

TEST(ElementsDoc, ThePageInDocsIsTheOneTheCatalogueGives) {
    const auto page = test::run_process(KOVRA_ELEMENTS_DOC_EXE);
    ASSERT_EQ(page.status, 0) << "every element needs a line in src/tools/elements_doc/element_meanings.h: "
                              << page.err;
    const std::string committed =
        test::read_file(std::string(KOVRA_SOURCE_DIR) + "/docs/elements.md");
    EXPECT_TRUE(page.out == committed)
        << "docs/elements.md differs from the catalogue; regenerate it with "
           "build/src/kovra_elements_doc > docs/elements.md";
}

}  // namespace
}  // namespace kv
