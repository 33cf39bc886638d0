// Reuse of up-to-date part files and library parts.
//
// When an assembly is translated again many parts have not changed:
//   reuse_parts     a part whose JT file in the output directory is strictly
//                   newer than its source file (or than the reuse_date /
//                   reuse_time cut-off) is kept;
//   library_parts   a part whose source path contains a key of the
//                   library-part file takes the JT file named on the line
//                   after that key.
// Kept and library files wait in a backup directory while the export runs
// (the exporter may rewrite the output directory) and are moved into the
// target directory afterwards.
//
// Library-part file: text, lines of up to 1023 characters; control
// characters are removed and empty lines dropped; the remaining lines are
// pairs "key line, JT path line" in order. A key matches as a case-sensitive
// substring of the source path; a key on the last line is never selected.
//
// One ReuseParts per process, made and loaded at its first request; the
// export driver fills reuse_output before that.
#ifndef KW_JT_REUSE_PARTS_H
#define KW_JT_REUSE_PARTS_H

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What the export driver tells the reuse service about the run's output.
struct ReuseOutput {
    std::string directory;        // output directory; empty when unknown
    std::string part_directory;   // per-part output directory; empty when unknown
    int32_t per_part = 0;         // 1 when the exporter writes one file per part
    int32_t sanitize = 0;         // 1 when automatic name sanitising is on
};
extern ReuseOutput reuse_output;

class ReuseParts {
public:
    // The process's object, made and loaded at the first call.
    static ReuseParts* instance();

    // Loads from the run options and reuse_output (use instance() in the program).
    ReuseParts();
    ~ReuseParts();
    ReuseParts(const ReuseParts&) = delete;
    ReuseParts& operator=(const ReuseParts&) = delete;

    // 1 when a kept or library JT file serves the part of source file
    // source_file (may be null) and node name node_name, else 0.
    int checkPart(const char* source_file, const char* node_name);
    // directory/name.jt in the per-part or the output directory, the name
    // sanitised on request; empty when the directory or the name is unknown.
    std::string expectedJtPath(const char* name, int per_part, int sanitize_name) const;
    // backup directory/base name of library_path (when given) or of jt_path;
    // empty without a backup directory or a base name.
    std::string backupPath(const char* jt_path, const char* library_path) const;
    // The name through the toolkit's sanitiser while active.
    void sanitize(std::string& name) const;
    void setTargetDir(const char* directory);
    // Moves every *.jt of the backup directory into the target directory and
    // removes the backup directory. A file that cannot be moved is reported,
    // counts as a write problem and stays in the backup directory, which is
    // then kept. Returns the number of files restored.
    int restoreBackups();

    int32_t active = 0;                    // 1 with a target directory or a library file
    std::string invalid_chars;             // the toolkit's invalid file-name characters
    time_t cut_off = 0;                    // reuse_date / reuse_time; 0 none
    std::vector<std::string> library;      // library entries: key, path, key, path...
    std::string backup_dir;                // empty when none (or after restoring)
    std::string target_dir;                // where restored files go; empty when unknown
    std::vector<std::string> instanced_inputs;   // lib_instances: source files seen
    std::vector<int32_t> instanced_positions;    // the key position last selected for each

private:
    void load();
};

#endif
