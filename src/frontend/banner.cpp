// Banner and usage text.
//
// Sections: the banner; the usage text.
#include "frontend/banner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/message_log.h"
#include "base/output_footer.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"
#include "jt/export_driver.h"

namespace {

const char* text_or_empty(const char* text) { return text ? text : ""; }

bool xml_form() { return run_options.progress_xml != 0; }

// Local time as the standard 24-character text ("Tue Jun  1 09:05:03 2021").
std::string local_time_text() {
    std::time_t now = std::time(nullptr);
    std::tm parts;
    char text[64];
    if (!localtime_r(&now, &parts) ||
        std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &parts) == 0)
        return std::string();
    return text;
}

void to_console_and_header(const std::string& line) {
    screen_print("%s", line.c_str());
    log_header("%s", line.c_str());
}

}  // namespace

// ---- Banner ----------------------------------------------------------------

void show_translator_banner(const char* input_path, const char* output_path, const char* version) {
    if (!input_path || !output_path) return;
    const char* labels[2] = {"CATIA Model", "JT File"};
    const char* values[2] = {input_path, output_path};
    print_translator_banner("Catia", "", "JT", "", version, 2, labels, values);
}

void print_translator_banner(const char* read_name, const char* read_version,
                             const char* write_name, const char* write_version,
                             const char* version, int pair_count,
                             const char* const* labels, const char* const* values) {
    const bool viewer = run_options.viewer != 0;
    std::string title;
    if (!viewer) {
        title = std::string(text_or_empty(read_name)) + text_or_empty(read_version) + " - " +
                text_or_empty(write_name) + text_or_empty(write_version) + " Mirafleet Version " +
                text_or_empty(version);
    } else if (read_name && std::strcmp(read_name, "GCO") == 0) {
        title = std::string(text_or_empty(write_name)) + text_or_empty(write_version) +
                " Write Version " + text_or_empty(version);
    } else {
        title = std::string(text_or_empty(read_name)) + text_or_empty(read_version) +
                " Read Version " + text_or_empty(version);
    }
    const std::string rule = box_rule_line(title.size());
    const std::string title_line = box_text_line(title, title.size());

    screen_print("\n");
    screen_print("%s", rule.c_str());
    screen_print("%s", title_line.c_str());
    screen_print("%s\n", rule.c_str());

    const std::string time_text = local_time_text();
    FILE* progress = get_progress_stream();
    if (!xml_form()) {
        log_header("\n");
        log_header("%s", rule.c_str());
        log_header("%s", title_line.c_str());
        log_header("%s\n", rule.c_str());
        log_header("  %s\n", time_text.c_str());
        log_header(" \n");
    } else {
        set_xml_section_state(1);
        if (progress) {
            std::fprintf(progress, "<kw_header Translator=\"%s\" Time=\"%s\">\n",
                         progress_attribute_text(title).c_str(), time_text.c_str());
            std::fflush(progress);
        }
    }
    screen_print("  %s\n", time_text.c_str());
    screen_print(" \n");

    size_t label_width = 13;
    for (int i = 0; labels && i < pair_count; ++i)
        label_width = std::max(label_width, std::strlen(text_or_empty(labels[i])));

    to_console_and_header("  Input \n");
    for (int i = 0; labels && values && i < pair_count; ++i) {
        const char* label = text_or_empty(labels[i]);
        if (viewer && std::strstr(label, "GCO")) continue;
        std::string line = "    " + std::string(label) +
                           std::string(label_width - std::strlen(label) + 1, ' ') + ": " +
                           text_or_empty(values[i]) + "\n";
        to_console_and_header(line);
    }
    if (!viewer) {
        size_t gap = label_width > 13 ? label_width - 12 : 1;
        to_console_and_header("    Progress File" + std::string(gap, ' ') + ": " +
                              run_options.progress_file + "\n");
    }
    to_console_and_header(" \n");

    if (xml_form()) {
        if (progress) {
            std::fputs("</kw_header>\n", progress);
            std::fflush(progress);
        }
        set_xml_section_state(0);
    }
    std::fflush(stdout);
}

// ---- Usage -----------------------------------------------------------------

void show_translator_usage(int argc, const char* const* argv) {
    if (argc > 0 && argv && argv[0]) {
        ProgramName program(argv[0]);
        print_usage(program.name);
    } else {
        print_usage(nullptr);
    }
}

void print_usage(const char* program_name) {
    const char* p = program_name ? program_name : "exe";
    std::printf("Usage: \n");
    std::printf("\n");
    std::printf("%s <input> <output> [config] [additional args]\n", p);
    std::printf("\n");
    std::printf("<input> :\n");
    std::printf("    [filename OR -input_dir OR -input_file_list]\n");
    std::printf("\n");
    std::printf("    filename                     (Single Input file)\n");
    std::printf("\n");
    std::printf("    -input_dir            <dir>  (Directory of Input files)\n");
    std::printf("    -input_file_list (-l) <path> (File listing Input files)\n");
    std::printf("                                 (In both of these cases input)\n");
    std::printf("                                 (filename(s) will be used)\n");
    std::printf("\n");
    std::printf("<output> :\n");
    std::printf("    [-output_file (-o) OR -output_dir]\n");
    std::printf("\n");
    std::printf("    -output_file -o <pathname>  (Output file, use with 'filename')\n");
    std::printf("                                (Config files OutputDirectory will)\n");
    std::printf("                                (be used if no path is provided)\n");
    std::printf("    -output_dir     <dir>       (Directory for output files)\n");
    std::printf("\n");
    // The places Eai_ConfigFile searches, in its order.
    std::printf("[config] :\n");
    std::printf("    -config (-z)  <tess.config> (Config file to use)\n");
    std::printf("                                (If no config file is specified)\n");
    std::printf("                                (the first tess.config found in)\n");
    std::printf("                                (these places is used :        )\n");
    std::printf("                                (./tess.config                 )\n");
    std::printf("                                (./etc/tess.config             )\n");
    std::printf("                                (<bin>/../etc/tess.config      )\n");
    std::printf("                                (  <bin> : the program's folder)\n");
    std::printf("                                (<KW_INST>/etc/tess.config     )\n");
    std::printf("\n");
    std::printf("[additional args] :\n");
    std::printf("    Additional arguments may be passed to override values in\n");
    std::printf("    the config file - see documentation\n");
    std::printf("\n");
    std::printf("-help\n");
    std::printf("    See this help page\n");
    std::printf("\n");
    std::fflush(stdout);
}
