// The exporter side of the JT toolkit layer: the configuration (JtkConfig),
// the CAD exporter (JtkCADExporter) that writes a node and everything below
// it as JT 8.1 files, the faults an export reports (JtkFault), and the
// importer, which keeps its settings in memory only. The motion exporter is
// in jtk_motion.h.
//
// Exporter options are selected by code and read back by setting group:
//
//   group 1 what to write   1 assembly only, 2 parts only, 3 parts and assembly (default)
//   group 2 structure       4 one file per part, 5 per node, 6 full shatter,
//                           7 monolithic (default), 8 custom
//   group 3 single part     40 off (default), 41 a lone part written without its assembly
//   group 4 JT version      12 JT 8.1 (default), 13 to 28 JT 9.0 to 10.9
//   group 5 name sanitising 44 off (default), 45 on
//
// Every other listed code (9, 11, 32, 33, 46, 48, 52, 57, 59) is a switch
// that is selected and read back and does not change the file. A request
// for a JT version after 8.1 is written as 8.1 and reported as an
// information fault: the later versions need a topological mesh coder.
#ifndef KW_PLATFORM_JTK_JTK_EXPORTER_H
#define KW_PLATFORM_JTK_JTK_EXPORTER_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_hierarchy.h"

class JtkCADExporter;

// Structure option values (setting group 2).
enum JtkStructureOption {
  JtkPER_PART = 4,
  JtkPER_NODE = 5,
  JtkFULL_SHATTER = 6,
  JtkMONOLITHIC = 7,
  JtkCUSTOM = 8
};

// JT version text of a version code of setting group 4: "8.1" for 12 (and
// below), "9.0" to "9.5" for 13 to 18, "10.0" to "10.9" for 19 to 28.
std::string jtkVersionText(int code);

// Setting groups of JtkCADExporter::getSetting.
enum JtkSettingGroup {
  JtkWHAT_TO_WRITE = 1,
  JtkSTRUCTURE = 2,
  JtkSINGLE_PART = 3,
  JtkJT_VERSION = 4,
  JtkNAME_SANITIZE = 5
};

// Responses of the part-export pre-callback.
enum JtkPartExportResponse {
  JtkSKIP_PART = 1,   // the part is not written
  JtkWRITE_PART = 2   // the part is written
};

// Called for each part before it is written: exporter, part, the part's
// ordinal in this export (from 0) and 0. Returns a JtkPartExportResponse.
typedef int (*JtkPartExportPreCallback)(JtkCADExporter* exporter, JtkPart* part, int ordinal, int reserved);

// Fault severities (JtkFault::getSeverity).
enum JtkFaultSeverity {
  JtkFAULT_INFO = 0,      // information; the export went on
  JtkFAULT_GEOMETRY = 1,  // a shape could not be written
  JtkFAULT_WARNING = 2,   // something was changed to be written
  JtkFAULT_ERROR = 3      // the export failed
};

// Fault codes (JtkFault::getCode).
enum JtkFaultCode {
  JtkFAULT_NOTHING_TO_EXPORT = 1,   // no node, or nothing left to write
  JtkFAULT_CANNOT_CREATE_FILE = 2,  // a directory or file could not be made
  JtkFAULT_WRITE_FAILED = 3,        // writing or finishing a file failed
  JtkFAULT_VERSION_WRITTEN_AS_81 = 4,  // later version requested, 8.1 written
  JtkFAULT_FILE_TOO_LARGE = 5,      // past what 32-bit offsets can address
  JtkFAULT_SHAPE_NOT_WRITTEN = 6,   // a shape without vertices or too large
  JtkFAULT_COMPRESSION_FAILED = 7,  // zlib refused
  JtkFAULT_FILE_NAME_CHANGED = 8,   // two nodes wanted the same file
  JtkFAULT_BAD_OPTION = 9,          // an unknown option code or a bad configuration line
  JtkFAULT_TESSELLATION_FAILED = 10, // shapes could not be tessellated
  JtkFAULT_PMI_NOT_WRITTEN = 11     // PMI that JT 8.1 cannot carry (a view set, a face reference)
};

class JtkFault : public JtkEntity {
 public:
  JtkFault(int category, int code, int severity, const JtkString& message, const JtkString& context,
           JtkEntity* contextEntity);
  int getCategory() const { return category_; }
  int getCode() const { return code_; }
  int getSeverity() const { return severity_; }
  JtkEntity* getContextEntity() const { return entity_; }
  // Texts, or null when the fault has none.
  const JtkString* getMessage() const { return message_.isEmpty() ? nullptr : &message_; }
  const JtkString* getContextString() const { return context_.isEmpty() ? nullptr : &context_; }

 private:
  int category_;       // 1 export, 2 configuration
  int code_;           // JtkFaultCode
  int severity_;       // JtkFaultSeverity
  JtkString message_;  // what happened
  JtkString context_;  // the file or node concerned
  JtkEntity* entity_;  // the node concerned, may be null
};

// Exporter settings read from a configuration file and applied to
// exporters. The file is made of named blocks of settings:
//
//     # a comment
//     EAITranslator {
//         structureOption = "PER_PART"
//         writeWhichFiles = ALL
//     }
//
// A block begins at a line holding its name, followed by "{" on the same
// line or alone on the next one, and ends at a line holding only "}". Inside
// a block every line is "name = value"; the value may stand in double quotes.
// Blank lines and lines whose first non-blank character is '#' are skipped.
// Block names, setting names and values are matched ignoring case.
//
// The block "EAITranslator" holds the exporter's settings (option codes of
// JtkCADExporter::selectOption in brackets; the first value is the default):
//
//   structureOption     MONOLITHIC (7), PER_PART (4), PER_NODE (5),
//                       FULL_SHATTER (6), CUSTOM (8)
//   writeWhichFiles     ALL (3), ASSEMBLY_ONLY (1), PARTS_ONLY (2)
//   singlePartsNoAssem  false (40), true (41)
//   autoNameSanitize    false (44), true (45)
//   jtFileVersion       8.1 (12), 9.0 to 9.5 (13 to 18), 10.0 to 10.9 (19 to 28)
//
// and two numbers for the tessellation of kernel bodies
// (JtkCADExporter::setBodyTessellation), left to the kernel when not given:
//
//   chordalDeviation    the largest distance between a triangle and its
//                       face, metres (above 0, at most 1)
//   angularTolerance    the largest angle between the normals at the ends
//                       of a triangle's side, radians (above 0, at most pi/2)
//
// An application that keeps settings of its own in the same file names the
// blocks and the EAITranslator settings it reads itself (passOverBlock,
// passOverSetting); they are skipped without a word. Whatever else the reader
// cannot use gives a warning naming its line, and the rest of the file is
// still read: a block of another name (skipped to its "}"), a setting of
// another name, a value the setting does not take (the setting keeps its
// default), a setting given twice (the first value stays), a line that is
// no setting, a line outside every block, and a block without its closing
// "}" (what it held up to the end of the file is used).
class JtkConfig : public JtkEntity {
 public:
  // One thing of the file the reader could not use.
  struct Warning {
    int line;          // line of the file, from 1
    std::string text;  // what was wrong and what the reader did instead
  };

  JtkConfig() : JtkEntity(JtkCONFIG) {}
  // Reads the file. 1 when it was read, with or without warnings; 0 when it
  // cannot be read (lastError says why), and then nothing is kept.
  int load(const JtkString& path);
  int apply(JtkCADExporter* exporter) const;  // selects every setting read; 1
  // Option codes of the settings read, in file order.
  const std::vector<int>& options() const { return codes_; }
  // The tessellation numbers read; 0 when not given.
  double chordalDeviation() const { return chordalDeviation_; }
  double angularTolerance() const { return angularTolerance_; }
  // The warnings of the last load, in file order.
  const std::vector<Warning>& warnings() const { return warnings_; }
  const JtkString& lastError() const { return error_; }
  // A block that the application reads itself, passed over whole.
  void passOverBlock(const JtkString& name) { passedBlocks_.push_back(name.str()); }
  // A setting of the block EAITranslator that the application reads itself.
  void passOverSetting(const JtkString& name) { passedSettings_.push_back(name.str()); }

 private:
  std::vector<int> codes_;                  // option codes in file order
  double chordalDeviation_ = 0.0;           // metres, 0 when not given
  double angularTolerance_ = 0.0;           // radians, 0 when not given
  std::vector<Warning> warnings_;           // what the last load could not use
  std::vector<std::string> passedBlocks_;   // the application's blocks
  std::vector<std::string> passedSettings_; // the application's settings
  JtkString error_;                         // why the last load failed
};

class JtkCADExporter : public JtkEntity {
 public:
  JtkCADExporter();
  int selectOption(int code);             // 1 for a known code, else 0
  int isOptionSelected(int code) const;   // 1 when selected
  int getSetting(int group, int& value) const;  // 1 for a known group
  // Output directory of the files. Accepted (nonzero) when not empty, UTF-8
  // and free of control characters; missing directories are made at export.
  int setOutputPath(const JtkString& path);
  const JtkString& getOutputPath() const { return outputPath_; }
  void setPartExportPreCallback(JtkPartExportPreCallback callback) { callback_ = callback; }
  // How finely kernel bodies are tessellated at export: chordal deviation
  // (metres) and angle (radians); 0 or less leaves each to the kernel's
  // facetting service (max(1e-6 m, 5e-4 x the body's box diagonal), 0.35).
  void setBodyTessellation(double chordalDeviation, double angle) {
    chordal_ = chordalDeviation;
    angle_ = angle;
  }
  void getBodyTessellation(double& chordalDeviation, double& angle) const {
    chordalDeviation = chordal_;
    angle = angle_;
  }
  // Writes the node and everything below it. Returns 1 on success, 0 on
  // failure; faults (a new list, never null) holds what the export met. On
  // failure no file of this export is left under its final name.
  int exportJt(JtkHierarchy* node, JtkEntityList*& faults);
  int exportJt(JtkHierarchy* node);
  // Files written by the last export, top file first.
  const std::vector<std::string>& writtenFiles() const { return written_; }

  // Test switch of every exporter: with JtkFAULT_EXPORT_FAIL an export
  // answers 0 with one fault of severity JtkFAULT_ERROR, as a toolkit that
  // cannot write would; with JtkFAULT_EXPORT_TESSELLATION it answers 0 and
  // its first fault has severity JtkFAULT_GEOMETRY, as a toolkit whose
  // tessellator failed would. Neither writes a file. JtkFAULT_EXPORT_NONE
  // (the start value) exports again. Kept across fini.
  enum ExportFault { JtkFAULT_EXPORT_NONE = 0, JtkFAULT_EXPORT_FAIL = 1, JtkFAULT_EXPORT_TESSELLATION = 2 };
  static void setExportFault(int fault);

 private:
  std::map<int, int> groups_;  // setting group -> selected code
  std::set<int> switches_;     // selected switch codes
  JtkString outputPath_;       // output directory
  JtkPartExportPreCallback callback_ = nullptr;  // part-export pre-callback
  double chordal_ = 0.0;                         // body tessellation: metres, 0 the kernel's choice
  double angle_ = 0.0;                           // radians, 0 the kernel's choice
  std::vector<std::string> written_;             // files of the last export
};

// Reads a JT file into a hierarchy. Not available in this layer: import
// always answers null, so a caller that needs a root must stop.
class JtkCADImporter : public JtkEntity {
 public:
  JtkCADImporter() : JtkEntity(JtkCADIMPORTER) {}
  void setShapeLoadOption(int value) { shapeLoad_ = value; }
  void setBrepLoadOption(int value1, int value2) { brepLoad_[0] = value1; brepLoad_[1] = value2; }
  void setAssemblyOption(int value) { assembly_ = value; }
  JtkHierarchy* import(const JtkString& path);

 private:
  int shapeLoad_ = 0;           // first read setting
  int brepLoad_[2] = {0, 0};    // second read setting
  int assembly_ = 0;            // third read setting
};

#endif
