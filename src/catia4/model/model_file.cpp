// Opening and closing a CATIA V4 model file for the run (see model_file.h).
#include "catia4/model/model_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/emulated_calls.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_sequencer.h"
#include "catia4/model/model_state.h"

static bool read_file_bytes(std::FILE* f, long offset, void* destination, size_t length) {
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return false;
    return std::fread(destination, 1, length, f) == length;
}

int get_cat_file_kind(const char* path, int verbose) {
    if (!path) {
        log_error("Error NULL file name passed\n");
        return KW_CAT_KIND_UNREADABLE;
    }
    if (access(path, F_OK) != 0) {
        if (verbose) {
            screen_print("  Error in accessing file - check file name %s\n", path);
            log_error("  Error in accessing file - check file name %s\n", path);
        }
        return KW_CAT_KIND_UNREADABLE;
    }
    if (access(path, R_OK) != 0) {
        if (verbose) {
            screen_print("  Error in reading file - check permissions on file  %s\n", path);
            log_error("  Error in reading file - check permissions %s\n", path);
        }
        return KW_CAT_KIND_UNREADABLE;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        if (verbose) {
            screen_print("  Error in opening file - check file name %s\n", path);
            log_error("  Error in opening file - check file name %s\n", path);
        }
        return KW_CAT_KIND_UNREADABLE;
    }
    unsigned char word[4];
    if (!read_file_bytes(f, 32, word, 4)) {
        screen_print("  Error failed to read\n");
        log_error("  Error failed to read\n");
        std::fclose(f);
        return KW_CAT_KIND_UNREADABLE;
    }
    int64_t n = static_cast<int32_t>(load_be32(word));
    if (n > 100) n = 100;
    int kind = KW_CAT_KIND_MODEL;
    char probe[9];
    if (!read_file_bytes(f, static_cast<long>(n + 56), probe, 9)) {
        kind = KW_CAT_KIND_UNREADABLE;
    } else if (std::memcmp(probe, "CATMPMAss", 9) == 0) {
        kind = KW_CAT_KIND_ASSEMBLY;
    } else if (read_file_bytes(f, 136, probe, 5) && std::memcmp(probe, "SPOOL", 5) == 0) {
        kind = KW_CAT_KIND_SESSION;
    } else if (read_file_bytes(f, 320, probe, 8) && std::memcmp(probe, "MODSES  ", 8) == 0) {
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
        screen_print("  Cannot open specified model - check title\n");
        screen_print("  %s\n", title);
    } else {
        cat_model_read(model, path, working, 0, 0, &status);
        if (status != 0) {
            log_error("ERROR: Reading the model file\n");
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

static void print_open_failure(int32_t status, char* title, const char* path) {
    screen_print("  Error opening the required CATIA model file\n   %s\n", path);
    log_error("Error: opening the required CATIA model file\n    %s\n", path);
    struct Pair {
        int32_t status;     // open status
        const char* text;   // its text after "  " (screen) and "Error: " (log)
    };
    static const Pair pairs[] = {
        {4001, "Internal pointer not positive"},
        {4002, "Internal pointer not divisible by 4"},
        {4003, "Invalid character in pointer record"},
        {4004, "Unexpected end of file found"},
        {203, "Model data too big"},
        {204, "Model index too big"},
    };
    for (const Pair& p : pairs) {
        if (p.status != status) continue;
        bool not_catia = status >= 4001 && status <= 4004;
        if (not_catia) screen_print("  The binary file is not a valid CATIA file\n");
        screen_print("  %s\n", p.text);
        log_error("Error: %s\n", p.text);
        if (not_catia) log_error("\n\nNote : This can be caused by ascii FTP to a PC\n");
        return;
    }
    print_catia_title(title);
    if (std::strlen(title) < 2) {
        screen_print("  Error code %d\n", status);
        log_error("Error: code %d\n", status);
    } else {
        screen_print("%s\n  Error code %d\n", title, status);
        log_error("%s\nError: code %d\n", title, status);
    }
}

int open_cat_model(char* title, const char* path, int /*handle*/, int verbose) {
    if (!path || access(path, F_OK) != 0) {
        if (verbose) {
            screen_print("  Error in accessing file - check file name\n");
            log_error("Error: in accessing file - check file name\n%s\n", path ? path : "");
        }
        return -1;
    }
    if (access(path, R_OK) != 0) {
        if (verbose) {
            screen_print("  Error in reading file - check permissions\n");
            log_error("Error: in reading file - check permissions\n%s\n", path);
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

void print_catia_title(char* title) {
    int n = static_cast<int>(strnlen(title, KW_MODEL_TITLE_SIZE));
    while (n > 0 && (title[n - 1] == 0x20 || title[n - 1] == 0x40)) --n;
    title[n] = '\0';
    if (n == 0) return;
    // Titles are stored in the model's text form: EBCDIC in an MVS model.
    if (get_mvs_flag()) translate_ebcdic_ascii(title, n, 0);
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
