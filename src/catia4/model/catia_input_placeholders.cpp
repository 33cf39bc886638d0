// Placeholder of the CATIA V4 mask file reader (see the header).
#include "catia4/model/catia_input_placeholders.h"

#include <cstdio>

#include "frontend/message_log.h"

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
