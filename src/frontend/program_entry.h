// Program entry and batch loop.
//
// program_main prepares the JT toolkit once per process, turns the batch
// command line into single-run argument lists (CommandLineArgs), runs the
// per-run driver once for each, releases the toolkit and returns the status
// of the last run. Exit status:
//   0    no run took place (bad command line, help, nothing to do), or the
//        last run created its JT exporter
//   1    the last run could not create the JT exporter
//   25   a fault outside any recovery point ended the program (-999 seen
//        through the 8-bit process status)
// Read and write problems do not change the exit status; they reach the
// calling process through the confirm file.
#ifndef KW_FRONTEND_PROGRAM_ENTRY_H
#define KW_FRONTEND_PROGRAM_ENTRY_H

#include "base/program_code.h"   // KW_TRANSLATOR_VERSION

// JT toolkit start-up: parasolid option, environment option, and the
// environment option set after the two initialisations with its value.
constexpr int KW_JTK_PARASOLID_ON = 1;
constexpr int KW_JTK_PARASOLID_OFF = 0;
constexpr int KW_JTK_ENVIRONMENT_DEFAULT = 0;
constexpr int KW_JTK_ENV_OPTION = 28;
constexpr int KW_JTK_ENV_OPTION_VALUE = 1;

// The program: argc entries of argv, the program's own path first. Returns
// the process exit status.
int program_main(int argc, const char* const* argv);

#endif
