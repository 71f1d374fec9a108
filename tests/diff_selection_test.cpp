// The comparison limited by a selection, in-process through diff_paths: the listings left out
// and the programs not chosen by label are not compared, and the header only with the whole
// file.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "diff/diff.h"
#include "tests/diff_support.h"
#include "tests/pcg_image.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

struct Captured {
    std::string out;
    int status;
};

// Runs the comparison of the small pair with this selection, its standard output caught in a
// file of the test's.
Captured compare_small_pair(const Selection& selection)
{
    const TempFile old_file(small_pair_old());
    const TempFile new_file(small_pair_new());
    const std::string out_path = temp_path("selection-out");
    const int saved = stdout_to_file(out_path);
    Captured captured{
        "", diff_paths(old_file.path().c_str(), new_file.path().c_str(), selection, false)};
    stdout_back(saved);
    const std::string text = read_whole(out_path);
    std::remove(out_path.c_str());
    // The file lines name temporary paths; what follows them is the selection's.
    const std::size_t second = text.find('\n', text.find('\n') + 1);
    captured.out = second == std::string::npos ? text : text.substr(second + 1);
    return captured;
}

// A selection of the listings, without programs chosen by label.
Selection listings(bool names, bool drums, bool programs)
{
    Selection selection;
    selection.names = names;
    selection.drums = drums;
    selection.programs = programs;
    return selection;
}

// The program data alone, for the programs of these labels' slots (D11 is 0, D13 is 2).
Selection programs_labelled(std::initializer_list<int> slots)
{
    Selection selection = listings(false, false, true);
    selection.by_label = true;
    for (const int slot : slots) selection.label_chosen[slot] = true;
    return selection;
}

TEST(DiffSelection, TheListingsLeftOutAreNotCompared)
{
    const Captured names = compare_small_pair(listings(true, false, false));
    EXPECT_EQ(names.out, "\nPROGRAM NAMES\nnames D12 name: \"Beta\" -> \"Bravo\"\n");
    EXPECT_EQ(names.status, 1);

    const Captured drums = compare_small_pair(listings(false, true, false));
    EXPECT_EQ(drums.out, "\nDRUMKIT Dr7\nDr7 #00 key: C2 -> D2\n");
    EXPECT_EQ(drums.status, 1);

    const Captured programs = compare_small_pair(listings(false, false, true));
    EXPECT_EQ(programs.out,
              "\nPROG D11 Organ\n"
              "D11 osc1.vdf_cutoff (2: VDF 1, Cutoff): 40 -> 45\n"
              "D11 osc1.pan (1: OSCILLATOR, Pan=): R03 -> CNT\n"
              "\nPROG D13 NewPad\n"
              "D13 added: \"NewPad\"\n");
    EXPECT_EQ(programs.status, 1);
}

TEST(DiffSelection, OnlyTheProgramsChosenByLabelAreCompared)
{
    const Captured added = compare_small_pair(programs_labelled({2}));
    EXPECT_EQ(added.out, "\nPROG D13 NewPad\nD13 added: \"NewPad\"\n");
    EXPECT_EQ(added.status, 1);

    // D12 is the same in both files: nothing to tell, and the answer says so.
    const Captured same = compare_small_pair(programs_labelled({1}));
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.status, 0);
}

}  // namespace
