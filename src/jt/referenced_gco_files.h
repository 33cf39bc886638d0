// Referenced GCO files and their converter processes: a detail may refer to a
// GCO interchange file that holds its geometry (attribute 21003, text). After
// the export of a run that writes one JT file per part, the JT converter
// command qel_jt.cmd of the install's bin directory ($KW_INST/bin, else the
// bin directory of the program's install) is started for every occurrence of
// such a detail, writing the part's JT file from the GCO file in place of
// the one the export wrote. At most max_processes converters run at once;
// the call waits for all of them.
//
// Paths of one converter run, with the run's JT output path split into
// directory D and base name B and the part name N:
//   JT part file   D/N.jt (FULL_SHATTER), D/B/N.jt (PER_PART); without D
//                  N.jt or B/N.jt
//   log folder     D/B_logs, or B_logs without D
//   progress file  <log folder>/<N with '/' and '\' made '_'>.progai
//   log file       <log folder>/<N with '/' and '\' made '_'>.log
// The converter is started with an argument vector (no shell): converter,
// GCO file, "-o", JT part file, "-z", the run's configuration file,
// "progress_file", progress file, then "use_part" (use_parts) and
// "flush_colours" (flush_colours); its standard output and error go to the
// log file. Converters are children of the translator and polled as such.
#ifndef KW_JT_REFERENCED_GCO_FILES_H
#define KW_JT_REFERENCED_GCO_FILES_H

#include <cstdint>

struct gco_block;
struct BlockStringList;

// Key of the attribute that names a detail's GCO file.
constexpr int ATTR_KEY_GCO_FILE = 21003;

// 1 when the unique-parts check is on (LA_unique_parts_off not given) and the
// list holds name exactly, else 0.
int part_file_already_listed(const BlockStringList* list, const char* name);

// Starts a converter for the GCO file writing the JT part file of part_name
// beside the run's JT output path. 0 when it was started, -1 otherwise (a
// missing converter, GCO file or JT part file, a name with a ".." component,
// or a start that failed, which also sets the write status to 1).
int start_gco_translation(const char* gco_file, const char* jt_output_path, const char* part_name);

// Waits until at most limit converters are still running (polled every
// 2000 ms), reporting each that ended; returns how many still run.
int wait_gco_translations(int limit);

#endif
