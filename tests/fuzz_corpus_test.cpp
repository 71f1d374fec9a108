// The committed regression corpus holds every file its maker makes, exactly as it makes it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/diff_support.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

namespace fs = std::filesystem;

TEST(RegressionCorpus, IsWhatItsMakerMakes)
{
    const fs::path made = fs::path(temp_dir()) / "pcgdump-corpus";
    // The folder's name is fixed, so files left by an earlier run would otherwise be compared as
    // if they had just been made.
    fs::remove_all(made);
    const ToolRun making = run_program({PCG_MAKE_CORPUS_BIN, made.string()});
    ASSERT_EQ(making.status, 0) << making.out;

    const fs::path committed = fs::path(PCGDUMP_SOURCE_DIR) / "fuzz" / "regression";
    int files = 0;
    // The walk follows the made files, so a further file in the committed folder does not fail the
    // test.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(made)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), made);
        const fs::path theirs = committed / relative;
        ASSERT_TRUE(fs::exists(theirs)) << relative << " is missing from fuzz/regression";
        // Comparing inside EXPECT_TRUE keeps the files' raw bytes out of a failure's message.
        EXPECT_TRUE(read_whole(entry.path().string()) == read_whole(theirs.string()))
            << "fuzz/regression/" << relative.string()
            << " differs from what pcg_make_corpus makes";
    }
    // Had the maker made nothing, the loop would have checked nothing and passed.
    EXPECT_GT(files, 0);
    fs::remove_all(made);
}

}  // namespace
