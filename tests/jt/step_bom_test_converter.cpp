// A stand-in for the outside STEP BOM converter, built only with the tests.
// Called as the translator calls the converter: the GCO file, the output
// path, then the options, "append_progress_file" and the progress file last.
//
// It writes every argument it received, argv[0] first, one per line, to
// <output>.args; reads the GCO file with the test reader and writes the
// entity count it read (and a line feed) to the output path; and appends the
// line "step bom test converter: <count> entities" to the progress file named
// after "append_progress_file". Exit status 0, or the value of
// STEP_BOM_TEST_CONVERTER_EXIT when that is set; 2 for too few arguments, 3
// when the GCO file cannot be read ("unreadable: <reason>" in the output).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gco/gco_block.h"
#include "support/gco_file_reader.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string output = argv[2];
    {
        std::ofstream args(output + ".args", std::ios::binary);
        for (int i = 0; i < argc; ++i) args << argv[i] << '\n';
    }
    gco_block block{};
    std::string error;
    const int read = read_gco_file(argv[1], &block, &error);
    const int32_t count = block.num_ents;
    if (read == 0) free_gco_block(&block);
    {
        std::ofstream out(output, std::ios::binary);
        if (read == 0)
            out << count << '\n';
        else
            out << "unreadable: " << error << '\n';
    }
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "append_progress_file") continue;
        if (FILE* progress = std::fopen(argv[i + 1], "a")) {
            std::fprintf(progress, "step bom test converter: %d entities\n", read == 0 ? count : -1);
            std::fclose(progress);
        }
    }
    if (read != 0) return 3;
    if (const char* code = std::getenv("STEP_BOM_TEST_CONVERTER_EXIT")) return std::atoi(code);
    return 0;
}
