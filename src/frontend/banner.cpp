// Banner, usage text and footer.
//
// Sections: the box helpers; the banner; the usage text; the footer.
#include "frontend/banner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "frontend/message_log.h"
#include "frontend/options/run_options.h"
#include "frontend/options/run_options.h"
#include "frontend/run_status.h"
#include "frontend/string_utils.h"
#include "jt/export_driver.h"

namespace {

const char* text_or_empty(const char* text) { return text ? text : ""; }

// ---- Box helpers -----------------------------------------------------------

// "  " + a rule of width + 4 asterisks + "\n".
std::string rule_line(size_t width) { return "  " + std::string(width + 4, '*') + "\n"; }

// "  * " + text padded with blanks to width + " *\n".
std::string boxed_line(const std::string& text, size_t width) {
    size_t pad = width > text.size() ? width - text.size() : 0;
    return "  * " + text + std::string(pad + 1, ' ') + "*\n";
}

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

// Attribute value of an element written straight into the progress file: the
// five reserved characters become entities and control characters other than
// tab, line feed and carriage return become blanks, so that a file name
// holding '&' or '"' keeps the document well formed. Bytes of 128 and above
// (UTF-8) stay as they are.
std::string attribute_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 32 && c != '\t' && c != '\n' && c != '\r')
                out += ' ';
            else
                out += static_cast<char>(c);
        }
    }
    return out;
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
    const std::string rule = rule_line(title.size());
    const std::string title_line = boxed_line(title, title.size());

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
                         attribute_text(title).c_str(), time_text.c_str());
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
        print_usage(program.name, "CATIA4");
    } else {
        print_usage(nullptr, "CATIA4");
    }
}

void print_usage(const char* program_name, const char* cad_kind_name) {
    const char* p = program_name ? program_name : "exe";
    const char* k = text_or_empty(cad_kind_name);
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
    std::printf("[config] :\n");
    std::printf("    -config (-z)  <tess.config> (Config file to use)\n");
    std::printf("                                (If no config file is specified)\n");
    std::printf("                                (the following locations will  )\n");
    std::printf("                                (be searched :                 )\n");
    std::printf("                                (./tess%s.config)\n", k);
    std::printf("                                (./tess.config  )\n");
    std::printf("                                (<KW_INST>/etc/tess%s.config)\n", k);
    std::printf("                                (<KW_INST>/etc/tess.config  )\n");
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

// ---- Footer ----------------------------------------------------------------

std::string footer_message(const char* output_type, const char* version, int status) {
    const std::string tv = std::string(text_or_empty(output_type)) + text_or_empty(version);
    switch (status) {
    case FOOTER_INCOMPLETE: return "Incomplete " + tv + " file created";
    case FOOTER_NO_DATA: return "No data written to " + tv + " file";
    case FOOTER_WRITE_FAILED: return "Failure to write file data to " + tv;
    case FOOTER_OPEN_SOLIDS: return "Complete " + tv + " file created but some solids may be open";
    case FOOTER_UPDATED:
        return read_status == 0 ? tv + " file successfully updated"
                                : tv + " file updated - read errors in translation";
    case FOOTER_INCOMPLETE_UPDATE: return "Incomplete " + tv + " file updated";
    case FOOTER_WITH_ERRORS: return tv + " file output with errors found";
    default:
        break;
    }
    const bool qel = output_type && std::strcmp(output_type, "QEL") == 0;
    if (read_status == 0 || (qel && run_options.viewer == 0))
        return tv + " file successfully created";
    return tv + " file created - read errors in translation";
}

int print_translator_footer(const char* output_type, const char* version, const char* name,
                            int part_count, int status) {
    (void)part_count;
    const std::string message = footer_message(output_type, version, status);
    const bool name_shown = name && status != FOOTER_NO_DATA && status != FOOTER_WRITE_FAILED;
    size_t width = message.size();
    if (name_shown) width = std::max(width, std::strlen(name));

    std::vector<std::string> lines;
    lines.push_back(rule_line(width));
    lines.push_back(boxed_line(message, width));
    if (name_shown) lines.push_back(boxed_line(name, width));
    lines.push_back(rule_line(width));

    for (const std::string& line : lines) screen_print("%s", line.c_str());

    FILE* progress = get_progress_stream();
    if (!xml_form()) {
        for (const std::string& line : lines) print_footer_message("%s", line.c_str());
    } else if (run_options.footer && progress) {
        std::fprintf(progress, "<kw_foot Output_type=\"%s\" Version=\"%s\" \n",
                     attribute_text(text_or_empty(output_type)).c_str(),
                     attribute_text(text_or_empty(version)).c_str());
        if (name) {
            std::string utf8_name;
            if (is_utf8_string(name)) {
                utf8_name = name;
            } else {
                char* converted = to_utf8(name);
                utf8_name = converted ? converted : name;
                std::free(converted);
            }
            std::fprintf(progress, "  Name=\"%s\"\n", attribute_text(utf8_name).c_str());
        }
        std::fprintf(progress, "  Message=\"%s\"/>\n", attribute_text(message).c_str());
        std::fflush(progress);
    }
    std::fflush(stdout);
    return 0;
}
