// libFuzzer target over the whole translation: every input is taken as a
// CATIA V4 file (a model, or an assembly or session file by its header) and
// translated by the program's run driver, as one run of the program, into a
// JT file with B-rep solids facetted (tess_output) and the option to write a
// PLM XML file beside it (which a single JT file declines), or into the PLM
// XML file alone. Then every JT file the run wrote is read back by the test
// JT reader and every PLM XML file by the test PLM XML check: a file the
// program wrote that does not read back is a finding (the target aborts), as
// is a crash, an overrun, a leak or a hang anywhere in the run.
//
// The input's option bytes (fuzz_options.h) choose further options: byte 0
// bit 0 explodes dittos into moved copies (off_ditto), bit 1 collapses the
// hierarchy into one part, bit 2 gives the no_empty_parts option, bit 3
// leaves out tess_output, bit 4 reads drafts, bit 5 writes the PLM XML file
// alone (plmxml_only); bits 6 and 7 of byte 0 pick the chord tolerance; with
// tess_output left out, byte 1 bit 0 writes the solids, surfaces and
// primitives as exact JT B-rep (jt_brep: the JT B-rep and wireframe
// segments, and their faces tessellated), and bit 1 checks every face's
// closure (set_face_closure_tol 0.01); byte 1 bit 2 turns on tolerant
// modelling with the small-feature fix (pstolmodel, ps_fix_small), whose
// tolerance analysis measures every solid's gaps before its kernel body, and
// bit 3 passes every B-rep solid through the B-rep preparation before it is
// written (split_face), and bit 4 heals every B-rep solid before its kernel
// body is made (heal: the solid fix with its surface redefinition,
// constraint solving and vertex and edge passes); bit 5 sends the B-rep
// solids that fail as one body through the face separation (ps_fix_osol),
// and bit 6 gives its tries at growing tolerance (csgfix). With tess_output
// and jt_brep both left out the solids become kernel bodies (the default
// output): open solids, and solids that do not become one body, go face by
// face as sewn sheet bodies. Such an input is read once beforehand, and
// when one of its solids or open solids has more than kMaxKernelFaces
// faces it is facetted instead (tess_output), so that no input runs for
// minutes in the face-by-face route and its sewing. The
// facetting is bounded so that an input stays fast: each face's grid is held
// to 48 lines a direction (KW_MAX_FACE_UV), the chord tolerance is 0.5 model
// units unless the options pick another, and the edge points are placed at
// half the chord tolerance. The JT writer's tessellation of the kernel bodies
// is bounded the same way by the run's configuration file: a chordal
// deviation of 0.5 mm and an angle of 0.7 radians (the kernel's own choice,
// a two-thousandth of the body's diagonal and 0.35 radians, gives a few
// seeds' bodies so many triangles that their meshing, their strips and the
// read-back of the JT file took most of a run).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_code.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "frontend/program_entry.h"
#include "frontend/run_driver.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"
#include "fuzz_default_flags.h"
#include "fuzz_input_file.h"
#include "fuzz_options.h"
#include "support/jt_reader.h"
#include "support/plmxml_file_check.h"

namespace {

// The directory of one fuzzing process: the input, the configuration, the
// progress file and what the run writes.
const std::string& work_dir() {
    static const std::string dir = fuzz_input_path("catia_translate_fuzz", "d");
    return dir;
}

std::string in_work_dir(const char* name) { return work_dir() + "/" + name; }

bool ends_with(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The files of the work directory that the run wrote (all but the input, the
// configuration and the progress file).
std::vector<std::string> written_files() {
    std::vector<std::string> names;
    if (DIR* d = opendir(work_dir().c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "input.model" || name == "tess.config" ||
                name == "progress.log")
                continue;
            names.push_back(work_dir() + "/" + name);
        }
        closedir(d);
    }
    return names;
}

[[noreturn]] void finding(const std::string& what, const std::string& path, const std::string& problem) {
    std::fprintf(stderr, "catia_translate_fuzz: %s %s does not read back: %s\n", what.c_str(), path.c_str(),
                 problem.c_str());
    std::abort();
}

// Removes the work directory and what it holds when the process ends.
void remove_work_dir() {
    for (const std::string& name : written_files()) std::remove(name.c_str());
    for (const char* name : {"input.model", "tess.config", "progress.log"}) std::remove(in_work_dir(name).c_str());
    rmdir(work_dir().c_str());
}

// The most faces a solid or open solid of an input may have when the input
// goes to the kernel bodies.
constexpr int64_t kMaxKernelFaces = 48;

// The face count of the model's largest solid or open solid, from a read of
// the model into a block of its own; 0 when it cannot be read.
int64_t largest_solid_faces(const std::string& path) {
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    int64_t largest = 0;
    char title[81] = "";
    get_cat_file_kind(path.c_str(), 0);
    if (open_cat_model(title, path.c_str(), 0, 0) == 0) {
        gco_block block{nullptr, 0, 0, 1};
        get_cat_gco(&block);
        for (int32_t id = 0; id < block.num_ents; ++id) {
            const int type = slot_entity_type(block.gco_data, id);
            if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
            const auto* solid = static_cast<const gco_brep*>(block.gco_data[id].entity);
            const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
            if (faces > largest) largest = faces;
        }
        free_gco_block(&block);
    }
    close_cat_model(0);
    return largest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    add_default_fuzz_flags(argc, argv, {"-entropic=0"});
    mkdir(work_dir().c_str(), 0700);
    std::atexit(remove_work_dir);
    const std::string config =
        "EAITranslator {\n    chordalDeviation = 0.0005\n    angularTolerance = 0.7\n}\nCatia4Options {\n}\n";
    std::FILE* f = std::fopen(in_work_dir("tess.config").c_str(), "w");
    if (f) {
        std::fputs(config.c_str(), f);
        std::fclose(f);
    }
    setenv("KW_MAX_FACE_UV", "48", 1);
    setenv("TEMP", work_dir().c_str(), 1);
    setenv("TMPDIR", work_dir().c_str(), 1);
    unsetenv("KW_INST");
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

constexpr double kKernelBudgetSeconds = 1.0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzOptions options = split_fuzz_options(data, size);
    const std::string input = in_work_dir("input.model");
    if (!write_fuzz_input(input, data, options.size)) return 0;
    for (const std::string& stale : written_files()) std::remove(stale.c_str());

    constexpr const char* kChordTolerances[4] = {"0.5", "0.1", "2.0", "0.05"};
    const char* chord = kChordTolerances[(options.byte(0, 0) >> 6) & 3];
    const std::string edge = std::to_string(std::atof(chord) / 2);
    std::vector<std::string> args = {"catia4jt", input, "-output_file", in_work_dir("out.jt"), "-config", in_work_dir("tess.config"),
                                     "progress_file", in_work_dir("progress.log"), "soltol", chord, "edgetol", edge};
    if (!options.bit(0, 3, false)) args.push_back("tess_output");
    else if (options.bit(1, 0, false)) args.push_back("jt_brep");
    else if (largest_solid_faces(input) > kMaxKernelFaces) args.push_back("tess_output");
    if (options.bit(1, 3, false)) args.push_back("split_face");
    if (options.bit(1, 1, false)) {
        args.push_back("set_face_closure_tol");
        args.push_back("0.01");
    }
    args.push_back(options.bit(0, 5, false) ? "plmxml_only" : "write_plmxml");
    if (options.bit(0, 0, false)) args.push_back("off_ditto");
    if (options.bit(0, 1, false)) args.push_back("collapse_hierarchy_toPart");
    if (options.bit(0, 2, false)) args.push_back("no_empty_parts");
    if (options.bit(0, 4, false)) args.push_back("draft");
    if (options.bit(1, 2, false)) {
        // Tolerant modelling with the small-feature fix: each solid's edge
        // and vertex gaps are analysed before it becomes a kernel body.
        args.push_back("pstolmodel");
        args.push_back("ps_fix_small");
    }
    if (options.bit(1, 4, false)) args.push_back("heal");
    // A solid that fails as one body goes to the face-separation route, with
    // its five tries at growing tolerance when csgfix is given too.
    if (options.bit(1, 5, false)) args.push_back("ps_fix_osol");
    if (options.bit(1, 6, false)) args.push_back("csgfix");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    // Each input is one run of the program, JT toolkit and kernel session
    // included, started and ended as the program starts and ends them
    // around its runs: a session kept from one input to the next would
    // carry the earlier input's bodies into this one (and hold them where
    // the leak check cannot tell them from lost memory: Open CASCADE's
    // arrays keep their storage by a pointer shifted by their lower bound),
    // and the toolkit keeps every entity a run makes until it is ended, so
    // a toolkit kept open would grow by each input's hierarchy (and every
    // input, holding more memory after it than before, would be run again
    // for the leak check).
    reset_run_options(run_options);
    JtkEntityFactory::init(KW_JTK_PARASOLID_ON, KW_JTK_ENVIRONMENT_DEFAULT, nullptr);
    pk_layer_start();
    JtkEntityFactory::init(KW_JTK_PARASOLID_OFF, KW_JTK_ENVIRONMENT_DEFAULT, nullptr);
    JtkEnvironment::setOption(KW_JTK_ENV_OPTION, KW_JTK_ENV_OPTION_VALUE);
    // Each kernel call gets one second, as in the model target: a call that
    // runs longer (Open CASCADE meshing or sewing a folded body can take
    // tens of seconds) ends in the kernel's over-budget failure, which the
    // run then handles like any failed call.
    pk_layer_set_time_budget(kKernelBudgetSeconds);
    run_translation(static_cast<int>(args.size()), argv.data(), KW_TRANSLATOR_VERSION);
    JtkEntityFactory::fini();
    pk_layer_stop();

    for (const std::string& path : written_files()) {
        if (ends_with(path, ".jt")) {
            jtread::File file;
            const std::string problem = jtread::readFile(path, file);
            if (!problem.empty()) finding("JT file", path, problem);
        } else if (ends_with(path, ".plmxml") || ends_with(path, ".xml")) {
            const PlmxmlFile file = read_plmxml_file(path);
            if (!file.problem.empty()) finding("PLM XML file", path, file.problem);
        }
    }
    return 0;
}
