// Options listing: the table "Print of Selected and Default Options" that each
// run writes into its progress file before the translation starts.
//
// The table shows the run options that differ from their defaults and a fixed
// set of options whatever their value, one or more rows each, 73 characters
// wide: "| label (15) | value (20) | description (34) |", or a 53-character value
// column for long texts. Every row goes through log_option, so nothing is
// written while the options switch is off; in XML form each row becomes one
// kw_opt element inside a kw_options element.
#ifndef KW_FRONTEND_OPTIONS_OPTIONS_LISTING_H
#define KW_FRONTEND_OPTIONS_OPTIONS_LISTING_H

// Writes the table for the current run_options; mask_file is the run's mask
// file name (empty or null when there is none).
void print_selected_options(const char* mask_file);

#endif
