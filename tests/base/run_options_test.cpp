// Run options: the defaults of the run-control and message fields, and what
// the reset leaves alone.
#include "base/run_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

char* heap_text(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

TEST(RunOptions, ResetRestoresDefaultsAndReleasesTexts) {
    RunOptions o{};
    o.units = 25.4;
    o.info = 1;
    o.errors = 0;
    o.search_path = heap_text("a;b");
    reset_run_control_options(o);
    EXPECT_DOUBLE_EQ(o.units, 1.0);
    EXPECT_DOUBLE_EQ(o.scale, 1000.0);
    EXPECT_EQ(o.max_nerr, 50);
    EXPECT_EQ(o.info, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.print_face, -1);
    EXPECT_EQ(o.search_path, nullptr);
}

struct SwitchDefault {
    const char* name;             // field
    int32_t RunOptions::*field;   // the field
    int32_t value;                // its default
};

TEST(RunOptions, EveryIntegerFieldGetsItsDefault) {
    const SwitchDefault defaults[] = {
        {"max_nerr", &RunOptions::max_nerr, 50},
        {"confirm", &RunOptions::confirm, 0},
        {"append_progress_file", &RunOptions::append_progress_file, 0},
        {"alt_messages_off", &RunOptions::alt_messages_off, 1},
        {"header", &RunOptions::header, 1},
        {"footer", &RunOptions::footer, 1},
        {"listents", &RunOptions::listents, 1},
        {"errors", &RunOptions::errors, 1},
        {"warnings", &RunOptions::warnings, 1},
        {"info", &RunOptions::info, 0},
        {"debug", &RunOptions::debug, 0},
        {"readents", &RunOptions::readents, 0},
        {"writeents", &RunOptions::writeents, 0},
        {"options", &RunOptions::options, 1},
        {"classify", &RunOptions::classify, 0},
        {"screenprint", &RunOptions::screenprint, 1},
        {"progress_xml", &RunOptions::progress_xml, 0},
        {"ent_messages", &RunOptions::ent_messages, 1},
        {"no_level0_msg", &RunOptions::no_level0_msg, 1},
        {"quiet", &RunOptions::quiet, 1},
        {"verbose", &RunOptions::verbose, 0},
        {"debug_level", &RunOptions::debug_level, 0},
        {"dev_debug", &RunOptions::dev_debug, 0},
        {"print_face", &RunOptions::print_face, -1},
        {"progress_bar", &RunOptions::progress_bar, 0},
    };
    RunOptions o{};
    for (const SwitchDefault& d : defaults) o.*(d.field) = 12345;   // as an earlier run left them
    reset_run_control_options(o);
    for (const SwitchDefault& d : defaults) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(o.*(d.field), d.value);
    }
}

TEST(RunOptions, ResetClearsTextsButKeepsDriverFields) {
    RunOptions o{};
    std::strcpy(o.progress_file, "/tmp/kwcprogress4k.log");
    std::strcpy(o.data_source, "CATIA");
    std::strcpy(o.env_file, "env.txt");
    std::strcpy(o.equip_id, "input.model");
    o.opts = heap_text("tess.config");
    o.opts_config = heap_text("tess.config");
    o.output_file = heap_text("out.jt");
    o.alt_messages_dir = heap_text("/msgs");
    reset_run_control_options(o);
    EXPECT_STREQ(o.progress_file, "/tmp/kwcprogress4k.log");
    EXPECT_STREQ(o.data_source, "CATIA");
    EXPECT_STREQ(o.env_file, "");
    EXPECT_STREQ(o.equip_id, "");
    EXPECT_EQ(o.opts, nullptr);
    EXPECT_EQ(o.opts_config, nullptr);
    EXPECT_EQ(o.output_file, nullptr);
    EXPECT_EQ(o.alt_messages_dir, nullptr);
}

TEST(RunOptions, FixedTextSizes) {
    RunOptions o{};
    EXPECT_EQ(sizeof o.progress_file, 32768u);
    EXPECT_EQ(sizeof o.env_file, 32768u);
    EXPECT_EQ(sizeof o.equip_id, 256u);
    EXPECT_EQ(sizeof o.data_source, 20u);
    EXPECT_EQ(sizeof o.units, 8u);
    EXPECT_EQ(sizeof o.max_nerr, 4u);
}

}  // namespace
