// Placeholders of the CATIA V4 model access services (see the header).
#include "catia4/model/catia_input_placeholders.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/message_log.h"

namespace {

// Prints a message on the console and logs it as an error.
void report(const char* format, const char* detail) {
    if (detail) {
        screen_print(format, detail);
        log_error(format, detail);
    } else {
        screen_print("%s", format);
        log_error("%s", format);
    }
}

// Reads size bytes at offset; false when they cannot all be read.
bool read_at(FILE* file, long offset, unsigned char* buffer, size_t size) {
    if (std::fseek(file, offset, SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, size, file) == size;
}

}  // namespace

int get_cat_file_kind(const char* path, int verbose) {
    if (!path) {
        if (verbose) report("Error NULL file name passed\n", nullptr);
        return KW_CAT_KIND_UNREADABLE;
    }
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (verbose) report("  Error in accessing file - check file name %s\n", path);
        return KW_CAT_KIND_UNREADABLE;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        if (verbose) report("  Error in reading file - check permissions on file  %s\n", path);
        return KW_CAT_KIND_UNREADABLE;
    }
    unsigned char word[4];
    if (!read_at(file, 32, word, sizeof word)) {
        std::fclose(file);
        if (verbose) report("  Error failed to read\n", nullptr);
        return KW_CAT_KIND_UNREADABLE;
    }
    uint32_t n = (uint32_t{word[0]} << 24) | (uint32_t{word[1]} << 16) | (uint32_t{word[2]} << 8) |
                 uint32_t{word[3]};
    if (n > 100) n = 100;

    // The probes past the first word may lie beyond a short file: such a
    // probe simply does not match.
    int kind = KW_CAT_KIND_MODEL;
    unsigned char probe[9];
    if (read_at(file, static_cast<long>(n) + 56, probe, 9) && std::memcmp(probe, "CATMPMAss", 9) == 0) {
        kind = KW_CAT_KIND_ASSEMBLY;
    } else if ((read_at(file, 136, probe, 5) && std::memcmp(probe, "SPOOL", 5) == 0) ||
               (read_at(file, 320, probe, 8) && std::memcmp(probe, "MODSES  ", 8) == 0)) {
        kind = KW_CAT_KIND_SESSION;
    }
    std::fclose(file);
    return kind;
}

int open_cat_model(char* title, const char* path, int handle, int verbose) {
    (void)handle;
    if (title) {
        std::memset(title, ' ', 80);
        title[80] = '\0';
    }
    if (verbose) {
        const char* shown = path ? path : "";
        screen_print("  Error opening the required CATIA model file\n   %s\n", shown);
        log_error("  Error opening the required CATIA model file\n   %s\n", shown);
    }
    return -1;
}

void print_catia_title(char* title) {
    if (!title) return;
    size_t length = strnlen(title, 80);
    while (length > 0 && (title[length - 1] == ' ' || title[length - 1] == '@')) --length;
    title[length] = '\0';
    if (length == 0) return;
    if (length > 56) {
        screen_print("    CATIA title   :\n%s\n", title);
        log_info("    CATIA title   :\n%s\n", title);
    } else {
        screen_print("    CATIA title   : %s\n", title);
        log_info("    CATIA title   : %s\n", title);
    }
    screen_print(" \n");
    log_info(" \n");
}

void close_cat_model(int handle) { (void)handle; }

int read_mask_file(const char* path) {
    if (!path || !path[0]) return 0;
    FILE* file = std::fopen(path, "r");
    if (!file) {
        screen_print("    Mask file defined - cannot be opened => %s\n", path);
        return -1;
    }
    std::fclose(file);
    return 1;
}
