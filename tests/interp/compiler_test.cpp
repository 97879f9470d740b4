// The compiler on images that no builder would write.
#include "interp/compiler.h"
#include "interp/flow.h"

#include <gtest/gtest.h>

#include <string>

#include "image/loader.h"
#include "core/exec.h"
#include "support/tree_builder.h"

using namespace kv;

namespace {

// An image whose PROGRAM is one body holding a chain of `depth` items, each
// the only child of the one above, their IDs taken in turn from `ids`, with a
// break at the bottom.
std::string nested_image(int32_t depth, std::initializer_list<int32_t> ids) {
    ChunkSet chunks;
    std::string& p = chunks[kChunkProgram].bytes;
    put_tree_item(p, {kHasChildren, kTableImport, 0, -1, -1, -1, -1, 47});
    for (int32_t i = 0; i < depth; ++i) {
        const int32_t id = *(ids.begin() + i % ids.size());
        put_tree_item(p, {kHasChildren, kTableImport, 0, -1, -1, -1, -1, id});
    }
    put_tree_item(p, {0, kTableImport, 0, -1, -1, -1, -1, 9});  // break
    chunks[kChunkProgram].count = static_cast<uint32_t>(depth + 2);
    return assemble_image(chunks);
}

class CompilerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        reset_exec();
        unload_program();
    }
    void compile(const std::string& block) {
        image_bytes = block;
        Result<ProgramImage> r = ProgramImage::read(
            {reinterpret_cast<const uint8_t*>(image_bytes.data()), image_bytes.size()});
        ASSERT_TRUE(r.ok()) << r.error();
        image = std::move(*r);
        unload_program();
        load_program(image);
        compile_program();
    }
    std::string image_bytes;
    ProgramImage image;
};

// Groups are flattened at any depth; a million of them must not exhaust the
// stack, and the break at the bottom is still found.
TEST_F(CompilerTest, DeeplyNestedGroupsAreWalkedWithoutRecursion) {
    compile(nested_image(1000000, {1}));
    // The body's one command, the break, stands alone: a call tests the
    // interrupt flags before a body, so no single item is needed in front.
    ASSERT_EQ(exec_count(), 1);
    EXPECT_EQ(exec_item(0).fn.command, op_break);
}

// Items nested past the depth limit are dropped like any invalid item.
TEST_F(CompilerTest, NestingDeeperThanTheLimitIsDropped) {
    // if, then, if, then ...: each if nests the next in its then-branch.
    compile(nested_image(400000, {2, 4}));
    // Each level kept is the if, its default condition, its then list and
    // its empty else; the levels past the limit are gone.
    EXPECT_GT(exec_count(), kMaxCompileDepth);
    EXPECT_LE(exec_count(), 4 * kMaxCompileDepth + 1);
}

TEST_F(CompilerTest, WithoutLocalFunctionsTheProgramStartsAtItemZero) {
    compile(nested_image(0, {1}));
    EXPECT_EQ(run().start_index, 0);
}

}  // namespace
