// Fonts and graphisms: the character set (graphism) that a CATIA text names
// by number, with its name, character-set code and the factors that scale
// the character height, width and spacing of the text laid out with it.
//
// The table holds 52 built-in graphisms (slot k serves number k+1), which a
// font file can replace and extend; with KW_QOM_FONTS set the font file is
// the only source. Entries from slot 52 on are user graphisms found by their
// number. The table is loaded on the first request of a model and freed when
// the model is closed, so each model reads the font file again.
//
// Font file (run option catia_fonts, else KW_CATIA_FONTS): records of eight
// fields separated by white space, read as "%d %8c %4c %d %f %f %f %d":
//   number, name (8 characters, blanks included), code (4 characters), kind
//   (3 is stored as 0), height factor, width factor, spacing factor,
//   alternative number (only reported).
// A record that does not match all eight fields is reported and the rest of
// its line skipped; a record whose number is 0 or less is reported and
// skipped.
#ifndef KW_CATIA4_ELEMENTS_FONTS_GRAPHISMS_H
#define KW_CATIA4_ELEMENTS_FONTS_GRAPHISMS_H

#include <cstdint>

constexpr int32_t KW_BUILTIN_GRAPHISMS = 52;   // graphisms 1 to 52 built in
constexpr int32_t KW_GRAPHISM_NAME_SELECTOR = 8;   // get_graphism: copy the name, not the code

// One graphism of the table.
struct GraphismEntry {
    int32_t number;        // graphism number
    int32_t alternative;   // last field of a font file record; 1 built in
    bool builtin;          // one of the 52 built-in entries (never freed)
    bool reported;         // its first request was logged
    int32_t kind;          // fourth field of a font file record (3 stored as 0); 1 built in
    float height;          // character height factor
    float width;           // character width factor
    float spacing;         // character spacing factor
    char name[9];          // 8-character name, terminated
    char code[5];          // 4-character character-set code, terminated
};

// The graphism's name (selector 8) or code (any other selector) into text
// (room for 9 bytes), with its kind and factors. Loads the table first when
// it is not loaded. Always answers: a number without an entry gives the
// entry in slot 0 (built-in graphism 1 when the table is empty) and logs
// "Info: Requested unknown graphism id %d\n".
void get_graphism(int32_t number, int32_t selector, char* text, int32_t* kind, float* height, float* width,
                  float* spacing);
// Builds the table from the built-in graphisms and the font file; nothing
// when a table exists.
void load_graphism_table();
// Fills the entry of a slot (below the count) from a font file record,
// making the entry when the slot is empty or holds a built-in one; clears the
// built-in and reported flags, stores kind 3 as 0, copies at most eight name
// and four code characters. 0, or non-zero when the entry cannot be made.
int set_graphism_entry(int32_t slot, int32_t number, const char* name, const char* code, int32_t kind, float height,
                       float width, float spacing, int32_t alternative);
// Frees the entries made from the font file and the table (model close).
void free_graphism_table();

#endif
