// Fonts and graphisms (see fonts_graphisms.h).
#include "catia4/elements/fonts_graphisms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"

namespace {

// The entry starts zeroed and at most 8 name and 4 code bytes are copied over it, so the last byte
// of each field stays zero and every later use can treat the fields as C strings.
GraphismEntry builtin_entry(int32_t number, const char* name, const char* code) {
    GraphismEntry e{};
    e.number = number;
    e.alternative = 1;
    e.builtin = true;
    e.reported = false;
    e.kind = 1;
    e.height = e.width = e.spacing = 1.0f;
    // The fields keep their terminating zero: the texts are copied, not
    // their zeros, up to the field's width.
    std::memcpy(e.name, name, strnlen(name, sizeof e.name - 1));
    std::memcpy(e.code, code, strnlen(code, sizeof e.code - 1));
    return e;
}

// The built-in graphisms; their reported flags live for the process.
GraphismEntry* builtin_graphisms() {
    // Built once on the first call and kept until the process ends, so the graphism table can hold
    // plain pointers into it. These entries must not be deleted; their builtin flag is what
    // free_graphism_table goes by.
    static GraphismEntry table[KW_BUILTIN_GRAPHISMS] = {
        builtin_entry(1, "CHR_DSUS", "DSUS"),  builtin_entry(2, "CHR_DSDT", "DSDT"),
        builtin_entry(3, "CHR_DSFC", "DSFC"),  builtin_entry(4, "CHR_DSHB", "DSHB"),
        builtin_entry(5, "CHR_DSIT", "DSIT"),  builtin_entry(6, "CHR_DSJP", "DSJP"),
        builtin_entry(7, "CHR_DSSD", "DSSD"),  builtin_entry(8, "CHR_DSUK", "DSUK"),
        builtin_entry(9, "CHR_DSFT", "DSFT"),  builtin_entry(10, "CHR_DSIS", "DSIS"),
        builtin_entry(11, "CHR_KANJ", "KANJ"), builtin_entry(12, "????????", "????"),
        builtin_entry(13, "????????", "????"), builtin_entry(14, "EUUS_VCF", "DSUS"),
        builtin_entry(15, "EUDT_VCF", "DSDT"), builtin_entry(16, "EUFC_VCF", "DSFC"),
        builtin_entry(17, "EUHB_VCF", "DSHB"), builtin_entry(18, "EUIT_VCF", "DSIT"),
        builtin_entry(19, "EUJP_VCF", "DSJP"), builtin_entry(20, "EUSD_VCF", "DSSD"),
        builtin_entry(21, "EUUK_VCF", "DSUK"), builtin_entry(22, "EUUS_SCF", "DSUS"),
        builtin_entry(23, "EUDT_SCF", "DSDT"), builtin_entry(24, "EUFC_SCF", "DSFC"),
        builtin_entry(25, "EUHB_SCF", "DSHB"), builtin_entry(26, "EUIT_SCF", "DSIT"),
        builtin_entry(27, "EUJP_SCF", "DSJP"), builtin_entry(28, "EUSD_SCF", "DSSD"),
        builtin_entry(29, "EUUK_SCF", "DSUK"), builtin_entry(30, "CPL_CHR ", "DSUS"),
        builtin_entry(31, "CPL_USSM", "DSUS"), builtin_entry(32, "CPL_USLG", "DSUS"),
        builtin_entry(33, "CPL_FTSM", "DSFT"), builtin_entry(34, "CPL_FTLG", "DSFT"),
        builtin_entry(35, "CHR_DSES", "DSES"), builtin_entry(36, "NLS_ISO1", "ISO1"),
        builtin_entry(37, "NLS_I850", "I850"), builtin_entry(38, "NLS_S932", "S932"),
        builtin_entry(39, "EUUS_MCF", "DSUS"), builtin_entry(40, "EUDT_MCF", "DSDT"),
        builtin_entry(41, "EUFC_MCF", "DSFC"), builtin_entry(42, "EUHB_MCF", "DSHB"),
        builtin_entry(43, "EUIT_MCF", "DSIT"), builtin_entry(44, "EUJP_MCF", "DSJP"),
        builtin_entry(45, "EUSD_MCF", "DSSD"), builtin_entry(46, "EUUK_MCF", "DSUK"),
        builtin_entry(47, "NLS_ISO2", "ISO2"), builtin_entry(48, "NLS_ISO5", "ISO5"),
        builtin_entry(49, "UNKNOWN ", "MYST"), builtin_entry(50, "UNKNOWN ", "MYST"),
        builtin_entry(51, "KANJI   ", "KANJ"), builtin_entry(52, "KANJI   ", "KANJ"),
    };
    return table;
}

// Ownership is mixed: an entry with builtin set points into the static array of builtin_graphisms,
// any other was allocated by set_graphism_entry and belongs to this table.
std::vector<GraphismEntry*> table;   // slot k: entry or null
// Set as soon as a load begins, whatever comes of the font file, and cleared by
// free_graphism_table.
bool loaded = false;

// The presence of the variable decides, not its value: set to an empty text it still counts.
bool only_font_file() { return std::getenv("KW_QOM_FONTS") != nullptr; }

// Skips the rest of the current line of the font file.
void skip_line(std::FILE* f) {
    // An int holds EOF apart from a byte of value 255, which a char could confuse with it.
    int c = 0;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
}

// One record of the font file as read.
struct FontRecord {
    // The defaults matter for a record that breaks off: fields that the scan did not reach keep
    // them. Name and code have one byte more than the scan fills, for the zero that read_font_file
    // adds.
    int number = 0;
    char name[9] = "";
    char code[5] = "";
    int kind = 0;
    float height = 0, width = 0, spacing = 0;
    int alternative = 0;
};

// Grows the table by one slot and fills it from the record; false (with the
// warning) when that fails.
void add_user_font(const FontRecord& r, int32_t number) {
    try {
        // The slot has to exist first, because set_graphism_entry refuses an index at or beyond
        // the table's size.
        table.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        log_warn("Warning: Failed to add user fonts\n");
        return;
    }
    const int32_t slot = static_cast<int32_t>(table.size()) - 1;
    if (set_graphism_entry(slot, number, r.name, r.code, r.kind, r.height, r.width, r.spacing, r.alternative) != 0) {
        // Takes the empty slot away again, so that a failed record leaves the table as it was.
        table.pop_back();
        log_warn("Warning: Failed to add user font\n");
    }
}

// A record of the font file into the table (built-in graphisms loaded).
void merge_font_record(const FontRecord& r) {
    log_info("Info: font %d id %d %s %s %f %f %f ", r.number, r.alternative, r.name, r.code, r.height, r.width,
             r.spacing);
    const int32_t count = static_cast<int32_t>(table.size());
    // Numbers up to 52 are addressed by position, number n in slot n - 1. The caller has already
    // dropped numbers below 1, which would give a negative index.
    if (r.number <= KW_BUILTIN_GRAPHISMS && r.number <= count) {
        GraphismEntry* e = table[static_cast<size_t>(r.number - 1)];
        const bool replaces_builtin = e == nullptr || e->builtin;
        log_continue(replaces_builtin ? "Replacing default font\n" : "Replacing user default font\n");
        // With the slot empty, set_graphism_entry allocates a new entry and leaves the static one
        // untouched, ready to be put back if that fails.
        if (replaces_builtin) table[static_cast<size_t>(r.number - 1)] = nullptr;   // detached, never freed
        if (set_graphism_entry(r.number - 1, r.number, r.name, r.code, r.kind, r.height, r.width, r.spacing,
                               r.alternative) != 0) {
            // The built-in entry serves again rather than leave the slot empty.
            if (replaces_builtin) table[static_cast<size_t>(r.number - 1)] = &builtin_graphisms()[r.number - 1];
            log_warn("Warning: Failed to replace default font\n");
        }
        return;
    }
    // A user graphism replaces the entry that carries its number, wherever
    // it stands, so that gaps in the numbering never overwrite another one.
    for (int32_t slot = KW_BUILTIN_GRAPHISMS; slot < count; ++slot) {
        if (table[static_cast<size_t>(slot)] && table[static_cast<size_t>(slot)]->number == r.number) {
            log_continue("Replacing user font\n");
            // The result needs no check: the slot exists and holds a user entry, which is
            // overwritten in place without an allocation.
            set_graphism_entry(slot, r.number, r.name, r.code, r.kind, r.height, r.width, r.spacing, r.alternative);
            return;
        }
    }
    log_continue("Adding user font\n");
    add_user_font(r, std::strcmp(r.name, "CHR_DSUS") == 0 ? 49 : r.number);
}

// Each way the file can be unusable has its own warning and returns early. The table then keeps
// what it held: the built-in graphisms, or nothing when the font file is the only source.
void read_font_file(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0) {
        log_warn("Warning: font file %s doesn't exist\n", path);
        return;
    }
    if (::access(path, R_OK) != 0) {
        log_warn("Warning: can't read font file %s\n", path);
        return;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        log_warn("Warning: can't open font file %s\n", path);
        return;
    }
    log_info("Info: Using font file %s\n", path);
    const bool only_file = only_font_file();
    int32_t index = 0;     // records read
    int32_t attempt = 0;   // records met, read or not
    for (;;) {
        FontRecord r;
        // The blank before %8c and %4c skips white space, so a text starts at its first non-blank
        // character; after that exactly 8 or 4 characters are taken, blanks included. Neither
        // conversion writes a terminating zero.
        const int got = std::fscanf(f, "%d %8c %4c %d %f %f %f %d", &r.number, r.name, r.code, &r.kind, &r.height,
                                    &r.width, &r.spacing, &r.alternative);
        // EOF comes back only when the input ends before the first field; a record that breaks off
        // later gives the number of fields read and is reported below.
        if (got == EOF) break;
        r.name[8] = '\0';
        r.code[4] = '\0';
        ++attempt;
        if (got != 8) {
            log_warn("Warning: font file %s record %d incomplete, skipped\n", path, attempt);
            // Without this a line that starts with a letter would stop every following scan at the
            // same character, and the loop would not end.
            skip_line(f);
            if (std::feof(f)) break;
            continue;
        }
        if (r.number <= 0) {
            log_warn("Warning: font file %s record %d has graphism number %d, skipped\n", path, attempt, r.number);
            // All eight fields have been consumed, so the next scan already stands behind this
            // record and no line is skipped.
            continue;
        }
        ++index;
        if (only_file) {
            log_info("Info: font %d %d id %d %s %s %f %f %f ", index, r.number, r.alternative, r.name, r.code,
                     r.height, r.width, r.spacing);
            log_continue("Adding user font\n");
            // Records are appended in file order, without a search for an earlier one of the same
            // number.
            add_user_font(r, r.number);
        } else {
            merge_font_record(r);
        }
    }
    std::fclose(f);
}

// The entry that answers a request, and whether it was found.
GraphismEntry* find_graphism(int32_t number, bool* found) {
    *found = false;
    const int32_t count = static_cast<int32_t>(table.size());
    GraphismEntry* e = nullptr;
    if (number > KW_BUILTIN_GRAPHISMS) {
        // Above 52 the number is compared with each user entry in turn and the first match wins;
        // up to 52 the number itself gives the slot.
        for (int32_t slot = KW_BUILTIN_GRAPHISMS; slot < count && !e; ++slot) {
            GraphismEntry* s = table[static_cast<size_t>(slot)];
            if (s && s->number == number) e = s;
        }
    } else if (number >= 1 && number <= count) {
        e = table[static_cast<size_t>(number - 1)];
    }
    *found = e != nullptr;
    // The fallback works even with an empty table, as when KW_QOM_FONTS is set and no font file
    // could be read, so the result is not null.
    if (!e) e = !table.empty() && table[0] ? table[0] : &builtin_graphisms()[0];
    return e;
}

}  // namespace

int set_graphism_entry(int32_t slot, int32_t number, const char* name, const char* code, int32_t kind, float height,
                       float width, float spacing, int32_t alternative) {
    if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return -1;
    // A reference to the slot's pointer, so that the allocation below lands in the table itself.
    // If it fails the slot is left null, and merge_font_record then puts the built-in entry back.
    GraphismEntry*& e = table[static_cast<size_t>(slot)];
    if (!e || e->builtin) {
        e = new (std::nothrow) GraphismEntry{};
        if (!e) return -1;
    }
    e->number = number;
    e->alternative = alternative;
    e->builtin = false;
    e->reported = false;
    e->kind = kind == 3 ? 0 : kind;
    e->height = height;
    e->width = width;
    e->spacing = spacing;
    // strncpy adds no zero when the source has 8 (or 4) characters or more; clearing the whole
    // field first leaves its last byte zero.
    std::memset(e->name, 0, sizeof e->name);
    std::memset(e->code, 0, sizeof e->code);
    std::strncpy(e->name, name ? name : "", 8);
    std::strncpy(e->code, code ? code : "", 4);
    return 0;
}

void load_graphism_table() {
    if (loaded) return;
    // Set before the file is read, so that a missing or unreadable file is reported once and not
    // again at each text that asks for a graphism.
    loaded = true;
    table.clear();
    if (!only_font_file()) {
        for (int32_t k = 0; k < KW_BUILTIN_GRAPHISMS; ++k) table.push_back(&builtin_graphisms()[k]);
    }
    // An option that is null or empty falls through to the environment variable, and an empty
    // variable counts as no font file.
    const char* path = run_options.catia_fonts && *run_options.catia_fonts ? run_options.catia_fonts
                                                                            : std::getenv("KW_CATIA_FONTS");
    if (!path || !*path) {
        log_info("Info: Using default font infomation\n");
        return;
    }
    read_font_file(path);
}

void get_graphism(int32_t number, int32_t selector, char* text, int32_t* kind, float* height, float* width,
                  float* spacing) {
    load_graphism_table();
    bool found = false;
    GraphismEntry* e = find_graphism(number, &found);
    if (!found) {
        // No entry is marked here, so an unknown number is logged at every request.
        log_info("Info: Requested unknown graphism id %d\n", number);
    } else if (!e->reported) {
        if (number > KW_BUILTIN_GRAPHISMS) {
            log_info("Info: Requested user graphism %d %s %s\n", number, e->name, e->code);
        } else {
            log_info("Info: Requested %s graphism id %d %s %s id %d\n", e->builtin ? "default" : "user", number,
                     e->name, e->code, e->alternative);
        }
        // For a built-in entry the flag outlives free_graphism_table, so its request is logged
        // once in the process; a user entry is made anew with the table and logged again.
        e->reported = true;
    }
    // The longest text is 8 characters and a zero, which is why the caller's buffer needs 9 bytes.
    std::strcpy(text, selector == KW_GRAPHISM_NAME_SELECTOR ? e->name : e->code);
    *kind = e->kind;
    *height = e->height;
    *width = e->width;
    *spacing = e->spacing;
}

void free_graphism_table() {
    for (GraphismEntry* e : table) {
        if (e && !e->builtin) delete e;
    }
    table.clear();
    table.shrink_to_fit();
    // The next request builds the table again. Entry pointers taken before this call must not be
    // used after it, since user entries are gone.
    loaded = false;
}
