// Translate step, run status and confirm file.
//
// translate_model is the middle of one run: it reads the input into a new
// gco_block, lists what was read, marks the design, hands the block to the JT
// export driver and frees it. Every stage may raise read_status or
// write_status (base/run_status.h). confirm_translation, the last action
// of every run, turns them into a confirm code and appends it, with the
// files the run wrote, to the confirm file that a calling process reads:
//
//   <temporary directory>/kw_confirm<number>      one line per entry:
//   <code>            or     <code>,<file name>
//
// The temporary directory is the TEMP variable, else TMPDIR, else /tmp. The
// file is opened for appending for each entry, so one file collects the
// entries of every run and process that uses the same number.
//
// A run that writes a PLM XML file (write_plmxml, plmxml_only) or a STEP BOM
// gets an entry for that file, and one for its JT file when the JT file is
// written beside it (write_plmxml without plmxml_only); any other run gets
// one entry for its JT file. Only files that this run wrote and that are
// there when the run ends are named: a PLM XML file that was refused (the
// MONOLITHIC structure) or failed has no entry. A run that has no such file
// gets one entry, the code alone.
//
// Confirm code, tested in this order:
//   11  write_status -999 (the JT exporter failed)
//   12  write_status -998 (the exporter produced no tessellation)
//    2  any other non-zero write_status
//    1  non-zero read_status
//    1  no output recorded for this run (it stopped before the JT export
//       driver, or the driver wrote nothing): a run that produced nothing is
//       never confirmed as a success
//    0  otherwise
#ifndef KW_FRONTEND_TRANSLATE_H
#define KW_FRONTEND_TRANSLATE_H

#include <cstdint>
#include <string>

class JtkConfig;
class JtkCADExporter;

// Longest file name written into a confirm entry; a longer one is left out.
constexpr size_t KW_CONFIRM_NAME_MAX = 1000;

// Start of a run: read_status, read_warning_status and write_status become 0
// and the recorded output paths are emptied, so that the confirm entries can
// only name files that this run wrote.
void reset_run_status();

// Reads the input into a new block and writes it out. input_kind: 1 assembly
// file (read from input_path), 2 session file (read from input_path), any
// other value the model file the driver has opened. A failed read, or a read
// that found no entity, writes the empty JT part instead. The read leg of the
// progress file is opened and closed here; the write leg is opened here and
// closed by the driver. 0 when the read succeeded, -1 when it failed.
int translate_model(const char* input_path, const char* output_name, JtkConfig* config,
                    JtkCADExporter* exporter, int input_kind, const char* version);

// The confirm code of the current run (table above).
int confirm_code();

// Path of the confirm file with the given number (see above).
std::string confirm_file_path(int32_t number);

// Appends one entry to the confirm file of the run option confirm: the code
// alone when name is null, else the code, a comma and the name; a name longer
// than KW_CONFIRM_NAME_MAX prints "KW Confirm file name too long !\n" and the
// code is written alone. 0, also when the confirm number is not positive (then
// nothing is written); -1 when the file cannot be opened or closed.
int write_confirm_file(const char* name);

// The confirm step. When the run option confirm is 0, the first argument
// "confirm" followed by another argument gives the number (taken unchanged).
// With a number, appends the entries of the files the run wrote (above); a
// recorded path without a file name gives "ERROR: Unrecognised file name
// format for confirm file \n" on standard error and counts as none.
void confirm_translation(int argc, const char* const* argv);

// The confirm step of a run that ends at once, before its end (the kernel
// module missing): as confirm_translation, but the run never counts as having
// written a file, so its one entry is the code alone.
void confirm_early_end(int argc, const char* const* argv);

#endif
