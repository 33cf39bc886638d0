// Writers that the product structure writer and the export driver call
// around the tree: the export of a sub-assembly as a JT file of its own, the
// sub-assembly walk of the written tree, the pre-write fix phase of the
// solids and the translation of GCO files that nodes
// reference (referenced_gco_files.cpp). (The PLM XML node names are in
// plmxml_node_names.h, the root walk of a PLM XML-only output in
// plmxml_part_files.h, the STEP BOM in step_bom.h, the CADID map in
// cadid_map.h, the overriding colours in reference_paths.h.)
#ifndef KW_JT_STRUCTURE_WRITERS_H
#define KW_JT_STRUCTURE_WRITERS_H

#include <cstdint>
#include <string>
#include <vector>

class JtkConfig;
class JtkCADExporter;
class JtkHierarchy;
class JtkUnitHierarchy;
struct gco_block;

// Gives node and everything below it the SUBNODE property, then exports it
// as a JT file of its own (monolithic, the exporter's structure option put
// back afterwards) into output_directory when the exporter's structure is
// FULL_SHATTER or plmxml_only or write_stepbom is on, into
// output_directory/base_name (sanitised when the exporter sanitises names)
// for PER_PART; for any other structure, or without configuration or
// exporter, nothing is exported. Under export_parts the per-part context
// gets the output directory, the base name as its sub-directory, the
// per-part-directory flag of the structure (PER_PART) and, when it names no
// program yet, part_process_program(). 0.
int export_node_file(JtkHierarchy* node, const char* output_directory, const char* base_name, JtkConfig* config,
                     JtkCADExporter* exporter, const char* node_name);

// Gives every node below node the property SUBNODE = "1" (state code 2),
// and node itself unless it is an assembly; instances are not followed. 0.
int read_sub_assembly_nodes(JtkHierarchy* node);

// The pre-write fix phase over the B-rep and open solids of the block (run
// option fixup): faces whose edge data cannot be generated are dropped (a
// solid whose face cannot be dropped is deleted), and a solid the validator
// rejects is broken into single-face solids that take its place in the first
// detail listing it. Every deleted or unprocessed solid adds one to *failures
// (may be null); the problems count as write errors. 1 when the phase is
// switched off (nothing changed), else 0.
int fix_solids_before_output(gco_block* block, int* failures);

// The name of the detail that lists the solid as a member, for the fix
// phase's messages: over every slot of type 35 (live or deleted) that has an
// attribute list and lists the solid, the last that has an MPARTNAME (21001)
// or else a TAG (1001) text. A new copy (std::free) or null; null for a
// negative id.
char* get_solid_detail_name(gco_block* block, int32_t solid_id);

// 0 when the member list of detail detail_id holds entity_id, else -1 (also
// when the slot is no detail).
int detail_has_member(gco_block* block, int32_t detail_id, int32_t entity_id);

// The fix phase's records of rejected solids for the part builder
// (invalid_solid_face_groups and invalid_solid_members, part_builder.h): one
// record {solid id, n, the n ids of the solids made from its faces} per
// rejected solid (collapse mode 0), and the rejected solids that were detail
// members. Both are emptied at the start of each fix phase, so that a run
// reads only its own block's ids.
// The solid validator the fix phase calls (validate_solid); tests put a
// stand-in in its place.
extern int (*fix_phase_validator)(struct gco_block* block, int32_t solid_id);
// Appends {solid_id, n, ids}: 1, or 0 (nothing appended) for n < 1 or no ids.
int record_invalid_solid_faces(int32_t solid_id, int32_t n, const int32_t* ids);
// Appends solid_id to the rejected members. 1.
int record_invalid_solid_member(int32_t solid_id);

// The per-part translator process of export_parts: one process-wide
// context (made at the first use, kept until the process ends) that names
// the program, the GCO file it translates, where its JT file and its log go
// and its extra arguments. prepare makes the paths of one part and run
// starts the program with an argument vector (no shell is involved, so each
// argument reaches it whole, without quotes) and waits for it:
//   program, GCO file, "-o", JT output path, "progress_file", log path,
//   "export_part", part name, "part_root", "noscreenprint", extra arguments.
// The JT output path is <output directory>/<sub-directory>/<part>.jt with
// the per-part-directory flag, else <output directory>/<part>.jt; the log
// path the same with ".log" under the debug option, else (once) a temporary
// file <temp>/<pid>_KW_JT_EXPORT_PART.log.
class PartProcessContext {
public:
    // What run did.
    enum Outcome {
        not_run = 0,     // the context is not complete, or a file it names is missing: no process
        succeeded = 1,   // the process ended with exit code 0
        failed = 2       // the process could not be started or ended with another code
    };

    static PartProcessContext& instance();

    // Makes the JT output path and the log path of part part_name (drops the
    // previous JT output path first); nothing without a part name, an output
    // directory or a sub-directory name, nor for a name that holds a '/' or
    // a backslash or is "." or ".." (it would name a file outside the
    // directory).
    void prepare(const char* part_name);
    // Starts the process for the prepared part and waits for it. Nothing
    // without a JT output path, a log path or a sub-directory name; a missing
    // GCO file or program is reported ("GCO file [%s] not found !\n", "Exe
    // file [%s] not found !\n", at debug level and on the screen). A failed
    // process counts as an error and raises the write status ("End
    // sub-process - with errors... \n").
    Outcome run();

    void set_per_part_directory(bool on) { per_part_directory_ = on; }
    void set_gco_file(const std::string& path) { gco_file_ = path; }
    void set_output_directory(const std::string& path) { output_directory_ = path; }
    void set_sub_directory(const std::string& name) { sub_directory_ = name; }
    void set_program(const std::string& path) { program_ = path; }
    // Appends an extra argument unless it is listed already.
    void add_extra_argument(const std::string& argument);
    // Back to the state at creation (tests).
    void clear() { *this = PartProcessContext(); }

    const std::string& jt_output_path() const { return jt_output_path_; }
    const std::string& log_path() const { return log_path_; }
    const std::string& program() const { return program_; }

private:
    PartProcessContext() = default;
    bool per_part_directory_ = true;
    std::string gco_file_;
    std::string output_directory_;
    std::string sub_directory_;
    std::string part_name_;
    std::string jt_output_path_;
    std::string log_path_;
    std::string program_;
    std::vector<std::string> extra_arguments_;
};

// The per-part translator program: qel_jt.cmd of $KW_INST/bin, else of the
// bin directory of the program's install (the converter of referenced GCO
// files); empty when neither can be had.
std::string part_process_program();

// Exports node through the exporter; a failure counts as an error, raises
// the write status and is reported with its reason. Under export_parts the
// node goes to the per-part process instead (PartProcessContext, prepared
// for node_name); when that process cannot run (its context is not complete
// or a file it names is missing) the node is exported by this run, with an
// info line that says so.
void export_node(JtkCADExporter* exporter, JtkConfig* config, JtkHierarchy* node, const char* node_name);

// With the FULL_SHATTER or PER_PART structure: for every detail that refers
// to a GCO interchange file (attribute 21003), a converter (qel_jt.cmd of the
// install's bin directory) writes the JT part file of its first ditto (of
// every ditto with use_instance_names) from the GCO file, at most
// max_processes at a time; the call waits for all of them. 0.
int translate_referenced_gco_files(gco_block* block, const char* output_path);

#endif
