// libFuzzer target over the configuration checks of the assembly-writer
// script and the part configuration copy: every input is taken as an
// assembly (and part) configuration file, checked for each pair of
// writeWhichFiles and structureOption words the set-up asks about, and
// copied to a part configuration file, which must then hold no line the
// copy should have rewritten. No crash, no overrun, no hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_input_file.h"
#include "jt/assembly_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* input = take_fuzz_input_file("assembly_script_config_fuzz", "config", data, size);
    if (!input) return 0;
    static const std::string copy = fuzz_input_path("assembly_script_config_fuzz_copy", "config");
    const char* const checks[][2] = {
        {"ALL", "FULL_SHATTER"}, {"ALL", "PER_PART"}, {"ASSEMBLY_ONLY", "PER_PART"}, {"ASSEMBLY_ONLY", "FULL_SHATTER"}};
    for (const auto& c : checks) PutPartScript::checkConfigFile(input, c[0], c[1]);
    std::remove(copy.c_str());
    if (copy_part_config(input, copy.c_str()) == 1) {
        std::ifstream in(copy);
        for (std::string line; std::getline(in, line);) {
            if (line.find("writeWhichFiles") != std::string::npos && line != "\twriteWhichFiles = \"ALL\"") std::abort();
            if (line.find("structureOption") != std::string::npos &&
                line != "\tstructureOption = \"FULL_SHATTER\"" && line != "\tstructureOption = \"PER_PART\"")
                std::abort();
            if (line.size() > 1023) std::abort();
        }
    }
    std::remove(copy.c_str());
    return 0;
}
