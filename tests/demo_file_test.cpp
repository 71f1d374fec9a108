// The bundled demo file is exactly what the project's generator makes.
#include <string>

#include <gtest/gtest.h>

#include "tests/diff_support.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

TEST(DemoFile, IsWhatTheGeneratorMakes)
{
    const std::string made = temp_path("demo");
    const ToolRun generated_run = run_program({PCG_GENERATE_BIN, made});
    ASSERT_EQ(generated_run.status, 0) << generated_run.out;
    const std::string committed = read_whole(demo_path());
    const std::string generated = read_whole(made);
    std::remove(made.c_str());
    // Adds up to 14212 bytes: 88 of header, 66 names of 10, 120 drum entries of 22 and 66 programs
    // of 164.
    EXPECT_EQ(committed.size(), 88u + 66 * 10 + 120 * 22 + 66 * 164);
    // Compared as a bool, so a mismatch prints this message alone and not two binary strings.
    EXPECT_TRUE(committed == generated) << "examples/demo.pcg differs from the generator's output";
}

}  // namespace
