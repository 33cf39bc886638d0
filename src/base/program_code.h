// Program code and entity label of the translator.
//
// program_code names the program ("5928014kr0"): its seventh and eighth
// characters name the default progress file, and some readers compare its
// first eight characters with the codes of other products. entity_id_label is
// put before an entity number in messages of the geometry stages, so that
// "Surface %s %d" reads "Surface CATIA id 12".
#ifndef KW_BASE_PROGRAM_CODE_H
#define KW_BASE_PROGRAM_CODE_H

// The translator version handed to every run (banner, progress file legs,
// JT exporter) and stated in the translator properties of JT nodes.
constexpr const char* KW_TRANSLATOR_VERSION = "27.0.001";

extern const char* program_code;      // 10-character program code; "" until init_program_code
extern const char* entity_id_label;   // words before an entity number; "" until init_program_code

// Sets entity_id_label to "CATIA id" and program_code to "5928014kr0", then
// chooses the default progress file path (set_progress_file_name).
void init_program_code();

#endif
