// Opening and closing a CATIA V4 model file for the run (see model_file.h).
#include "catia4/model/model_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/emulated_calls.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_sequencer.h"
#include "catia4/model/model_state.h"

// ---- Open failure messages ----

// Reports a failed open of the file at path with status: the lines naming
// the file, then those that explain a status of the layout checks (the file
// is no CATIA file) or of a block that could not be read whole, else the
// title (when there is one) and the status code.
static void print_open_failure(int32_t status, char* title, const char* path) {
    screen_error("  Error opening the required CATIA model file\n   %s\n", path);
    log_error_progress_only("Error: opening the required CATIA model file\n    %s\n", path);
    struct Pair {
        int32_t status;     // open status
        const char* text;   // its text after "  " (screen) and "Error: " (log)
    };
    static const Pair pairs[] = {
        {KW_CAT_NEGATIVE_SECTION, "Internal pointer not positive"},
        {KW_CAT_SECTION_NOT_BY_4, "Internal pointer not divisible by 4"},
        {KW_CAT_BAD_SECTION_TEXT, "Invalid character in pointer record"},
        {KW_CAT_END_OF_FILE, "Unexpected end of file found"},
        {KW_CAT_DATA_TOO_BIG, "Model data too big"},
        {KW_CAT_INDEX_TOO_BIG, "Model index too big"},
    };
    for (const Pair& p : pairs) {
        if (p.status != status) continue;
        bool not_catia = status >= KW_CAT_NEGATIVE_SECTION && status <= KW_CAT_END_OF_FILE;
        if (not_catia) screen_error("  The binary file is not a valid CATIA file\n");
        screen_error("  %s\n", p.text);
        log_error_progress_only("Error: %s\n", p.text);
        if (not_catia) log_error_progress_only("\n\nNote : This can be caused by ascii FTP to a PC\n");
        return;
    }
    if (title) print_catia_title(title);
    if (!title || std::strlen(title) < 2) {
        screen_error("  Error code %d\n", status);
        log_error_progress_only("Error: code %d\n", status);
    } else {
        screen_error("%s\n  Error code %d\n", title, status);
        log_error_progress_only("%s\nError: code %d\n", title, status);
    }
}

// ---- Input kind ----

// Reads length bytes at offset: 0, or the status a model open would give for
// the failure (4001 for an offset before the start of the file, 4004 at its
// end, 61994 for an access error).
static int32_t read_file_bytes(std::FILE* f, long offset, void* destination, size_t length) {
    if (offset < 0) return KW_CAT_NEGATIVE_SECTION;
    if (std::fseek(f, offset, SEEK_SET) == 0 && std::fread(destination, 1, length, f) == length) return 0;
    return std::ferror(f) ? KW_CAT_RECORD_ACCESS : KW_CAT_END_OF_FILE;
}

int get_cat_file_kind(const char* path, int verbose) {
    if (!path) {
        log_error("Error NULL file name passed\n");
        return KW_CAT_KIND_UNREADABLE;
    }
    if (access(path, F_OK) != 0) {
        if (verbose) {
            screen_error("  Error in accessing file - check file name %s\n", path);
            log_error_progress_only("  Error in accessing file - check file name %s\n", path);
        }
        return KW_CAT_KIND_UNREADABLE;
    }
    if (access(path, R_OK) != 0) {
        if (verbose) {
            screen_error("  Error in reading file - check permissions on file  %s\n", path);
            log_error_progress_only("  Error in reading file - check permissions %s\n", path);
        }
        return KW_CAT_KIND_UNREADABLE;
    }
    // A directory opens for reading on this platform but is no file to read.
    std::FILE* f = is_directory(path) ? nullptr : std::fopen(path, "rb");
    if (!f) {
        if (verbose) {
            screen_error("  Error in opening file - check file name %s\n", path);
            log_error_progress_only("  Error in opening file - check file name %s\n", path);
        }
        return KW_CAT_KIND_UNREADABLE;
    }
    // A header that cannot be probed is no CATIA file's: it is reported as
    // the open of such a file would report it, naming the file.
    unsigned char word[4];
    int32_t status = read_file_bytes(f, 32, word, 4);
    if (status != 0) {
        screen_error("  Error failed to read\n");
        log_error_progress_only("  Error failed to read\n");
        if (verbose) print_open_failure(status, nullptr, path);
        std::fclose(f);
        return KW_CAT_KIND_UNREADABLE;
    }
    int64_t n = static_cast<int32_t>(load_be32(word));
    if (n > 100) n = 100;
    int kind = KW_CAT_KIND_MODEL;
    char probe[9];
    status = read_file_bytes(f, static_cast<long>(n + 56), probe, 9);
    if (status != 0) {
        kind = KW_CAT_KIND_UNREADABLE;
        if (verbose) print_open_failure(status, nullptr, path);
    } else if (std::memcmp(probe, "CATMPMAss", 9) == 0) {
        kind = KW_CAT_KIND_ASSEMBLY;
    } else if (read_file_bytes(f, 136, probe, 5) == 0 && std::memcmp(probe, "SPOOL", 5) == 0) {
        kind = KW_CAT_KIND_SESSION;
    } else if (read_file_bytes(f, 320, probe, 8) == 0 && std::memcmp(probe, "MODSES  ", 8) == 0) {
        kind = KW_CAT_KIND_SESSION;
    }
    std::fclose(f);
    return kind;
}

void get_model_unit_raw(int32_t model, unsigned char* destination, int32_t* status) {
    cat_model_read(model, nullptr, nullptr, 0, 0, status);
    if (*status != 0) return;
    if (model_block_read(0, KW_MODEL_BLOCK, 1208, 8, destination) != 0) *status = KW_CAT_DATA_TOO_BIG;
}

int load_cat_model(const char* /*kind*/, char* title, const char* path, int32_t model) {
    int32_t status = 0;
    emul_ok6_single(nullptr, nullptr, nullptr, nullptr, nullptr, &status);
    emul_ok5(nullptr, nullptr, nullptr, nullptr, &status);

    char working[KW_MODEL_TITLE_SIZE + 1];
    size_t given = strnlen(title, KW_MODEL_TITLE_SIZE);
    std::memset(working, ' ', KW_MODEL_TITLE_SIZE);
    std::memcpy(working, title, given);
    working[KW_MODEL_TITLE_SIZE] = '\0';
    if (get_cat_debug_level() >= 9) {
        screen_print("ddname : %s\n", path);
        screen_print("title  : \"%s\"\n", title);
        screen_print("titl   : \"%s\"\n", working);
    }

    cat_model_open(path, working, 0, 0, &status);
    if (status != 0) {
        screen_error("  Cannot open specified model - check title\n");
        screen_error("  %s\n", title);
    } else {
        cat_model_read(model, path, working, 0, 0, &status);
        if (status != 0) {
            log_error_progress_only("ERROR: Reading the model file\n");
            read_status = 1;
        } else {
            unsigned char unit[8];
            get_model_unit_raw(model, unit, &status);
            if (status == 0) {
                if (get_mvs_flag()) {
                    const double* converted = ibm_double_to_ieee_static(unit);
                    unsigned char native[8];
                    std::memcpy(native, converted, 8);
                    run_options.units = read_file_double(native);
                } else {
                    run_options.units = read_file_double(unit);
                }
            }
        }
    }
    std::memcpy(title, working, KW_MODEL_TITLE_SIZE);
    title[KW_MODEL_TITLE_SIZE] = '\0';
    return status;
}

int open_cat_model(char* title, const char* path, int /*handle*/, int verbose) {
    if (!path || access(path, F_OK) != 0) {
        if (verbose) {
            screen_error("  Error in accessing file - check file name\n");
            log_error_progress_only("Error: in accessing file - check file name\n%s\n", path ? path : "");
        }
        return -1;
    }
    if (access(path, R_OK) != 0) {
        if (verbose) {
            screen_error("  Error in reading file - check permissions\n");
            log_error_progress_only("Error: in reading file - check permissions\n%s\n", path);
        }
        return -1;
    }
    // A model left open (no close after the previous read) would keep its
    // model number, and the new file would then be taken as already loaded.
    int32_t loaded = 0;
    get_current_model_number(&loaded);
    if (loaded != 0 || *get_open_model_file_name() != '\0') reset_model_state();
    reset_model_damage_count();
    refresh_model_environment();
    // Until the identification record says otherwise, the number form is
    // the one the "mvs" option gives.
    store_mvs_flag(run_options.mvs);
    int32_t status = load_cat_model("MODEL   ", title, path, run_options.model);
    if (status != 0) {
        if (verbose) print_open_failure(status, title, path);
        return -1;
    }
    set_current_model_file_name(path);
    return 0;
}

// ---- Title ----

// A title byte of printable ASCII.
static bool is_ascii_text_byte(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// A title byte of EBCDIC text: the blank 0x40 or a byte that the translation
// table turns into a printable ASCII character other than the blank (the
// letters 0x81-0xA9 and 0xC1-0xE9, the digits 0xF0-0xF9 and the usual
// punctuation; the unassigned bytes between the letters translate to blanks
// and are not text).
static bool is_ebcdic_text_byte(unsigned char c) {
    if (c == 0x40) return true;
    char translated = static_cast<char>(c);
    translate_ebcdic_ascii(&translated, 1, 0);
    unsigned char t = static_cast<unsigned char>(translated);
    return t > 0x20 && t <= 0x7E;
}

// Whether the n bytes of a title are EBCDIC and must be translated. A title
// of printable ASCII is kept; one of EBCDIC text is translated; a title that
// is neither follows the model's text form (EBCDIC in an MVS model). The
// title's own bytes decide first because an AIX model's title may be stored
// in EBCDIC too.
static bool title_is_ebcdic(const char* title, int n) {
    bool ascii = true;
    bool ebcdic = true;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        ascii = ascii && is_ascii_text_byte(c);
        ebcdic = ebcdic && is_ebcdic_text_byte(c);
    }
    if (ascii) return false;
    if (ebcdic) return true;
    return get_mvs_flag() != 0;
}

void print_catia_title(char* title) {
    int n = static_cast<int>(strnlen(title, KW_MODEL_TITLE_SIZE));
    while (n > 0 && (title[n - 1] == 0x20 || title[n - 1] == 0x40)) --n;
    title[n] = '\0';
    if (n == 0) return;
    if (title_is_ebcdic(title, n)) translate_ebcdic_ascii(title, n, 0);
    if (n <= 56) {
        screen_print("    CATIA title   : %s\n", title);
        log_info("    CATIA title   : %s\n", title);
    } else {
        screen_print("    CATIA title   : \n    %s\n", title);
        log_info("    CATIA title   : \n    %s\n", title);
    }
    log_info(" \n");
    screen_print(" \n");
}

void close_cat_model(int /*handle*/) { reset_model_state(); }
