/*
 * Keeps the one settings record and resets its run-control and message fields in place, freeing
 * texts left by an earlier run.
 */
#include "frontend/options/run_options.h"

#include <cstdlib>
#include <cstring>

RunOptions run_options{};

// The text must be null or come from malloc; nulling the pointer keeps the next reset from freeing
// it twice.
static void release_text(char*& text) {
    std::free(text);
    text = nullptr;
}

void reset_run_control_options(RunOptions& o) {
    o.units = 1.0;
    o.scale = 1000.0;
    o.max_nerr = 50;
    o.confirm = 0;
    o.append_progress_file = 0;
    // Ends the text at its first byte; older bytes stay behind it.
    o.env_file[0] = '\0';
    o.equip_id[0] = '\0';
    release_text(o.opts);
    release_text(o.opts_config);
    release_text(o.output_file);
    release_text(o.search_path);
    o.alt_messages_off = 1;
    release_text(o.alt_messages_dir);

    o.header = 1;
    o.footer = 1;
    o.listents = 1;
    o.errors = 1;
    o.warnings = 1;
    o.info = 0;
    o.debug = 0;
    o.readents = 0;
    o.writeents = 0;
    o.options = 1;
    o.classify = 0;
    o.screenprint = 1;
    o.progress_xml = 0;
    o.ent_messages = 1;
    o.no_level0_msg = 1;
    o.quiet = 1;
    o.verbose = 0;
    o.debug_level = 0;
    o.dev_debug = 0;
    o.print_face = -1;
    o.progress_bar = 0;
}
