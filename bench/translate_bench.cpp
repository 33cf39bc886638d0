// The whole program on a large model: `catia4jt model out.jt` run as a child
// process on a generated model of about 100 MB (KW_BENCH_MODEL_MB chooses
// another size), side by side with the model reader's open-and-walk of the
// same file (the fastest path through it, as catia_walk_bench times it; here
// it also walks each detail workspace the dittos place, once, since without
// them it would see only the ditto records of the master workspace).
//
// The model is shaped like real work: many bracket details (a facetted
// solid, its outline as lines and arcs, hole circles and their centres as
// points), each placed several times by space dittos (KW_BENCH_PLACEMENTS,
// default 4; KW_BENCH_FILLET_SEGMENTS facets per fillet, default 128). It is
// written once, detail by detail straight to the file (so that models of
// 500 MB and more can be written), by a child process into $KW_BENCH_DIR or
// the temporary directory and removed at the end; the translation writes
// into a directory beside it, removed at the end too.
//
// Before timing, one translation is checked: the JT files it wrote are read
// back through the in-tree reader and must hold one part per detail, one
// placement per ditto (a detail's first placement is its part, each further
// one an instance node of it), and a facet shape in every part.
//
// The placement family (BM_TranslatePlacements) translates one bracket
// detail placed 2k, 8k, 33k and 131k times: the time and memory of a
// placement must not grow with their number (time_per_placement_us,
// cpu_per_placement_us and rss_per_placement_KB stay flat along the family).
//
// The program is started by a small launcher process forked at the start of
// main, so that its peak memory is its own (a child started from this
// process would report this process's peak when that is larger).
// KW_BENCH_PROGRAM names another build of the program to time on the same
// models (before and after a change).
//
// Counters:
//   BM_ModelOpenAndWalk   bytes per second of the file, entities walked
//   BM_Translate          bytes per second of the file (wall time of the
//                         child: real time), cpu_s (the child's user and
//                         system time), peak_rss_MB (the child's peak
//                         resident memory from wait4), rss_per_file_byte
//                         (target: at most 4), walk_share (the translation's
//                         throughput as a fraction of the walk's; target at
//                         least 0.2), parts and placements found by the check.
//   BM_TranslatePlacements  time and CPU time per placement, peak_rss_MB,
//                         rss_per_placement_KB and rss_per_file_byte (target:
//                         at most 4).
//   BM_TranslateHalves    the whole translation against its two halves
//                         measured alone, on BM_Translate's model (argument
//                         0) and on the placement family's: CPU-time medians
//                         of the program (whole_cpu_s), of reading the model
//                         into GCO (read_cpu_s) and of the JT export of the
//                         read scene (export_cpu_s), whole_per_halves (target:
//                         at most 1.5) and where the rest goes (see
//                         BM_TranslateHalves).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/config_values.h"
#include "base/containers/text_string.h"
#include "base/message_log.h"
#include "base/program_code.h"
#include "base/progress_file.h"
#include "base/run_options.h"
#include "bench_model_files.h"
#include "bench_model_walk.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/model_file.h"
#include "frontend/banner.h"
#include "frontend/command_line.h"
#include "frontend/config/config_file_location.h"
#include "frontend/config/config_file_reader.h"
#include "frontend/config/config_options.h"
#include "frontend/options/mask_file_step.h"
#include "frontend/options/option_parser.h"
#include "frontend/options/options_listing.h"
#include "frontend/program_entry.h"
#include "frontend/run_driver.h"
#include "frontend/translate.h"
#include "gco/attribute_list.h"
#include "gco/character_maps.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/export_driver.h"
#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"
#include "postread/entity_listing.h"
#include "support/bracket_model.h"
#include "support/jt_reader.h"

extern char** environ;

namespace {

struct TranslateFile {
    std::string path;        // the model file
    std::string output_dir;  // where the translation writes
    int64_t size = 0;        // the model's size in bytes
    int64_t details = 0;     // bracket details in it
    int64_t placements = 0;  // space dittos in it
    std::string checked;     // empty once a translation was checked, else what went wrong
    int64_t parts_found = 0, placements_found = 0;
};

// Writes a model of `details` bracket details, each placed `placements`
// times, into a file named after stem.
void write_translate_file(TranslateFile& f, const std::string& stem, int64_t details, int placements, int segments) {
    f.details = details;
    f.placements = f.details * placements;
    f.path = bench_models::model_path(stem);
    CatiaWriterModel head;
    head.rings = 2;
    head.title = "TRANSLATE BENCHMARK MODEL";
    f.size = bench_models::write_model_in_pieces(f.path, head, details, [=](CatiaWriterModel& m, int64_t g) {
        add_placed_bracket(m, static_cast<int>(g), placements, segments);
    });
    f.output_dir = f.path + ".out";
    std::error_code ignored;
    std::filesystem::create_directories(f.output_dir, ignored);
    // Plain arrays: the strings of statics are gone when atexit handlers run.
    static char output_dirs[8][4096];
    static int count = 0;
    if (count == 0) {
        std::atexit([] {
            std::error_code e;
            for (const char* dir : output_dirs)
                if (*dir) std::filesystem::remove_all(dir, e);
        });
    }
    if (count < 8) std::snprintf(output_dirs[count++], sizeof output_dirs[0], "%s", f.output_dir.c_str());
}

// The model file of BM_Translate, written on first use.
TranslateFile& translate_file() {
    static TranslateFile f;
    static bool made = false;
    if (made) return f;
    made = true;
    const int placements = static_cast<int>(bench_models::env_number("KW_BENCH_PLACEMENTS", 4));
    const int segments = static_cast<int>(bench_models::env_number("KW_BENCH_FILLET_SEGMENTS", 128));
    const int64_t target = bench_models::env_number("KW_BENCH_MODEL_MB", 100) * 1000 * 1000;
    auto add_group = [=](CatiaWriterModel& m, int g) { add_placed_bracket(m, g, placements, segments); };
    write_translate_file(f, "translate_bench", bench_models::groups_for_size(add_group, target), placements,
                         segments);
    return f;
}

// The model file of the placement family: one detail placed n times.
TranslateFile& placement_file(int n) {
    static std::map<int, TranslateFile> files;
    auto found = files.find(n);
    if (found != files.end()) return found->second;
    TranslateFile& f = files[n];
    write_translate_file(f, "translate_placements_" + std::to_string(n), 1, n, 16);
    return f;
}

// One run of the program: wall time in seconds, the child's CPU time and its
// peak resident memory in bytes.
struct ProgramRun {
    bool ok = false;            // started and exited with status 0
    double seconds = 0;         // wall time from start to exit
    double cpu_seconds = 0;     // the child's user and system time
    int64_t peak_rss = 0;       // the child's ru_maxrss
    std::string error;          // why not ok
};

// The program is started by a launcher process forked at the start of main,
// while this process is still small. A child's peak resident size
// (ru_maxrss) is the larger of its own and that of the process image it
// replaced at exec, so a program started from this process (posix_spawn
// shares its memory until exec) would report this process's peak whenever
// that is larger: the walked model, the JT files read back. The launcher
// reads each request from a pipe (the strings: output directory, console
// file, program file, then the argument vector), starts the program in the
// output directory with its console output into the console file, waits for
// it and sends back its wall time, CPU time and peak memory.
struct LaunchReply {
    int32_t spawn_error = 0;    // posix_spawn's error, 0 when it started
    int32_t status = 0;         // wait status
    double seconds = 0;         // wall time
    double cpu_seconds = 0;     // user and system time
    int64_t max_rss_kb = 0;     // ru_maxrss
};

bool write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool read_all(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool read_strings(int fd, std::vector<std::string>& strings) {
    uint32_t count = 0;
    if (!read_all(fd, &count, sizeof count) || count > 1024) return false;
    strings.assign(count, std::string());
    for (std::string& s : strings) {
        uint32_t length = 0;
        if (!read_all(fd, &length, sizeof length) || length > (1u << 20)) return false;
        s.resize(length);
        if (length > 0 && !read_all(fd, &s[0], length)) return false;
    }
    return true;
}

bool write_strings(int fd, const std::vector<std::string>& strings) {
    const uint32_t count = static_cast<uint32_t>(strings.size());
    if (!write_all(fd, &count, sizeof count)) return false;
    for (const std::string& s : strings) {
        const uint32_t length = static_cast<uint32_t>(s.size());
        if (!write_all(fd, &length, sizeof length) || !write_all(fd, s.data(), s.size())) return false;
    }
    return true;
}

// ---- The two halves alone ----
//
// One translation taken apart in a process of its own, forked from the
// launcher (so that it starts as fresh as the program: nothing of this
// benchmark's work in it), doing what the program does for `catia4jt model
// out.jt` step by step, with the CPU time of each step: the toolkit and
// kernel start and the run's set-up (configuration, options, progress file,
// model open, mask, JT exporter), as the program's entry and per-run driver
// make them; the read of the model into a GCO block (get_cat_gco), one half;
// the entity listing; the JT export of the block (put_gco_block_dmtk), the
// other half; the block's release; the run's end (progress file, confirm
// step, toolkit and kernel stop). What the whole program takes beyond all
// of these is its process: start, dynamic linking, static set-up and exit.

// CPU seconds of each step, and the child's CPU time from its fork to its end.
struct HalvesReply {
    int32_t ok = 0;          // 1 when every step ran
    char failed[64] = "";    // else the step that failed
    double setup = 0, read = 0, listing = 0, export_jt = 0, release = 0, finish = 0, total = 0;
};

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Attribute that marks the design entity of a translated model, as the
// translate step attaches it, and the CAD code of the assembly-writer script.
constexpr int kTitleAttributeKey = 33300003;
constexpr int kScriptCadCode = 49;

// The halves of `<program> model out` in the output directory, the console
// output into the console file (strings: output directory, console file,
// "", program, model, out).
HalvesReply run_halves(const std::vector<std::string>& strings) {
    HalvesReply r;
    auto fail = [&r](const char* step) {
        std::snprintf(r.failed, sizeof r.failed, "%s", step);
        return r;
    };
    if (chdir(strings[0].c_str()) != 0) return fail("the output directory");
    const int console = open(strings[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (console < 0) return fail("the console file");
    dup2(console, 1);
    dup2(console, 2);
    close(console);
    const char* command_line[3] = {strings[3].c_str(), strings[4].c_str(), strings[5].c_str()};
    const char* version = KW_TRANSLATOR_VERSION;
    double mark = process_cpu_seconds();
    auto lap = [&mark](double* into) {
        const double now = process_cpu_seconds();
        *into += now - mark;
        mark = now;
    };

    // The program's entry.
    JtkEntityFactory::init(KW_JTK_PARASOLID_ON, KW_JTK_ENVIRONMENT_DEFAULT, nullptr);
    pk_layer_start();
    JtkEntityFactory::init(KW_JTK_PARASOLID_OFF, KW_JTK_ENVIRONMENT_DEFAULT, nullptr);
    JtkEnvironment::setOption(KW_JTK_ENV_OPTION, KW_JTK_ENV_OPTION_VALUE);
    PutPartScript* script = nullptr;
    {
        // The batch command line gives the run's argument list.
        CommandLineArgs batch(3, command_line, KW_CAD_KIND_CATIA4);
        int argc = 0;
        char** run_list = nullptr;
        if (batch.showUsageIfBad() || !batch.nextArgv(&argc, &run_list)) return fail("the command line");
        const char* const* argv = run_list;
        // The per-run driver's set-up.
        reset_run_status();
        install_config_block_reader(read_config_block_value);
        std::snprintf(run_options.data_source, sizeof run_options.data_source, "%s", "CATIA");
        init_program_code();
        {
            TextString config_path;
            Eai_ConfigFile locator(argc, argv, KW_CONFIG_DEFAULT_NAME, config_path);
            Eai_ConfigOptions config(config_path.isEmpty() ? nullptr : config_path.c_str(), KW_CAD_SYSTEM_CATIA4);
            std::string mask_path;
            if (parse_translator_options(argc, argv, mask_path, &config, version, 0) != 0) return fail("the options");
            if (open_progress_file() != 0) return fail("the progress file");
            char* output_name = nullptr;
            get_output_name(argv[1], &output_name);
            const std::string output = output_name ? output_name : "";
            std::free(output_name);
            char* banner_path = banner_output_path(config_path.c_str(), output.c_str());
            show_translator_banner(argv[1], banner_path ? banner_path : output.c_str(), version);
            std::free(banner_path);
            if (!config.isValid()) return fail("the configuration");
            config.setOutput(get_progress_stream());
            config.printConfigFile();
            config.flush(get_progress_stream());
            script = PutPartScript::instance(1);
            Generic_CharChar_Hash* block_map = config.hasJtBlock() ? &config.jtBlockMap() : &config.cadBlockMap();
            init_part_script_with_config(script, argc, argv, block_map, config_path.c_str(), kScriptCadCode);
            if (!script || script->state == PutPartScript::abort) return fail("the assembly-writer script");
            if (script->state == PutPartScript::initialisedOK) run_options.add_refassyname = 1;
            if (get_cat_file_kind(argv[1], 1) != KW_CAT_KIND_MODEL) return fail("the input kind");
            char title[81];
            std::memset(title, ' ', 80);
            title[80] = '\0';
            if (open_cat_model(title, argv[1], 0, 1) != 0) return fail("the model open");
            print_catia_title(title);
            apply_mask_file(mask_path.c_str());
            JtkConfig* jt_config = nullptr;
            JtkCADExporter* exporter = nullptr;
            if (create_jt_exporter(&jt_config, &exporter, version) != 0) return fail("the JT exporter");
            print_selected_options(mask_path.c_str());
            lap(&r.setup);

            // The translate step: the read half, the listing, the export half.
            use_builtin_gco_char_maps();
            gco_block block{nullptr, 0, 0, 1};
            open_read_leg_section("CATIA V4", version);
            const double kept_scale = run_options.scale;
            const int read = get_cat_gco(&block);
            close_read_leg_section();
            close_cat_model(0);
            run_options.scale = kept_scale;
            lap(&r.read);
            if (read != 0) return fail("the read");
            const bool listed = list_gco_entities(block.gco_data, block.num_ents);
            lap(&r.listing);
            if (!listed || block.num_ents < 1) return fail("the listing");
            open_write_leg_section("JT", version);
            const entity_header* design = block.gco_data[0].header;
            if (design && design->entity_type == GCO_DESIGN)
                attach_text_attribute(block.gco_data, 0, kTitleAttributeKey, "TITLE", "Catia V4 to JT");
            int32_t export_status = 0;
            put_gco_block_dmtk(&block, output.c_str(), jt_config, exporter, &export_status, 0);
            lap(&r.export_jt);
            free_gco_block(&block);
            lap(&r.release);
            close_write_leg_section();
            if (script->state == PutPartScript::initialisedOK) script->finishScript();
            close_progress_document();
            close_progress_file();
        }
        confirm_translation(argc, argv);
    }
    JtkEntityFactory::fini();
    pk_layer_stop();
    lap(&r.finish);
    r.total = process_cpu_seconds();
    r.ok = 1;
    return r;
}

// Runs the halves in a child of the launcher; the child's answer (failed
// when it ended without one).
HalvesReply launch_halves(const std::vector<std::string>& strings) {
    HalvesReply reply;
    std::snprintf(reply.failed, sizeof reply.failed, "%s", "the child process");
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) return reply;
    const pid_t pid = fork();
    if (pid == 0) {
        close(answer[0]);
        const HalvesReply mine = run_halves(strings);
        write_all(answer[1], &mine, sizeof mine);
        _exit(0);
    }
    close(answer[1]);
    if (pid > 0) {
        HalvesReply got;
        if (read_all(answer[0], &got, sizeof got)) reply = got;
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(answer[0]);
    return reply;
}

// The launcher's loop until the pipe closes: per request one program run
// (its reply a LaunchReply), or with an empty program file the halves (a
// HalvesReply).
[[noreturn]] void serve_launches(int requests, int replies) {
    std::vector<std::string> strings;
    while (read_strings(requests, strings) && strings.size() >= 4) {
        if (strings[2].empty()) {
            const HalvesReply halves = strings.size() == 6 ? launch_halves(strings) : HalvesReply{};
            if (!write_all(replies, &halves, sizeof halves)) break;
            continue;
        }
        LaunchReply reply;
        std::vector<char*> argv;
        for (size_t i = 3; i < strings.size(); ++i) argv.push_back(&strings[i][0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, strings[0].c_str());
        posix_spawn_file_actions_addopen(&actions, 1, strings[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        reply.spawn_error = posix_spawn(&pid, strings[2].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (reply.spawn_error == 0) {
            int status = 0;
            struct rusage usage {};
            if (wait4(pid, &status, 0, &usage) == pid) {
                reply.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                reply.status = status;
                reply.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                    1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
                reply.max_rss_kb = usage.ru_maxrss;
            } else {
                reply.spawn_error = errno ? errno : ECHILD;
            }
        }
        if (!write_all(replies, &reply, sizeof reply)) break;
    }
    _exit(0);
}

struct Launcher {
    int requests = -1;   // write end of the request pipe
    int replies = -1;    // read end of the reply pipe
};

Launcher start_launcher() {
    Launcher l;
    int to_launcher[2], from_launcher[2];
    if (pipe2(to_launcher, O_CLOEXEC) != 0) return l;
    if (pipe2(from_launcher, O_CLOEXEC) != 0) {
        close(to_launcher[0]);
        close(to_launcher[1]);
        return l;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(to_launcher[1]);
        close(from_launcher[0]);
        serve_launches(to_launcher[0], from_launcher[1]);
    }
    close(to_launcher[0]);
    close(from_launcher[1]);
    if (pid < 0) {
        close(to_launcher[1]);
        close(from_launcher[0]);
        return l;
    }
    l.requests = to_launcher[1];
    l.replies = from_launcher[0];
    return l;
}

// Forked at the start of main, before any benchmark runs: every static
// object is made by then (the halves run the program's code in a child of
// the launcher), and the process is still small.
Launcher launcher;

// The program timed: $KW_BENCH_PROGRAM (another build, for comparisons),
// else the one built with this benchmark.
std::string program_path() {
    const char* other = std::getenv("KW_BENCH_PROGRAM");
    return other && *other ? other : KW_CATIA4JT_PATH;
}

// Runs `catia4jt model out.jt` in the output directory, its console output
// into console.txt there.
ProgramRun run_program(const TranslateFile& f) {
    ProgramRun run;
    if (launcher.requests < 0) {
        run.error = "the launcher process could not be started";
        return run;
    }
    const std::string program = program_path();
    const std::string console = f.output_dir + "/console.txt";
    LaunchReply reply;
    if (!write_strings(launcher.requests, {f.output_dir, console, program, program, f.path, f.output_dir + "/out.jt"}) ||
        !read_all(launcher.replies, &reply, sizeof reply)) {
        run.error = "the launcher process does not answer";
        return run;
    }
    if (reply.spawn_error != 0) {
        run.error = "the program could not be started";
        return run;
    }
    run.seconds = reply.seconds;
    run.cpu_seconds = reply.cpu_seconds;
    run.peak_rss = reply.max_rss_kb * 1024;
    if (!WIFEXITED(reply.status) || WEXITSTATUS(reply.status) != 0) {
        run.error = "the program failed (see " + console + ")";
        return run;
    }
    run.ok = true;
    return run;
}

// The halves of one translation of f (see run_halves), in a child of the
// launcher.
HalvesReply run_halves_of(const TranslateFile& f) {
    HalvesReply reply;
    if (launcher.requests < 0 ||
        !write_strings(launcher.requests, {f.output_dir, f.output_dir + "/console.txt", "", program_path(), f.path,
                                           f.output_dir + "/out.jt"}) ||
        !read_all(launcher.replies, &reply, sizeof reply)) {
        std::snprintf(reply.failed, sizeof reply.failed, "%s", "the launcher process");
        reply.ok = 0;
    }
    return reply;
}

// The JT files the translation wrote.
std::vector<std::string> written_jt_files(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code e;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, e))
        if (entry.path().extension() == ".jt") files.push_back(entry.path().string());
    return files;
}

// What a decoded JT file holds, as text: the graph elements, every object's
// properties by their values, the shapes' vertex data and the meta data,
// with dates and times masked (a translation stamps its own time into the
// file, so two translations of one model a second apart differ there alone).
std::string jt_content(const jtread::File& file) {
    static const std::regex stamp(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]+[+-][0-9:]+|(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} +[0-9]+ [0-9:]+ [0-9]{4}");
    std::string text;
    auto add = [&text](const void* data, size_t bytes) { text.append(static_cast<const char*>(data), bytes); };
    auto add_text = [&](const std::string& t) {
        // Every stamp has a ':'; the search for one is much the cheaper.
        text += t.find(':') == std::string::npos ? t : std::regex_replace(t, stamp, "<time>");
        text += '\n';
    };
    // A property atom by what it holds (atoms are shared by equal
    // values, so one time stamp more or less renumbers those after it).
    std::unordered_map<int32_t, std::string> atom_texts;
    auto add_atom = [&](int32_t id) {
        auto found = atom_texts.find(id);
        if (found == atom_texts.end()) {
            const jtread::Atom* a = file.atom(id);
            std::string& t = atom_texts[id];
            if (!a) {
                t = "<no atom>";
            } else {
                t = std::to_string(static_cast<int>(a->kind)) + " " + std::to_string(a->intValue) + " " +
                    std::to_string(a->floatValue) + " " + a->segment.text() + " " +
                    (a->text.find(':') == std::string::npos ? a->text : std::regex_replace(a->text, stamp, "<time>"));
            }
            found = atom_texts.find(id);
        }
        text += found->second;
        text += '\n';
    };
    for (const jtread::Element& e : file.elements) {
        add(&e.id, sizeof e.id);
        add(&e.kind, sizeof e.kind);
        add(e.children.data(), e.children.size() * sizeof(int32_t));
        add(e.attributes.data(), e.attributes.size() * sizeof(int32_t));
        add(e.matrix, sizeof e.matrix);
        add_text(e.fileName);
    }
    for (const auto& p : file.properties) {
        add(&p.first, sizeof p.first);
        for (const auto& key_value : p.second) {
            add_atom(key_value.first);
            add_atom(key_value.second);
        }
    }
    for (const auto& lod : file.shapeLods) {
        add(lod.second.stripStarts.data(), lod.second.stripStarts.size() * sizeof(int32_t));
        add(lod.second.positions.data(), lod.second.positions.size() * sizeof(float));
        add(lod.second.normals.data(), lod.second.normals.size() * sizeof(float));
    }
    for (const auto& set : file.primitiveSets)
        for (const jtread::Primitive& p : set.second.primitives) add(&p, sizeof p);
    for (const auto& meta : file.metaData)
        for (const jtread::MetaValue& m : meta.second) {
            add_text(m.key);
            if (m.type == 4) continue;   // a date
            add(&m.intValue, sizeof m.intValue);
            add(&m.floatValue, sizeof m.floatValue);
            add_text(m.text);
        }
    return text;
}

// jt_content of every JT file under dir, by path (the reader's problem in
// place of the content for a file it cannot read).
std::map<std::string, std::string> jt_file_contents(const std::string& dir) {
    std::map<std::string, std::string> contents;
    for (const std::string& path : written_jt_files(dir)) {
        jtread::File file;
        const std::string problem = jtread::readFile(path, file);
        contents[path] = problem.empty() ? jt_content(file) : problem;
    }
    return contents;
}

// Checks one translation: every detail a part with a facet shape below it,
// every ditto a placement. Empty, or what is wrong. contents (when not null)
// receives jt_content of every JT file written, by path.
std::string check_translation(TranslateFile& f, std::map<std::string, std::string>* contents = nullptr) {
    std::error_code e;
    for (const std::string& old : written_jt_files(f.output_dir)) std::filesystem::remove(old, e);
    const ProgramRun run = run_program(f);
    if (!run.ok) return run.error;
    const std::vector<std::string> files = written_jt_files(f.output_dir);
    if (files.empty()) return "the translation wrote no JT file";
    int64_t parts = 0, placements = 0, parts_with_facets = 0;
    for (const std::string& path : files) {
        jtread::File file;
        const std::string problem = jtread::readFile(path, file);
        if (!problem.empty()) return path + ": " + problem;
        if (contents) (*contents)[path] = jt_content(file);
        // The elements by object id (the reader's lookup walks the list).
        std::unordered_map<int32_t, const jtread::Element*> by_id;
        for (const auto& el : file.elements) by_id.emplace(el.id, &el);
        for (const auto& el : file.elements) {
            if (file.property(el.id, "JT_PROP_NAME").rfind("BRACKET_", 0) != 0) continue;
            if (el.kind == jtread::Kind::Instance) {
                ++placements;
                continue;
            }
            ++parts;
            // A facet shape somewhere below the part.
            std::vector<int32_t> todo(el.children.begin(), el.children.end());
            bool facets = false;
            for (size_t i = 0; i < todo.size() && !facets; ++i) {
                const auto found = by_id.find(todo[i]);
                if (found == by_id.end()) continue;
                const jtread::Element* c = found->second;
                facets = c->kind == jtread::Kind::TriStripShape;
                todo.insert(todo.end(), c->children.begin(), c->children.end());
            }
            if (facets) ++parts_with_facets;
        }
    }
    placements += parts;   // the first placement of each detail is its part
    f.parts_found = parts;
    f.placements_found = placements;
    if (parts != f.details)
        return "parts: " + std::to_string(parts) + " of " + std::to_string(f.details) + " details";
    if (placements != f.placements)
        return "placements: " + std::to_string(placements) + " of " + std::to_string(f.placements) + " dittos";
    if (parts_with_facets != parts)
        return "parts with a facet shape: " + std::to_string(parts_with_facets) + " of " + std::to_string(parts);
    return "";
}

// Seconds of one warm open-and-walk of the file, the best of three (0 on failure).
double walk_seconds(const TranslateFile& f) {
    static double best = 0;
    if (best > 0) return best;
    reset_run_options(run_options);
    run_options.screenprint = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (bench_models::open_and_walk(f.path, nullptr, nullptr, true) <= 0) return 0;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || s < best) best = s;
    }
    return best;
}

void BM_ModelOpenAndWalk(benchmark::State& state) {
    const TranslateFile& f = translate_file();
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    reset_run_options(run_options);
    run_options.screenprint = 0;
    int64_t walked = 0;
    for (auto _ : state) {
        walked = bench_models::open_and_walk(f.path, nullptr, nullptr, true);
        if (walked <= 0) {
            state.SkipWithError("the model could not be opened or walked");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["entities"] = static_cast<double>(walked);
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
}

// Times the program on f once per iteration (after checking one
// translation): the means of wall and CPU time and the largest peak memory.
struct TimedRuns {
    double seconds = 0;       // mean wall time
    double cpu_seconds = 0;   // mean CPU time of the child
    int64_t peak_rss = 0;     // largest peak resident memory
};

bool time_runs(benchmark::State& state, TranslateFile& f, TimedRuns& runs) {
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return false;
    }
    const std::string problem = check_translation(f);
    if (!problem.empty()) {
        state.SkipWithError(("translation check failed: " + problem).c_str());
        return false;
    }
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const ProgramRun run = run_program(f);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return false;
        }
        state.SetIterationTime(run.seconds);
        wall += run.seconds;
        cpu += run.cpu_seconds;
        if (run.peak_rss > runs.peak_rss) runs.peak_rss = run.peak_rss;
    }
    const double n = static_cast<double>(state.iterations());
    runs.seconds = wall / n;
    runs.cpu_seconds = cpu / n;
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(runs.peak_rss) / 1e6;
    state.counters["rss_per_file_byte"] = static_cast<double>(runs.peak_rss) / static_cast<double>(f.size);
    return true;
}

void BM_Translate(benchmark::State& state) {
    TranslateFile& f = translate_file();
    TimedRuns runs;
    if (!time_runs(state, f, runs)) return;
    const double walk = walk_seconds(f);
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["cpu_s"] = runs.cpu_seconds;
    state.counters["walk_share"] = walk > 0 && runs.seconds > 0 ? walk / runs.seconds : 0;
    state.counters["parts"] = static_cast<double>(f.parts_found);
    state.counters["placements"] = static_cast<double>(f.placements_found);
}

void BM_TranslatePlacements(benchmark::State& state) {
    TranslateFile& f = placement_file(static_cast<int>(state.range(0)));
    TimedRuns runs;
    if (!time_runs(state, f, runs)) return;
    const double n = static_cast<double>(f.placements);
    state.counters["placements"] = static_cast<double>(f.placements_found);
    state.counters["time_per_placement_us"] = runs.seconds / n * 1e6;
    state.counters["cpu_per_placement_us"] = runs.cpu_seconds / n * 1e6;
    state.counters["rss_per_placement_KB"] = static_cast<double>(runs.peak_rss) / n / 1e3;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The whole translation against its two halves measured alone, on the
// translate model (argument 0) or a model of the placement family (argument
// n placements). Before timing: the program's translation is checked as
// BM_Translate checks it, and the halves' JT files must hold what the
// program's hold (jt_content: all but the time of the translation). Then
// each iteration runs the whole program and the halves once; the counters
// are medians of CPU seconds: whole_cpu_s (the
// program, from wait4), read_cpu_s and export_cpu_s (the halves),
// whole_per_halves (whole / (read + export); target at most 1.5), and where
// the rest goes: listing_cpu_s, setup_cpu_s, release_cpu_s, finish_cpu_s
// (see run_halves) and process_cpu_s (the whole less the halves' child from
// fork to end: program start, dynamic linking, static set-up and exit).
void BM_TranslateHalves(benchmark::State& state) {
    TranslateFile& f = state.range(0) == 0 ? translate_file() : placement_file(static_cast<int>(state.range(0)));
    if (f.size <= 0) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    std::map<std::string, std::string> whole_files;
    const std::string problem = check_translation(f, &whole_files);
    if (!problem.empty()) {
        state.SkipWithError(("translation check failed: " + problem).c_str());
        return;
    }
    std::error_code e;
    for (const auto& file : whole_files) std::filesystem::remove(file.first, e);
    const HalvesReply checked = run_halves_of(f);
    if (!checked.ok) {
        state.SkipWithError((std::string("the halves failed at ") + checked.failed).c_str());
        return;
    }
    if (jt_file_contents(f.output_dir) != whole_files) {
        state.SkipWithError("the halves wrote other JT files than the program");
        return;
    }
    std::vector<double> whole, read, exported, listing, setup, release, finish, process, ratio;
    for (auto _ : state) {
        const ProgramRun run = run_program(f);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        const HalvesReply h = run_halves_of(f);
        if (!h.ok) {
            state.SkipWithError((std::string("the halves failed at ") + h.failed).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        whole.push_back(run.cpu_seconds);
        read.push_back(h.read);
        exported.push_back(h.export_jt);
        listing.push_back(h.listing);
        setup.push_back(h.setup);
        release.push_back(h.release);
        finish.push_back(h.finish);
        process.push_back(run.cpu_seconds - h.total);
        ratio.push_back(run.cpu_seconds / (h.read + h.export_jt));
    }
    state.counters["whole_cpu_s"] = median(whole);
    state.counters["read_cpu_s"] = median(read);
    state.counters["export_cpu_s"] = median(exported);
    state.counters["whole_per_halves"] = median(ratio);
    state.counters["listing_cpu_s"] = median(listing);
    state.counters["setup_cpu_s"] = median(setup);
    state.counters["release_cpu_s"] = median(release);
    state.counters["finish_cpu_s"] = median(finish);
    state.counters["process_cpu_s"] = median(process);
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
}

}  // namespace

// The walk first: its rate is the reference of the translation's walk_share.
BENCHMARK(BM_ModelOpenAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TranslatePlacements)
    ->Unit(benchmark::kMillisecond)
    ->Arg(2048)
    ->Arg(8192)
    ->Arg(32768)
    ->Arg(131072)
    ->Iterations(2)
    ->UseManualTime();
BENCHMARK(BM_TranslateHalves)
    ->Unit(benchmark::kMillisecond)
    ->Arg(0)
    ->Arg(2048)
    ->Arg(8192)
    ->Arg(32768)
    ->Arg(131072)
    ->Iterations(5)
    ->UseManualTime();

int main(int argc, char** argv) {
    launcher = start_launcher();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
