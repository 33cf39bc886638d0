// Configuration file reader: Eai_ConfigFile_IO and read_config_block_value.
//
// The configuration file (normally "tess.config") is a text file of named
// blocks of "key = value" lines:
//
//     # comment
//     EAITranslator {
//         OutputDirectory = %KW_INST%/out
//         writewhichfiles = "ASSEMBLY_ONLY"
//     }
//     JtOptions {
//         BrepType = XTJT
//     }
//
// A block begins at the first line outside it that has a token equal, ignoring
// case, to the block name (the rest of that line is ignored) and ends at a
// line holding only "}"; a line holding only "{" is ignored. Inside a block a
// line is three tokens, the middle one "=": the key (stored lower-cased) and
// the value (one pair of enclosing quotes removed). Only the first block of a
// name is read. Lines are prepared as config_text.h describes.
//
// Eai_ConfigFile_IO opens the file located by Eai_ConfigFile, writes a working
// copy of its leading part into the temporary directory (a UTF-8 byte-order
// mark at the start dropped, the text of comments dropped, each comment line
// left empty so that every line keeps its number, references expanded, up to
// the first line naming an option block, so the "EAITranslator" block must
// stand first; a file that gives no line is reported with the reason) and reads named blocks into string
// maps. The JT exporter reads its settings from the working copy. Its
// findings are lines of its Eai_Logger.
#ifndef KW_FRONTEND_CONFIG_CONFIG_FILE_READER_H
#define KW_FRONTEND_CONFIG_CONFIG_FILE_READER_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "frontend/config/config_logger.h"

struct Generic_CharChar_Hash;
struct StringList;

// File name of the working copy in the temporary directory, before the process id.
constexpr const char* KW_CONFIG_COPY_PREFIX = "eai_borvane_tess_file_config_file_";

// Which file Eai_ConfigFile_IO::openFile, closeFile and readBlock use.
constexpr int32_t KW_CONFIG_WORKING_COPY = 0;
constexpr int32_t KW_CONFIG_SOURCE_FILE = 1;

// Modes of Eai_ConfigFile_IO::openFile.
constexpr int32_t KW_CONFIG_OPEN_APPEND = 0;
constexpr int32_t KW_CONFIG_OPEN_READ = 1;
constexpr int32_t KW_CONFIG_OPEN_WRITE = 2;

struct Eai_ConfigFile_IO : Eai_Logger {
    char* path;       // configuration file path (heap); null when none was given or it cannot be opened
    char* copy_name;  // working copy path (heap); null until named
    FILE* source;     // the configuration file while it is open, else null
    FILE* copy;       // the working copy while it is open, else null
    int32_t valid;    // 1 once a line of the file was taken into the working copy, else 0
    std::map<std::string, int32_t> key_lines;  // "block\nkey" (both lower case) -> line of the value read

    // Without a path nothing happens (valid 0). Otherwise opens the file
    // (error "Unable to open file" with the path when it cannot), makes the
    // working copy (error "Failed to create copy file" when that takes no line)
    // and closes the file again.
    explicit Eai_ConfigFile_IO(const char* config_path);
    // Closes both files and removes the working copy from the disk.
    ~Eai_ConfigFile_IO();
    // Closes the working copy and removes it from the disk (its name stays
    // known; a later openFile of it fails). A process ended by SIGTERM while
    // the copy exists removes it first, when SIGTERM had no handler of its
    // own before the first copy was made.
    void removeCopy();

    // Reads the block named block_name (found ignoring case) of the
    // configuration file (from_source KW_CONFIG_SOURCE_FILE) or of the working
    // copy (KW_CONFIG_WORKING_COPY) and adds its keys to map through addKey.
    // 1 when the block was found, else 0. Lines of a wrong form are reported
    // ("Line Number [%d] Unexpected format") and skipped; a block that has no
    // closing "}" runs to the end of the file and is reported.
    int readBlock(const char* block_name, Generic_CharChar_Hash& map, int32_t from_source);
    // The valid flag; when it is 0 the explanation of possible reasons is
    // printed on standard error first.
    int isValid();
    const char* fileName() const;  // the configuration file path, or null
    const char* copyName() const;  // the working copy path, or null
    // Opens the configuration file (always for reading) or the working copy
    // (mode KW_CONFIG_OPEN_APPEND, _READ or _WRITE) unless it is open, and
    // positions it at its start for reading and writing. 1 when the file is
    // open afterwards; 0 after the error "Failed to open copy file".
    int openFile(int32_t mode, int32_t which);
    // Closes the configuration file (which KW_CONFIG_SOURCE_FILE) or the working copy.
    void closeFile(int32_t which);
    // The line of the file that gave the value of key (any case) in block
    // block_name (any case) read by readBlock; 0 when none did.
    int32_t keyLine(const char* block_name, const char* key) const;
    // Adds key (lower-cased) and value to map; a key already held keeps its
    // first value and records the warning "Duplicate config file key (first
    // value used)" with the key.
    void addKey(Generic_CharChar_Hash& map, const char* key, const char* value);
    // Writes the working copy; 1 when at least one line was taken, else 0.
    int makeCopy();
};

// Reads every value of key (case-sensitive) in the block block_name (found
// ignoring case) of the file at path, and puts a copy of each at the head of
// result, so the last occurrence comes first. A file that cannot be opened
// logs the error "Failed to open file" through the message log and leaves
// result unchanged. Lines of another form inside the block are ignored.
void read_config_block_value(const char* path, const char* block_name, const char* key, StringList* result);

#endif
