// Program code and entity label, set at the start of every run.
#include "base/program_code.h"

#include "base/progress_file.h"

const char* program_code = "";
const char* entity_id_label = "";

void init_program_code() {
    entity_id_label = "CATIA id";
    program_code = "5928014kr0";
    set_progress_file_name();
}
