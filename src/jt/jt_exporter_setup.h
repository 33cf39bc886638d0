// Exporter set-up of the JT product-structure writer: the run's JT
// configuration file and the run options and environment applied to the
// exporter, the JT file version settled, and the class of the exporter's
// structure option recorded for the writers that name files.
//
// configure_jt_exporter, once per exporter:
//   1. the JT configuration file of the run (run option opts: the working
//      copy of the configuration file, whose EAITranslator block holds the
//      exporter's settings, see JtkConfig) is loaded and applied when it can
//      be read (a missing file is passed over); what the exporter cannot use
//      of it is a warning naming the configuration file and the line, and the
//      rest applies. The blocks Catia4Options, JtOptions, GeneralOptions and
//      Filter and the setting OutputDirectory are the translator's own and
//      passed over;
//   2. structure_mode is recorded from the exporter's structure option;
//   3. structure-only runs (struct_read, assy_only) select CUSTOM structure,
//      assembly-only output and no single-part file, unless wr_sub_assy asks
//      for the sub-assembly files;
//   4. EAI_SIMPLIFY_OFF switches level-of-detail simplification off;
//   5. jt_xt_brep or KW_XT_BREP_ON selects XT B-rep output. The toolkit's
//      kernel has no XT form to write, so the file holds the JT B-rep
//      segment alone, as with jt_brep; jt_xt_brep says so in one warning
//      (progress file and console): "jt_xt_brep: no XT B-rep segment can be
//      written; the JT B-rep segment of jt_brep is written instead";
//   6. the JT version is raised, never lowered, to the requested version
//      (jtver / jtversion: 90 to 95 and 100 to 109, ten times the version) and,
//      with extended PMI, to at least 9.5 (code 18).
// The JT toolkit layer writes JT 8.1 whatever version is selected and reports
// that as an information fault at export; jt_version_asked records whether
// the run asked for a version (jtver / jtversion, or jtFileVersion above 8.1
// in the configuration), so that the fault is logged only then.
#ifndef KW_JT_JT_EXPORTER_SETUP_H
#define KW_JT_JT_EXPORTER_SETUP_H

#include <cstdint>

class JtkConfig;
class JtkCADExporter;

// Class of the exporter's structure option, recorded by configure_jt_exporter.
enum JtStructureMode {
    JT_STRUCTURE_FULL_SHATTER = 1,  // one file per node
    JT_STRUCTURE_PER_PART = 2,      // one file per part
    JT_STRUCTURE_OTHER = 3          // monolithic, per node, custom and others
};
extern int32_t structure_mode;

// 1 when the run asked for a JT version of its own (see above), else 0; set by
// configure_jt_exporter.
extern int32_t jt_version_asked;

// Exporter JT version codes: 13 to 18 are JT 9.0 to 9.5, 19 to 28 JT 10.0 to
// 10.9.
constexpr int KW_JT_VERSION_CODE_MIN = 13;
constexpr int KW_JT_VERSION_CODE_95 = 18;
constexpr int KW_JT_VERSION_CODE_MAX = 28;

// Loads the JT configuration into config and applies it, the run options and
// the environment to the exporter (see above). 0.
int configure_jt_exporter(JtkConfig* config, JtkCADExporter* exporter);

// JT file version number (ten times the version) of a JT version code: 90 to
// 95 for 13 to 18, 100 to 109 for 19 to 28; 95 for any other code.
int jt_version_number(int code);

// Exporter version code of a requested version (ten times the version): 90 to
// 95 give 13 to 18, 100 to 109 give 19 to 28; 0 or less (none requested) gives
// 13; any other value is reported as invalid and gives 13.
int jt_version_code_of_request(int requested);

#endif
