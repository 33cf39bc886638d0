// Solid processing summary (see the header).
#include "postread/solid_summary.h"

#include <cstdio>

#include "base/message_log.h"
#include "base/run_options.h"
#include "postread/xt_brep_results.h"

namespace {

const char* const kRule = "|------------------------------------------------|\n";
// The cells are 13, 18 and 15 characters wide, which with the two inner bars fill the 48 between
// the ends of kRule, so rows line up with the headings. %7d is a minimum width: a longer number is
// printed whole and pushes the bars to the right. The string is itself the format, so each use
// must pass exactly three ints.
const char* const kRow = "|%7d      |%7d           |%7d        |\n";

// One element <tag Description="description"> value </tag> on its own line.
void write_element(FILE* file, const char* indent, const char* tag, const char* description, int value) {
    // The tag and description go in unescaped, so neither may hold a character that XML reserves.
    std::fprintf(file, "%s<%s Description=\"%s\"> %d </%s>\n", indent, tag, description, value, tag);
}

// The caller passes the success count in, and failures are derived from it, so successful must be
// counted from this same list. A null progress stream means the summary is dropped without a
// message.
void print_xml(const std::vector<bsolid_result>& results, const open_solid_results& open, int successful) {
    FILE* file = get_progress_stream();
    if (!file) return;
    const int processed = static_cast<int>(results.size());
    std::fputs("<Solid_Processing_Summary>\n", file);
    if (!results.empty()) {
        write_element(file, "", "B_Solid", "Number of B Solids processed", processed);
        write_element(file, "", "B_Solid", "Number of B Solids successful", successful);
        write_element(file, "", "B_Solid", "Number of B Solids failed", processed - successful);
    }
    // With 5 records and 3 successes this opens the failure element, and the loop writes three
    // lines for each of the 2 failed solids.
    if (processed > successful) {
        std::fputs("<Solid_Processing_Failure>\n", file);
        for (const bsolid_result& result : results) {
            if (result.success) continue;
            write_element(file, "  ", "B_Solid_Failure", "B Solid GCO ID", result.gco_id);
            write_element(file, "  ", "B_Solid_Failure", "Successful Faces", result.good_faces);
            write_element(file, "  ", "B_Solid_Failure", "Failed Faces", result.failed_faces);
        }
        std::fputs("</Solid_Processing_Failure>\n", file);
    }
    std::fputs("</Solid_Processing_Summary>\n", file);
    // The open solids get a sibling element after the summary is closed. When they are the only
    // solids processed, the summary element before it is written empty.
    if (open.processed > 0) {
        std::fputs("<Open_Solid_Process_Status>\n", file);
        write_element(file, "", "Open_Solid", "Number of Open Solids processed", open.processed);
        write_element(file, "", "Open_Solid", "Number of Successful Faces", open.good_faces);
        write_element(file, "", "Open_Solid", "Number of Failed Faces", open.failed_faces);
        std::fputs("</Open_Solid_Process_Status>\n", file);
    }
    // Pushes the buffered text out now, so that a reader of the progress file need not wait for
    // later output.
    std::fflush(file);
}

// Each section ends with its own rule, so a section that is left out leaves no gap in the box.
void print_text(const std::vector<bsolid_result>& results, const open_solid_results& open, int successful) {
    const int processed = static_cast<int>(results.size());
    log_info("\n");
    log_info("%s", kRule);
    log_info("|     Solid Processing Summary                   |\n");
    log_info("%s", kRule);
    if (!results.empty()) {
        log_info("| B solids    | Successful       | Failed        |\n");
        log_info("%s", kRule);
        log_info(kRow, processed, successful, processed - successful);
        log_info("%s", kRule);
    }
    if (processed > successful) {
        log_info("| Bsol gco id | Successful Faces | Failed Faces  |\n");
        log_info("%s", kRule);
        for (const bsolid_result& result : results)
            if (!result.success) log_info(kRow, result.gco_id, result.good_faces, result.failed_faces);
        log_info("%s", kRule);
    }
    if (open.processed > 0) {
        log_info("| Open Solids | Successful Faces | Failed Faces  |\n");
        log_info("%s", kRule);
        log_info(kRow, open.processed, open.good_faces, open.failed_faces);
        log_info("--------------------------------------------------\n");
    }
}

}  // namespace

void print_solid_processing_summary() {
    const std::vector<bsolid_result>& results = xt_bsolid_results();
    const open_solid_results& open = xt_open_solid_results();
    // An empty record list alone is not enough to stop here, since an output may hold open solids
    // only.
    if (results.empty() && open.processed <= 0) return;
    int successful = 0;
    for (const bsolid_result& result : results)
        if (result.success) ++successful;
    if (run_options.progress_xml) print_xml(results, open, successful);
    else print_text(results, open, successful);
}
