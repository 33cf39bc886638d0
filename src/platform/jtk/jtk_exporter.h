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
  JtkFAULT_TESSELLATION_FAILED = 10 // shapes could not be tessellated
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

// Exporter settings loaded from a configuration file and applied to
// exporters. The file holds one setting a line: "option = CODE" (or
// "option CODE") selects an option code; blank lines and lines starting
// with '#' or ';' are skipped.
class JtkConfig : public JtkEntity {
 public:
  JtkConfig() : JtkEntity(JtkCONFIG) {}
  // Reads the file. Returns 1; 0 when it cannot be read or holds a line that
  // is not a setting, and then nothing of it is kept.
  int load(const JtkString& path);
  int apply(JtkCADExporter* exporter) const;  // selects every loaded code; 1
  const std::vector<int>& options() const { return codes_; }
  const JtkString& lastError() const { return error_; }

 private:
  std::vector<int> codes_;  // option codes in file order
  JtkString error_;         // why the last load failed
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
