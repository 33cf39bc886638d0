// The JT export call and its fault report.
//
// export_jt_tree writes the JT tree built for a run through the exporter,
// logs every fault the toolkit reports and records a failed export (write
// status -999) or a failed tessellation (-998) for the confirm file. With
// hybrid_jt or no_empty_parts a callback decides, part by part, whether the
// toolkit writes it: parts named in jt_export_part_table are external
// references and skipped with hybrid_jt; parts without any shape or B-rep
// entity are skipped with no_empty_parts.
#ifndef KW_JT_JT_EXPORT_H
#define KW_JT_JT_EXPORT_H

class JtkCADExporter;
class JtkConfig;
class JtkEntityList;
class JtkHierarchy;
class JtkPart;
class JtkPartTable;

// Parts the run takes as external references (hybrid_jt); set by the export
// driver before the tree is built, null when none.
extern JtkPartTable* jt_export_part_table;

// Exports root (or, with part_root, its only child when that is a part).
void export_jt_tree(JtkCADExporter* exporter, JtkConfig* config, JtkHierarchy* root);
// Reports an export that the toolkit answered with failure: "Error : JT
// Exporter failed : <reason>\n" on standard error and "JT Exporter failed :
// <reason>\n" as an error, the reason being the message of the first fault
// of severity error (else of the first fault) with the file or node it names.
void report_failed_export(JtkEntityList* faults);
// Exports one node (a part, or a sub-tree) on its own: a failure counts as
// an error (error counter and write status) and is reported; the console and
// the progress file are flushed after it.
void export_node_counting_failure(JtkCADExporter* exporter, JtkHierarchy* node);
// "Translation Complete...\n      No export required\n" on the console and in the progress file.
void report_no_export();
// The toolkit's part-export pre-callback: JtkWRITE_PART or JtkSKIP_PART.
int part_export_pre_callback(JtkCADExporter* exporter, JtkPart* part, int ordinal, int reserved);

// Footer status of the JT file after the export: 4 (complete, some solids may
// be open) for a positive write status in exact-body mode without a failed
// face; 1 (created) for write status 0; 0 (incomplete) otherwise.
int jt_footer_status(int write_status, int xt_brep_mode, int failed_faces);

#endif
