// Applying the run's mask file: no file, a file that cannot be opened, a
// file that is read; and the layer filter name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "frontend/options/mask_file_step.h"
#include "support/test_output_dir.h"

namespace {

// Selection as an earlier step may have left it.
void disturb_selection() {
    // This comes before the single changes below, so nothing it sets can overwrite them.
    select_all_entity_types();
    entmask[MASK_POINT] = 0;
    entmask[MASK_ISOL] = 0;
    laymask[7] = 0;
    layer_filter_state = 1;
    run_options.noshow = 1;
}

TEST(ApplyMaskFile, NoPathLeavesTheSelection) {
    // A null pointer and an empty string both count as no path. The selection is disturbed again
    // for each, so the second pass starts from the same state.
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        disturb_selection();
        EXPECT_EQ(apply_mask_file(path), 1);
        EXPECT_EQ(entmask[MASK_POINT], 0);
        EXPECT_EQ(laymask[7], 0);
        EXPECT_EQ(run_options.noshow, 1);
    }
}

TEST(ApplyMaskFile, UnreadableFileResetsTheSelectionAndSaysSo) {
    run_options.screenprint = 1;
    // No step here creates the folder apply_mask_none, so opening the file is expected to fail.
    const std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/apply_mask_none/mask.txt";
    disturb_selection();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(apply_mask_file(path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "    Mask file defined - cannot be opened => " + path + "\n");
    // The line naming the file goes to standard output even though the open fails. Only the
    // failure message goes to standard error.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using mask file [" + path + "]\n");
    EXPECT_EQ(entmask[MASK_POINT], 1);
    // The reset brings back the default selection, in which CSG entities stay off. It does not
    // switch every type on.
    EXPECT_EQ(entmask[MASK_CSG], 0);
    EXPECT_EQ(laymask[7], 1);
    EXPECT_EQ(layer_filter_state, -1);
    EXPECT_EQ(run_options.noshow, 0);
}

TEST(ApplyMaskFile, ReadFileSelectsIsolatedEntitiesAgain) {
    const std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/apply_mask_file_read.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("ON ALL\n", file);
    std::fclose(file);
    // Isolated entities are off and noshow is 1 before the call, so the opposite values below must
    // come from reading the file.
    disturb_selection();
    testing::internal::CaptureStdout();
    EXPECT_EQ(apply_mask_file(path.c_str()), 0);
    // The capture has to be ended because gtest allows only one per stream. The text itself is not
    // compared.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(entmask[MASK_ISOL], 1);
    EXPECT_EQ(run_options.noshow, 0);
}

TEST(LayerFilterName, KeptUntilSetAgain) {
    set_layer_filter_name("FILTER_A");
    // Selecting all entity types in between must not clear the filter name.
    select_all_entity_types();
    EXPECT_STREQ(get_layer_filter_name(), "FILTER_A");
    // A null name is read back as an empty string, not as a null pointer.
    set_layer_filter_name(nullptr);
    EXPECT_STREQ(get_layer_filter_name(), "");
}

}  // namespace
