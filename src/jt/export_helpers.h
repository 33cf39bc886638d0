// Small services that the JT writers share: starting a child process and
// waiting for it (or not), the temporary directory, the part-name attributes
// of a node, a dump of one attribute row, the summed mass properties of the
// solids of a detail or design, and the lookup of a file that a node
// references. Each is a free function without state.
#ifndef KW_JT_EXPORT_HELPERS_H
#define KW_JT_EXPORT_HELPERS_H

#include <cstddef>
#include <string>

#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "platform/os/process.h"

constexpr int ATTR_KEY_ALTMPARTNAME = 21002;   // part name of data that came from ProE, text

// Starts argv[0] with the argument vector argv (ended by a null entry; no
// shell is involved) and waits for it. Logs "Command: %s" at debug level with
// the arguments each followed by one blank, and "Mirafleet process returned
// exit code %d\n" at info level; when the progress file was closed while the
// child ran it is reopened for appending first. Returns the child's exit code
// (128 + the signal number when a signal ended it), or -1 when the child
// could not be started or waited for ("ERROR: %d invoking CreateProcess\n"
// with the system error number).
int run_process_wait(const char* const* argv);

// Starts argv[0] with the argument vector argv in a process group of its own
// and returns at once; process receives the child, which the caller polls
// (os_poll_process) or waits for. "INFO : Asynchronous process launched OK\n"
// at debug level, or "ERROR: %d invoking CreateProcess\n" (process->pid 0).
os_process* run_process_async(os_process* process, const char* const* argv);
// The same with the child's standard output and error in the file
// output_path (null: the translator's own streams).
os_process* run_process_async_to_file(os_process* process, const char* const* argv, const char* output_path);

// The temporary directory ending in '/': the first of KWC_TEMP_DIR, TEMP,
// TMP, TMPDIR that is set and longer than one character, else "/tmp".
std::string get_temp_dir();

// Copies the first text of the first text row with key 21002 (ALTMPARTNAME)
// of entity id into text (size bytes, cut to fit): 0; -1 when there is none
// or the buffer is null or empty.
int get_altmpartname(gco_data* slots, int id, char* text, size_t size);

// Adds a known text row MPARTNAME (key 21001) holding text to entity id: 0;
// -2 when the entity already has a key-21001 row; -1 when it cannot be added.
int add_mpartname_attribute(gco_data* slots, int id, const char* text);

// Logs one attribute row at info level: "%sAttribute type %5d %s : %s\n"
// (prefix, key, name, type word) and one "%sAttribute item ..." line per value.
void attribute_type_name(const gco_attribute* row, const char* prefix);

// Sums the mass properties (volume, area, centre x, y, z) of the B-rep solids
// of a detail (its members) or of a design (every standalone B-rep solid of
// the block; -1 at once when a standalone ditto is met). Volume and area are
// summed, the centre is the volume-weighted mean. 0 with values written;
// otherwise non-zero and values untouched.
int sum_solid_mass_properties(gco_block* block, int id, double values[5]);

// The file a node references: the path itself when it names an existing file,
// else "<base>.<extension>" in the working directory when that exists; empty
// when neither does (reported, except for a path without extension) or the
// path is null ("ERROR: Referenced external file is NULL\n").
std::string locate_external_file(const char* path);

#endif
