// CAD exporter, faults and importer (see jtk_exporter.h); the
// configuration reader is in jtk_config.cpp.
#include "platform/jtk/jtk_exporter.h"

#include "platform/jtk/jt_file_writer.h"

namespace {

// Setting group of an option code, 0 for a plain switch, -1 when unknown.
int groupOf(int code) {
  if (code >= 1 && code <= 3) return JtkWHAT_TO_WRITE;
  if (code >= 4 && code <= 8) return JtkSTRUCTURE;
  if (code == 40 || code == 41) return JtkSINGLE_PART;
  if (code >= 12 && code <= 28) return JtkJT_VERSION;
  if (code == 44 || code == 45) return JtkNAME_SANITIZE;
  switch (code) {
    case 9: case 11: case 32: case 33: case 46: case 48: case 52: case 57: case 59:
      return 0;
    default:
      return -1;
  }
}

}  // namespace

std::string jtkVersionText(int code) {
  if (code <= 12) return "8.1";
  if (code <= 18) return "9." + std::to_string(code - 13);
  return "10." + std::to_string(code - 19);
}

// ------------------------------------------------------------------ fault ---

JtkFault::JtkFault(int category, int code, int severity, const JtkString& message, const JtkString& context,
                   JtkEntity* contextEntity)
    : JtkEntity(JtkFAULT),
      category_(category),
      code_(code),
      severity_(severity),
      message_(message),
      context_(context),
      entity_(contextEntity) {}

// --------------------------------------------------------------- exporter ---

JtkCADExporter::JtkCADExporter() : JtkEntity(JtkCADEXPORTER) {
  groups_[JtkWHAT_TO_WRITE] = 3;
  groups_[JtkSTRUCTURE] = JtkMONOLITHIC;
  groups_[JtkSINGLE_PART] = 40;
  groups_[JtkJT_VERSION] = 12;
  groups_[JtkNAME_SANITIZE] = 44;
}

int JtkCADExporter::selectOption(int code) {
  int group = groupOf(code);
  if (group < 0) return 0;
  if (group == 0) switches_.insert(code);
  else groups_[group] = code;
  return 1;
}

int JtkCADExporter::isOptionSelected(int code) const {
  int group = groupOf(code);
  if (group < 0) return 0;
  if (group == 0) return switches_.count(code) ? 1 : 0;
  auto it = groups_.find(group);
  return (it != groups_.end() && it->second == code) ? 1 : 0;
}

int JtkCADExporter::getSetting(int group, int& value) const {
  auto it = groups_.find(group);
  if (it == groups_.end()) return 0;
  value = it->second;
  return 1;
}

int JtkCADExporter::setOutputPath(const JtkString& path) {
  if (path.isEmpty() || !path.isUTF8Encoded()) return 0;
  for (char c : path.str())
    if (static_cast<unsigned char>(c) < 32) return 0;
  outputPath_ = path;
  return 1;
}

int JtkCADExporter::exportJt(JtkHierarchy* node) {
  JtkEntityList* faults = nullptr;
  return exportJt(node, faults);
}

namespace {
int exportFault = JtkCADExporter::JtkFAULT_EXPORT_NONE;  // test switch of setExportFault
}  // namespace

void JtkCADExporter::setExportFault(int fault) { exportFault = fault; }

int JtkCADExporter::exportJt(JtkHierarchy* node, JtkEntityList*& faults) {
  faults = jtkMake<JtkEntityList>();
  written_.clear();
  if (exportFault == JtkFAULT_EXPORT_TESSELLATION) {
    faults->addEntity(jtkMake<JtkFault>(1, JtkFAULT_TESSELLATION_FAILED, JtkFAULT_GEOMETRY,
                                        JtkString("shapes could not be tessellated"), JtkString(outputPath_), node));
    faults->addEntity(jtkMake<JtkFault>(1, JtkFAULT_WRITE_FAILED, JtkFAULT_ERROR, JtkString("export abandoned"),
                                        JtkString(outputPath_), node));
    return 0;
  }
  if (exportFault == JtkFAULT_EXPORT_FAIL) {
    faults->addEntity(jtkMake<JtkFault>(1, JtkFAULT_WRITE_FAILED, JtkFAULT_ERROR, JtkString("export failed"),
                                        JtkString(outputPath_), node));
    return 0;
  }
  int version = 12;
  getSetting(JtkJT_VERSION, version);
  if (version > 12) {
    faults->addEntity(jtkMake<JtkFault>(
        1, JtkFAULT_VERSION_WRITTEN_AS_81, JtkFAULT_INFO,
        JtkString("JT " + jtkVersionText(version) +
                  " requested; written as JT 8.1 (later versions need the topological mesh coder)"),
        JtkString(outputPath_), node));
  }
  JtWriteRequest request;
  request.top = node;
  request.outputDir = outputPath_.str();
  getSetting(JtkSTRUCTURE, request.structure);
  getSetting(JtkWHAT_TO_WRITE, request.whatToWrite);
  request.singlePart = isOptionSelected(41) != 0;
  request.exporter = this;
  request.callback = callback_;
  request.bodyTessellation.chordalDeviation = chordal_;
  request.bodyTessellation.angle = angle_;
  JtWriteResult result;
  int ok = writeJtFiles(request, result);
  for (const JtWriteFault& f : result.faults)
    faults->addEntity(jtkMake<JtkFault>(1, f.code, f.severity, JtkString(f.message), JtkString(f.context), f.entity));
  written_ = result.files;
  return ok;
}

// --------------------------------------------------------------- importer ---

JtkHierarchy* JtkCADImporter::import(const JtkString&) { return nullptr; }
