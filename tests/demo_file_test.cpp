// The bundled demo file is exactly what the project's generator makes.
#include <string>

#include <gtest/gtest.h>

#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

TEST(DemoFile, IsWhatTheGeneratorMakes)
{
    const std::string made = testing::TempDir() + "pcgdump-demo.pcg";
    const std::string command = std::string(PCG_GENERATE_BIN) + " '" + made + "'";
    // The project's own generator, at its build path, on a path the test made.
    ASSERT_EQ(std::system(command.c_str()), 0);  // NOLINT(cert-env33-c)
    const std::string committed = read_whole(demo_path());
    const std::string generated = read_whole(made);
    std::remove(made.c_str());
    EXPECT_EQ(committed.size(), 88u + 66 * 10 + 120 * 22 + 66 * 164);
    EXPECT_TRUE(committed == generated) << "examples/demo.pcg differs from the generator's output";
}

}  // namespace
