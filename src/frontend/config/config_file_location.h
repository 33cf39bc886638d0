// Eai_ConfigFile: finds the configuration file of a run.
//
// The search tries, in order, a file named on the command line ("-config" or
// "-z"), the working directory, its "etc" subdirectory, the "etc" directory of
// the program's install directory (the directory above the one that holds the
// program, so that <prefix>/bin/catia4jt finds <prefix>/etc/tess.config) and
// the "etc" directory under the environment variable KW_INST, and stops at
// the first that gives a file that opens for reading. In a directory it tries
// the search name first and then "tess.config". The locator reads nothing
// from the file; every step records what it found as lines of its Eai_Logger.
#ifndef KW_FRONTEND_CONFIG_CONFIG_FILE_LOCATION_H
#define KW_FRONTEND_CONFIG_CONFIG_FILE_LOCATION_H

#include <cstdint>

#include "frontend/config/config_logger.h"

struct TextString;

// Name tried in every directory after the search name.
constexpr const char* KW_CONFIG_DEFAULT_NAME = "tess.config";

struct Eai_ConfigFile : Eai_Logger {
    // Runs the search for search_name ("tess.config" for a run, the CAD kind
    // name "CATIA4" for the batch command line) over the run's arguments
    // (argc entries of argv, the program name first). result, passed in
    // empty, receives the path found; it stays empty when nothing is found.
    Eai_ConfigFile(int32_t argc, const char* const* argv, const char* search_name, TextString& result);

    // 1 when an argument "-config" or "-z" (case-sensitive) is followed by a
    // value, which becomes the result unchanged (existing or not); the first
    // such option wins. An option without a value is an error line and the
    // scan goes on. 0 otherwise, with an information line.
    int commandLineName(int32_t argc, const char* const* argv, TextString& result);
    // 1 when the working directory holds the search name or "tess.config".
    int workingDirectory(const char* search_name, TextString& result);
    // 1 when the working directory's etc subdirectory holds it.
    int workingEtcDirectory(const char* search_name, TextString& result);
    // 1 when the etc directory of the program's install directory holds it
    // (first the information line "Install directory of the program" with
    // that directory), or else KW_INST/etc; KW_INST unset (or empty) gives 0
    // and two information lines. Nothing found leaves the result empty.
    int installDirectory(const char* search_name, TextString& result);
    // 1 when directory (a path ending in '/') followed by the search name, or
    // else by "tess.config", is a file that opens for reading; that path
    // becomes the result. Each candidate that is not gives the information
    // line "No config file found in" with the candidate.
    int searchDirectory(const TextString& directory, const char* search_name, TextString& result);
};

#endif
