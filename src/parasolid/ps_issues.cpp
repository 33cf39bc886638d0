// Kernel issues of one export, their report, and the names of the classic
// interface's error codes.
#include "parasolid/ps_issues.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "parasolid/body_builder_output.h"

namespace {

// A code and its name; the names are string literals, so a pointer to one stays valid for the
// whole run.
struct ErrorName {
    int code;
    const char* name;
};

// The classic interface's codes that its callers report by name.
constexpr ErrorName kErrorNames[] = {
    {1, "KI_bad_angle"},
    {3, "KI_radii_both_0"},
    {4, "KI_cone_too_sharp"},
    {61, "KI_no_geometry"},
    {96, "KI_missing_geom"},
    {103, "KI_corrupt_body"},
    {105, "KI_bad_geom_topol"},
    {106, "KI_negative_body"},
    {120, "KI_bad_parameter"},
    {129, "KI_discontinuous_surface"},
    {131, "KI_discontinuous_curve"},
    {132, "KI_order_lt_2"},
    {141, "KI_su_self_intersect"},
    {157, "KI_cant_do_intersect"},
    {531, "KI_closed_faces"},
    {532, "KI_at_singularity"},
    {546, "KI_invalid_bodies"},
    {547, "KI_non_manifold"},
    {911, "KI_bad_position"},
    {915, "KI_not_on_surface"},
    {925, "KI_radius_eq_0"},
    {926, "KI_radius_too_large"},
    {927, "KI_distance_too_large"},
    {930, "KI_bad_precision"},
    {941, "KI_bad_end_points"},
    {942, "KI_crossing_edge"},
    {943, "KI_crossing_vertex"},
    {944, "KI_bad_vertex"},
    {952, "KI_coplanar"},
    {962, "KI_non_orth_matrix"},
    {969, "KI_all_faces_in_body"},
    {978, "KI_bad_knots"},
    {979, "KI_bad_derivative"},
    {980, "KI_wrong_number_knots"},
    {981, "KI_wrong_number_derivs"},
    {983, "KI_repeated_knots"},
    {985, "KI_insufficient_curves"},
    {986, "KI_bad_curves"},
    {987, "KI_bad_order"},
    {988, "KI_insufficient_points"},
    {992, "KI_incompatible_curves"},
    {993, "KI_cant_make_bspline"},
    {996, "KI_face_not_planar"},
    {999, "KI_invalid_geometry"},
    {1001, "KI_too_many_control_pts"},
    {1012, "KI_bad_degen_vertices"},
    {1013, "KI_not_on_edge"},
    {1019, "KI_topol_not_from_body"},
    {1026, "KI_solid_body"},
    {1028, "KI_wrong_number_edges"},
    {1031, "KI_edges_intersect"},
    {1032, "KI_not_in_same_body"},
    {1034, "KI_cu_self_intersect"},
    {1041, "KI_bodies_dont_knit"},
    {1043, "KI_bad_tolerance"},
    {1044, "KI_cant_extract_geom"},
    {1056, "KI_curve_already_trimmed"},
    {1057, "KI_curve_too_short"},
    {1059, "KI_duplicate_item"},
    {1060, "KI_failed_to_trim"},
    {1061, "KI_unsuitable_loop"},
    {1063, "KI_failed_to_create_sp"},
    {1064, "KI_tolerances_too_tight"},
    {1071, "KI_general_body"},
    {1072, "KI_bad_thickness"},
    {1073, "KI_non_smooth_edge"},
    {1074, "KI_degenerate_vertex"},
    {1076, "KI_crossing_face"},
    {1078, "KI_empty_body"},
};
// Stops the build when a row is added or lost without this number being changed too.
static_assert(sizeof kErrorNames / sizeof kErrorNames[0] == 69, "the name table has 69 rows");

// Lines kept for the report; the count goes on past them.
constexpr int kKeptIssues = 255;

const char* const kDashes = "--------------------------------------------------------------------------------\n";

// The count is the number of issues recorded since the last report and can exceed the number of
// lines, which stops at kKeptIssues.
struct IssueList {
    std::vector<std::string> lines;
    int count = 0;
};

IssueList& issues() {
    static IssueList list;
    return list;
}

// Formats in two passes: the first only measures, the second writes. For "ID %d" with 42, n is 5,
// the buffer has 6 bytes to hold the terminator, and the string takes 5. A formatting error and an
// empty result both give an empty string.
std::string vformat_text(const char* format, va_list args) {
    va_list probe;
    // Measuring uses up the argument list it is given, so it works on a copy and leaves args for
    // the second pass.
    va_copy(probe, args);
    const int n = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string format_text(const char* format, ...) KW_PRINTF_LIKE(1, 2);
std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat_text(format, args);
    va_end(args);
    return text;
}

}  // namespace

// An unknown code is written into one static buffer, which the next unknown code overwrites, so a
// caller that keeps the text must copy it.
const char* ki_error_name(int code) {
    for (const ErrorName& row : kErrorNames)
        if (row.code == code) return row.name;
    static char fallback[64];
    std::snprintf(fallback, sizeof fallback, "PS code %d - needs mapping to string!", code);
    return fallback;
}

// A negative gco_id or tag means there is none and leaves its part out of the line; 0 is printed.
// Message "trim" with gco_id 12, tag -1 and code 911 gives "trim [KI_bad_position] GCO ID 12".
// Nothing is stored or counted when report_issues is off or the message is null.
void record_ps_issue(const char* message, int gco_id, int tag, int code) {
    const std::string name = ki_error_name(code);
    if (!run_options.report_issues || !message) return;
    IssueList& list = issues();
    if (static_cast<int>(list.lines.size()) < kKeptIssues) {
        std::string line;
        if (gco_id < 0 && tag < 0)
            line = format_text("%s [%s]", message, name.c_str());
        else if (tag < 0)
            line = format_text("%s [%s] GCO ID %d", message, name.c_str(), gco_id);
        else if (gco_id < 0)
            line = format_text("%s [%s] PS TAG %d", message, name.c_str(), tag);
        else
            line = format_text("%s [%s] GCO ID %d PS TAG %d", message, name.c_str(), gco_id, tag);
        list.lines.push_back(std::move(line));
    }
    // Counted even when no line was kept: after 300 issues there are 255 lines and a count of 300,
    // which is how the report knows that some are missing.
    ++list.count;
}

int ps_issue_count() { return issues().count; }

// Printing also empties the list, so a second call reports only what was recorded in between. The
// info option is set to 1 for the report and put back afterwards.
void print_ps_issues() {
    IssueList& list = issues();
    const int32_t info = run_options.info;
    if (run_options.report_issues) {
        run_options.info = 1;
        log_info("%s", kDashes);
        log_info("---- PS ISSUES RECORDED = [%d] -------------------------------------------------\n", list.count);
        log_info("---- cross check PS Tags to GCO IDs in log file - run with   'gco_tag_map' -----\n");
        log_info("---- then search log for lines containing 'GCO_TAG_MAP' to map TAGS to GCO -----\n");
        log_info("%s", kDashes);
        // Lines are numbered from 0, so a count of 3 is followed by [0] to [2].
        for (size_t i = 0; i < list.lines.size(); ++i)
            log_info("[%d] - %s\n", static_cast<int>(i), list.lines[i].c_str());
        if (list.count > kKeptIssues) log_info("TOO MANY ERRORS TO REPORT!\n");
        log_info("%s", kDashes);
    }
    // Must be read before the count is reset below. The run's error counter then goes up by one
    // per report, however many issues there were.
    const bool recorded = list.count > 0;
    list.lines.clear();
    list.count = 0;
    run_options.info = info;
    if (recorded) ++error_counter;
}

// The result is -1 in every case, so a failing function can log and return in one statement; a
// null format logs nothing.
int log_error_fail(const char* format, ...) {
    if (!format) return -1;
    va_list args;
    va_start(args, format);
    const std::string text = vformat_text(format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not taken as a format
    // again.
    log_error("%s", text.c_str());
    return -1;
}
