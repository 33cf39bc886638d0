// The JT 8.1 file writer behind JtkCADExporter::exportJt. It plans which
// files an export writes (one monolithic file, or an assembly file whose
// partition nodes name the part files), asks the part-export pre-callback
// about every part, and writes each file as JT 8.1, little-endian:
//
//   header (105 bytes) and TOC right after it;
//   LSG segment (zlib): partition, meta data (assembly), part, range LOD,
//     group, instance and tri-strip set shape nodes, material and geometric
//     transform attributes, then string / integer / float / late-loaded
//     property atoms and the property table;
//   one shape LOD segment (LOD0) per vertex shape: tri-strip sets (polygon
//     sets written as strips, and the part's kernel bodies tessellated for
//     the export, one set per appearance group: jtk_body_tessellation.h) with vertex normals (made from the triangles
//     when a shape has none), polyline sets (line strips) and point sets,
//     each with per-vertex colours when the shape has colours: lossless raw
//     vertex records ([colour][normal] position) as one zlib stream,
//     primitive starts as a null-codec Int32 packet, linked from the shape
//     node by the late-loaded property JT_LLPROP_SHAPEIMPL;
//   one shape segment (type 6) per cylinder set: a primitive set element of
//     raw 60-byte cylinder records;
//   one JT B-rep segment (type 2, zlib) per part whose B-rep has regions
//     and one wireframe segment (type 18) per part whose B-rep has wires
//     (jt_brep_segments.h), linked from the part node by the late-loaded
//     properties JT_LLPROP_JTBREP and JT_LLPROP_WFREP, the part marked
//     JT_PROP_ORIGINATING_BREPTYPE "JtBrep";
//   one PMI segment (type 3, zlib) per part or assembly that holds PMI
//     entities, relationships or user attributes: the PMI Manager element
//     and the end marker (jt_pmi_segment.h), linked from the node by the
//     late-loaded property JT_LLPROP_PMI; what it leaves out (view sets,
//     references without an identifier in the file) is reported as an
//     information fault JtkFAULT_PMI_NOT_WRITTEN;
//   one meta data segment (zlib) per part that has properties or layers of
//     its own and per node that owns layer filters, linked by
//     JT_LLPROP_METADATA;
//   layers as JT 8.1 files carry them: a node's layer numbers as the string
//     "LAYER::" (a property of assemblies and instances, meta data of
//     parts), its layer filters as meta data "LAYERFILTERnnn::" =
//     "<name>=<layers>" and "ACTIVELAYERFILTER::" for the default filter;
//   the top node's override materials (materials bound to node paths): a
//     material element each that no node lists, with the string property
//     "MATERIAL_OVERRIDE_PATH" = the path's node names joined by "/".
//
// Partition nodes carry their untransformed box (flag bit 0). What a part
// holds that the writer leaves out (coarser levels of detail,
// texture coordinates and images, line styles) is reported as an
// information fault naming it. The tessellation of the kernel bodies is made
// once per export, before any file is built, and its faults come first.
//
// Every file is written under a temporary name in its directory and renamed
// when the whole export succeeded. Segment GUIDs derive from the file name
// and the segment's place, so the same scene gives the same bytes.
#ifndef KW_PLATFORM_JTK_JT_FILE_WRITER_H
#define KW_PLATFORM_JTK_JT_FILE_WRITER_H

#include <string>
#include <vector>

#include "platform/jtk/jtk_body_tessellation.h"
#include "platform/jtk/jtk_exporter.h"

// zlib level of every compressed segment and of the vertex data.
constexpr int kJtZlibLevel = 6;

// What one export asks of the writer.
struct JtWriteRequest {
  JtkHierarchy* top = nullptr;          // node to export
  std::string outputDir;                // directory of the files ("." when empty)
  int structure = JtkMONOLITHIC;        // JtkStructureOption
  int whatToWrite = 3;                  // 1 assembly only, 2 parts only, 3 both
  bool singlePart = false;              // a lone part is written without its assembly
  JtkCADExporter* exporter = nullptr;   // passed to the callback
  JtkPartExportPreCallback callback = nullptr;  // may be null
  JtkBodyTessellationOptions bodyTessellation;  // how finely kernel bodies are meshed
};

// One fault met by the writer.
struct JtWriteFault {
  int code;             // JtkFaultCode
  int severity;         // JtkFaultSeverity
  std::string message;  // what happened
  std::string context;  // file or node concerned
  JtkEntity* entity;    // node concerned, may be null
};

struct JtWriteResult {
  std::vector<JtWriteFault> faults;  // in the order met
  std::vector<std::string> files;    // files written, top file first
};

// Writes the request. Returns 1 when every planned file was written, else
// 0 (and no planned file is left under its final name except those renamed
// before a later rename failed, which are complete).
int writeJtFiles(const JtWriteRequest& request, JtWriteResult& result);

#endif
