// Placeholders of the CATIA V4 model access services that the per-run driver
// and the mask file step call: input-kind detection, model open, title,
// close and the mask file reader. They keep the final names and meanings so
// that the model access code replaces them without a change to the callers.
//
// What they do now: the input kind is detected from the file header as the
// model access does it; a model file cannot be opened yet (every open fails
// with the open message); the mask file is opened and its lines are not
// applied yet.
//
// Input kind probes (file byte offsets):
//   OFFSET   SIZE  DESCRIPTION
//   32       4     n, big-endian (taken as at most 100)
//   n+56     9     "CATMPMAss" in an assembly file
//   136      5     "SPOOL" in a session file
//   320      8     "MODSES  " in a session file
#ifndef KW_CATIA4_MODEL_CATIA_INPUT_PLACEHOLDERS_H
#define KW_CATIA4_MODEL_CATIA_INPUT_PLACEHOLDERS_H

// Input kinds of get_cat_file_kind.
constexpr int KW_CAT_KIND_UNREADABLE = 0;
constexpr int KW_CAT_KIND_ASSEMBLY = 1;
constexpr int KW_CAT_KIND_SESSION = 2;
constexpr int KW_CAT_KIND_MODEL = -1;

// Kind of the input file from its header: 1 assembly, 2 session, -1 model
// (any other readable header), 0 for a null path or a file that does not
// exist, cannot be opened or whose header cannot be read. With verbose set
// the reason is printed on the console and logged as an error.
int get_cat_file_kind(const char* path, int verbose);

// Opens the model file for reading and fills title (at least 81 characters)
// with its 80-character title. 0 on success, -1 on failure (with verbose set,
// "  Error opening the required CATIA model file\n   %s\n" on the console
// and as an error). No model can be opened yet: every call fails.
int open_cat_model(char* title, const char* path, int handle, int verbose);

// Cuts trailing blanks and '@' from the 80-character title in place and,
// when something is left, prints "    CATIA title   : %s\n" (a title longer
// than 56 characters on the next line) and " \n" on the console and as info.
void print_catia_title(char* title);

// Ends the current model. Nothing is open yet, so nothing happens.
void close_cat_model(int handle);

// Mask file: 0 for a null or empty path; -1 when the file cannot be opened
// ("    Mask file defined - cannot be opened => %s\n" on the console); 1
// after reading it. Its lines are not applied yet.
int read_mask_file(const char* path);

#endif
