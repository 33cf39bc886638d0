// Output status footer: printed by each writer of an output file when it has
// finished, it gives the outcome for that file in a box of asterisks on the
// console and in the progress file (a kw_foot element in XML form). The box
// and attribute helpers are shared with the banner, which frames the start of
// a run in the same box.
#ifndef KW_BASE_OUTPUT_FOOTER_H
#define KW_BASE_OUTPUT_FOOTER_H

#include <cstddef>
#include <string>

// Footer status types chosen by the writers.
enum {
    FOOTER_INCOMPLETE = 0,        // incomplete file created
    FOOTER_CREATED = 1,           // file created (read errors noted when read_status is set)
    FOOTER_NO_DATA = 2,           // nothing written
    FOOTER_WRITE_FAILED = 3,      // file data could not be written
    FOOTER_OPEN_SOLIDS = 4,       // complete, but some solids may be open
    FOOTER_UPDATED = -1,          // existing file updated
    FOOTER_INCOMPLETE_UPDATE = -2,// incomplete update
    FOOTER_WITH_ERRORS = -3       // file written with errors found
};

// Prints the footer box for one output file of type output_type ("JT",
// "PLMXML", "QEL") with the version text (may be empty), the file name (null
// for none; not shown for status 2 and 3) and the status type. part_count is
// not shown. Returns 0.
int print_translator_footer(const char* output_type, const char* version, const char* name,
                            int part_count, int status);

// The footer message for a status type, as print_translator_footer shows it
// (it depends on read_status and the viewer option).
std::string footer_message(const char* output_type, const char* version, int status);

// ---- Box and attribute helpers ----

// "  " + a rule of width + 4 asterisks + "\n".
std::string box_rule_line(size_t width);

// "  * " + text padded with blanks to width + " *\n".
std::string box_text_line(const std::string& text, size_t width);

// Attribute value of an element written straight into the progress file: the
// five reserved characters become entities and control characters other than
// tab, line feed and carriage return become blanks, so that a file name
// holding '&' or '"' keeps the document well formed. Bytes of 128 and above
// (UTF-8) stay as they are.
std::string progress_attribute_text(const std::string& text);

#endif
