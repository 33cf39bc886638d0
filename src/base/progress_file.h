// Progress file and feature audit file.
//
// Each run writes its report to one progress file. This file chooses the
// file's default path, opens the file for the run, writes the XML document
// frame and sections when the run asks for XML, turns a message into one
// escaped element, and closes the file at run end. The XML document of a run:
//
//   <?xml version="1.0" ?>
//   <kw_progress>
//   <kw_header> ... </kw_header>                     banner
//   <kw_options Description="..."> ... </kw_options> options table
//   <kw_read_leg Name="CATIA V4" Version="v">
//   ... message elements ...
//   </kw_read_leg>
//   <kw_write_leg Name="JT" Version="v">
//   ... message elements, footer elements ...
//   </kw_write_leg>
//   </kw_progress>
//
// In append form (run option append_progress_file) an existing file is
// extended: no declaration and no root start tag are written.
//
// The feature audit file (environment variable KW_FEATURE_AUDIT_FILE) takes
// one "#BODY_RECORD" line per CSG solid the model reader converts; records are
// always added at the end of the file.
#ifndef KW_BASE_PROGRESS_FILE_H
#define KW_BASE_PROGRESS_FILE_H

#include <cstdio>
#include <string>

// Fills run_options.progress_file with the default path: KWC_PROG_FILE whole
// (2 to 32767 characters), else a temporary directory (KWC_TEMP_DIR, TEMP,
// TMP, TMPDIR, /tmp) + "kwcprogress" + characters 7 and 8 of program_code +
// ".log" ("kwcprogress_<pid>.log" when those characters do not suit a name).
void set_progress_file_name();

// Opens run_options.progress_file for the run, new (emptied) or, with the
// append switch, an existing file for appending. 0 when open, -1 otherwise
// (the reason printed on the console).
int open_progress_file();

// XML sections; they do nothing in plain form. The section state of the
// message log becomes 4 (read leg), 6 (write leg) or 0 (closed).
void open_read_leg_section(const char* name, const char* version);
void close_read_leg_section();
void open_write_leg_section(const char* name, const char* version);
void close_write_leg_section();

// Writes "</kw_progress>" (XML form only); the section state is left alone.
void close_progress_document();

// Closes the progress file when one is open. 0, or the result of fclose.
int close_progress_file();

// Writes one message element <kw_word> text </kw_word>: one trailing newline
// taken off, Latin-1 text written as UTF-8, reserved characters escaped,
// control characters other than tab, line feed and carriage return reported
// on the console and written as blanks. An empty text writes nothing.
void write_progress_xml_element(const char* word, const char* text);

// The entity written for an XML special character (", &, ', <, >), null for
// any other character. Safe in a signal handler.
const char* xml_character_entity(char c);

// Escaped text of an element as write_progress_xml_element writes it (no
// newline taken off, no tags). Sets *ends_with_entity when the last character
// written is an entity. Null text gives an empty string.
std::string escape_xml_element_text(const char* text, bool* ends_with_entity);

// Escaped attribute value: the five reserved characters become entities; a
// control character other than tab, line feed and carriage return, and any
// byte of 128 or above, becomes a blank and is reported on the console.
std::string escape_xml_attribute(const char* text);

// Opens the feature audit file named by KW_FEATURE_AUDIT_FILE: an existing file
// for reading and writing without emptying it, else a new one. 0 when open or
// when no audit file is wanted; -1 (errors logged) when it cannot be opened.
int open_feature_audit_file();

// The open feature audit file, or null.
FILE* get_feature_audit_stream();

// Closes the feature audit file when one is open.
void close_feature_audit_file();

// Moves to the end of the audit file and appends one record for a CSG solid:
// "#BODY_RECORD <model base name>,<id>,<seconds>,<steps>,<converted>,
// <failed>,<unsupported>,<extra>#" followed by 255 blanks and a newline.
// Returns the result of the move to the end (0 on success; the record is then
// written), -1 when no audit file is open.
int write_audit_body_record(const char* model_name, int catia_id, int seconds, int steps,
                            int steps_converted, int steps_failed, int steps_unsupported,
                            int extra);

#endif
