// Output status footer and the box helpers it shares with the banner.
#include "base/output_footer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "base/string_utils.h"

namespace {

const char* text_or_empty(const char* text) { return text ? text : ""; }

bool xml_form() { return run_options.progress_xml != 0; }

}  // namespace

// ---- Box and attribute helpers ---------------------------------------------

std::string box_rule_line(size_t width) { return "  " + std::string(width + 4, '*') + "\n"; }

// A text of 3 characters at width 10 gets 7 + 1 blanks, so the line is 4 + 3 + 8 + 1 = 16
// characters, the same as the rule line of 2 + 14. A text longer than width is not cut: its
// closing asterisk then stands beyond the rule, so callers take width from the longest line.
std::string box_text_line(const std::string& text, size_t width) {
    size_t pad = width > text.size() ? width - text.size() : 0;
    return "  * " + text + std::string(pad + 1, ' ') + "*\n";
}

std::string progress_attribute_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The loop variable must be unsigned: as a signed char, a UTF-8 byte of 128 or more would be
    // negative, pass the test c < 32 and turn into a blank.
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

// ---- Footer ----------------------------------------------------------------

std::string footer_message(const char* output_type, const char* version, int status) {
    // Null type or version counts as empty. The two are joined without a blank between them.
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
    // FOOTER_CREATED comes here, and so does a status that has no case of its own.
    default:
        break;
    }
    // With the viewer option at 0, a QEL file is reported as successfully created even when
    // read_status is set.
    const bool qel = output_type && std::strcmp(output_type, "QEL") == 0;
    if (read_status == 0 || (qel && run_options.viewer == 0))
        return tv + " file successfully created";
    return tv + " file created - read errors in translation";
}

int print_translator_footer(const char* output_type, const char* version, const char* name,
                            int part_count, int status) {
    (void)part_count;
    const std::string message = footer_message(output_type, version, status);
    // This rule covers the box only; the XML element below carries the name for each status.
    const bool name_shown = name && status != FOOTER_NO_DATA && status != FOOTER_WRITE_FAILED;
    // The message "JT file successfully created" has 28 characters; with a name of 40, width is 40
    // and the rule has 44 asterisks.
    size_t width = message.size();
    if (name_shown) width = std::max(width, std::strlen(name));

    std::vector<std::string> lines;
    lines.push_back(box_rule_line(width));
    lines.push_back(box_text_line(message, width));
    if (name_shown) lines.push_back(box_text_line(name, width));
    lines.push_back(box_rule_line(width));

    // The line goes through "%s" because a file name may hold a percent sign, which would be read
    // as a conversion if the line were the format itself.
    for (const std::string& line : lines) screen_print("%s", line.c_str());

    FILE* progress = get_progress_stream();
    if (!xml_form()) {
        // The level function tests the footer switch itself. The XML branch writes to the stream
        // directly, since a level function would escape the markup, and so must test the switch
        // and the stream on its own.
        for (const std::string& line : lines) print_footer_message("%s", line.c_str());
    } else if (run_options.footer && progress) {
        // The tag stays open until the Message line writes "/>", so no other output may go to the
        // progress file in between.
        std::fprintf(progress, "<kw_foot Output_type=\"%s\" Version=\"%s\" \n",
                     progress_attribute_text(text_or_empty(output_type)).c_str(),
                     progress_attribute_text(text_or_empty(version)).c_str());
        if (name) {
            std::string utf8_name;
            if (is_utf8_string(name)) {
                utf8_name = name;
            } else {
                // The converted name is a heap string freed here; if the conversion gives null,
                // the name is used as it came.
                char* converted = to_utf8(name);
                utf8_name = converted ? converted : name;
                std::free(converted);
            }
            std::fprintf(progress, "  Name=\"%s\"\n", progress_attribute_text(utf8_name).c_str());
        }
        std::fprintf(progress, "  Message=\"%s\"/>\n", progress_attribute_text(message).c_str());
        std::fflush(progress);
    }
    std::fflush(stdout);
    return 0;
}
