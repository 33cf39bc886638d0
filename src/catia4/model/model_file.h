// Opening and closing a CATIA V4 model file for the run: input-kind
// detection, open with its messages, the title banner and the close.
//
// Input kind probes (file byte offsets):
//   OFFSET   SIZE  DESCRIPTION
//   32       4     n, big-endian (limited to 100)
//   n+56     9     "CATMPMAss" in an assembly file
//   136      5     "SPOOL" in a session file
//   320      8     "MODSES  " in a session file
#ifndef KW_CATIA4_MODEL_MODEL_FILE_H
#define KW_CATIA4_MODEL_MODEL_FILE_H

#include <cstdint>

// Input kinds of get_cat_file_kind.
constexpr int KW_CAT_KIND_UNREADABLE = 0;
constexpr int KW_CAT_KIND_ASSEMBLY = 1;
constexpr int KW_CAT_KIND_SESSION = 2;
constexpr int KW_CAT_KIND_MODEL = -1;

// 1 assembly, 2 session, -1 model, 0 not readable.
int get_cat_file_kind(const char* path, int verbose);
// Opens model n (run option "model") of the file: 0 with its blocks loaded,
// the header taken and the unit set; -1 otherwise (messages when verbose).
// The title buffer (at least 81 characters) receives the model title.
int open_cat_model(char* title, const char* path, int handle, int verbose);
// Loads model n: 0 or a status code of the block store and sequencer.
int load_cat_model(const char* kind, char* title, const char* path, int32_t model);
// Ensures model n is loaded and gives the 8 stored bytes of its unit.
void get_model_unit_raw(int32_t model, unsigned char* destination, int32_t* status);
// Trims the title (80 characters, changed in place), translates it to ASCII
// when its bytes are EBCDIC text (kept when they are printable ASCII; a title
// that is neither is translated in an MVS model only) and prints the banner.
void print_catia_title(char* title);
// Closes the model (reset_model_state).
void close_cat_model(int handle);

#endif
