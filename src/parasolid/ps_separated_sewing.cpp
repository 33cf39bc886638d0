// Sewing of separated face bodies (see the header).
//
// Sections: kernel helpers (face counts, volumes, the unit lines); the
// passes; the void subtraction; the mass-property report; the driver.
//
// Passes r = 0 .. 3 sew the first n bodies of the list at tolerance t
// (metres): T, then 2T and 4T while no single-face sheet was set aside, then
// T again with every body. A pass that does not end the passes is rolled
// back, so that each starts from the bodies as they were made.
#include "parasolid/ps_separated_sewing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/message_log.h"
#include "base/progress_capture.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "parasolid/ps_body_geometry.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_sew_bodies_options.h"
#include "platform/pk/pk_tokens.h"

namespace {

// ---- Kernel helpers -------------------------------------------------------

// The number of faces of body (IDCOEN), -1 when it cannot be had.
int separated_body_face_count(int body) {
    const int type = KI_class_face;
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&body, &type, &list, &count, &ifail);
    if (ifail != 0) return -1;
    int del = 0;
    DELENT(&list, &del);
    return count;
}

// The kernel body type (ENBYTY), 0 when it cannot be had.
int separated_body_type(int body) {
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    return ifail == 0 ? type : 0;
}

// A volume line: "<label> %.5f" above 0.001, "%.8f" above 1e-6, else "%e",
// then the unit name; in units other than mm, inches or metres the first
// line of a report is followed by the size of the unit.
void log_separated_volume(const char* label, double kernel_volume, bool first) {
    const double unit = run_unit_scale();
    const double volume = kernel_volume * 1e9 / (unit * unit * unit);
    char number[64];
    if (volume > 0.001) std::snprintf(number, sizeof number, "%.5f", volume);
    else if (volume > 1e-6) std::snprintf(number, sizeof number, "%.8f", volume);
    else std::snprintf(number, sizeof number, "%e", volume);
    const char* name = " cubic units";
    if (std::fabs(unit - 1) <= 1e-7) name = " cubic mms";
    else if (std::fabs(unit - 25.4) <= 1e-7) name = " cubic ins";
    else if (std::fabs(unit - 1000) <= 1e-7) name = " cubic metres";
    log_info("%s %s%s\n", label, number, name);
    if (first && name[7] == 'u') log_info("INFO : 1 unit = %f mms\n", unit);
}

// The results of one sewing call, freed by release().
struct SewResults {
    int n_sewn = 0, n_unsewn = 0, n_problems = 0;
    PK_BODY_t* sewn = nullptr;
    PK_BODY_t* unsewn = nullptr;
    PK_BODY_problem_group_t* problems = nullptr;

    void release(bool report) {
        if (sewn != nullptr) {
            const PK_ERROR_code_t code = PK_MEMORY_free(sewn);
            if (code != 0 && report) log_info("ERROR : %d Freeing sewn body array \n", code);
        }
        if (unsewn != nullptr) {
            const PK_ERROR_code_t code = PK_MEMORY_free(unsewn);
            if (code != 0 && report) log_info("ERROR : %d Freeing unsewn body array \n", code);
        }
        if (problems != nullptr) {
            const PK_ERROR_code_t code = PK_MEMORY_free(problems);
            if (code != 0 && report) log_info("ERROR : %d Freeing problem groups array \n", code);
        }
        *this = SewResults{};
    }
};

// The options every sewing call of the stage takes.
PK_BODY_sew_bodies_o_t separated_sew_options() { return pk_sew_bodies_options(4); }

// ---- Void subtraction -----------------------------------------------------

// The bodies of a result tag list of SUBBYS: the first one, 0 when none.
int separated_result_body(int results) {
    const int type = KI_class_body;
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&results, &type, &list, &count, &ifail);
    if (ifail != 0 || count < 1) return 0;
    int body = 0;
    const int one = 1;
    GTTGLI(&list, &one, &one, &body, &ifail);
    int del = 0;
    DELENT(&list, &del);
    return ifail == 0 ? body : 0;
}

// Subtracts the other sewn bodies from the largest one (*output starts with
// the n_sewn sewn bodies). *output and *n_sewn follow what was consumed.
void subtract_separated_voids(std::vector<int>* output, int* n_sewn, int largest) {
    // Every roll-back below goes to a mark of its own (PK_MARK_goto): a
    // roll-back to the newest mark without one would undo the sewing.
    int mark = 0, ifail = 0;
    ROLSMK(&mark, &ifail);
    if (ifail != 0) return;
    std::vector<int>& out = *output;
    const auto at = std::find(out.begin(), out.begin() + *n_sewn, largest);
    if (at == out.begin() + *n_sewn) return;
    std::iter_swap(out.begin(), at);
    const int front = out[0];
    const int sewn_count = *n_sewn;
    bool single = false;

    // All at once.
    bool all_done = false;
    int list = 0, lerr = 0;
    const int list_type = KI_class_tag_list;
    CRLIST(&list_type, &list, &lerr);
    if (lerr == 0) {
        const int one = 1, tools = sewn_count - 1;
        PTTGLI(&list, &one, &tools, out.data() + 1, &lerr);
    }
    if (lerr == 0) {
        int results = 0, n_results = 0, serr = 0;
        SUBBYS(&front, &list, &results, &n_results, &serr);
        int del_list = 0;
        DELENT(&list, &del_list);
        list = 0;
        if (serr == 0 && n_results == 1) {
            all_done = true;
            const int body = separated_result_body(results);
            if (body != 0) {
                log_info("INFO : Single body created from %d sewn bodies\n", sewn_count);
                int del = 0;
                DELENT(&results, &del);
                out.erase(out.begin() + 1, out.begin() + sewn_count);
                out[0] = body;
                // The sewn bodies stay counted: the final volume is reported.
                single = true;
            } else {
                PK_MARK_goto(mark);
            }
        } else if (serr == 0) {
            int del = 0;
            DELENT(&results, &del);
        }
    }
    if (list != 0) {
        int del = 0;
        DELENT(&list, &del);
    }
    if (!all_done) {
        log_info("Failure to subtract all void bodies\n");
        log_info("Attempt to subtract one at a time\n");
        PK_MARK_goto(mark);
        size_t k = 1;
        while (k < static_cast<size_t>(*n_sewn)) {
            const int tool = out[k];
            int kmark = 0, kerr = 0;
            ROLSMK(&kmark, &kerr);
            if (kerr != 0) break;   // without a mark a failed cut could not be undone
            int results = 0, n_results = 0, serr = 0;
            SUBBYS(&out[0], &tool, &results, &n_results, &serr);
            if (serr != 0 || n_results != 1) {
                PK_MARK_goto(kmark);
                if (serr == KI_non_manifold) log_info("Subtraction failure due to non-manifold condition\n");
                else log_info("Subtraction failure due to error %d\n", serr != 0 ? serr : -n_results);
                ++k;
                continue;
            }
            log_info("Subtract of %d from %d successful\n", tool, out[0]);
            const int body = separated_result_body(results);
            if (body != 0) {
                log_info("INFO : Single body %d created from 2 sewn bodies, %d and %d\n", body, out[0], tool);
                out[0] = body;
                single = true;
            }
            int del = 0;
            DELENT(&results, &del);
            out.erase(out.begin() + static_cast<long>(k));
            --*n_sewn;
        }
    }
    if (*n_sewn > 1 && single && separated_body_type(out[0]) == KI_body_solid) {
        double area = 0, volume = 0, centre[3];
        const int code = ps_body_mass(out[0], KI_mass_centre, &area, &volume, centre);
        if (code != 0) log_info("INFO : Body mass properties calculation failed %d\n", code);
        else log_separated_volume("INFO : Final body with volume", volume, true);
    }
}

// ---- Mass properties ------------------------------------------------------

void report_separated_mass_properties(const std::vector<int>& output) {
    const double unit = run_unit_scale();
    for (int body : output) {
        const int type = separated_body_type(body);
        if (type != KI_body_solid && type != KI_body_sheet) continue;
        double area = 0, volume = 0, centre[3] = {0, 0, 0};
        const int code = ps_body_mass(body, KI_mass_inertia, &area, &volume, centre);
        if (code != 0) {
            log_info("INFO : Body mass properties calculation failed %d\n", code);
            continue;
        }
        const bool solid = type == KI_body_solid;
        const double model_area = area * 1e6 / (unit * unit);
        if (solid) {
            if (std::isnan(volume)) log_info("Solid body volume access failed\n");
            else log_info("Solid body volume %f \n", volume * 1e9 / (unit * unit * unit));
            if (std::isnan(area)) log_info("\nSolid body area access failed\n");
            else log_info(" body area %f\n", model_area);
        } else {
            if (std::isnan(area)) log_info("Sheet body area access failed\n");
            else log_info("Sheet body area %f\n", model_area);
        }
        if (std::isnan(centre[0])) {
            log_info("C.O.G. access failed\n");
        } else {
            const double s = 1000 / unit;
            log_info(solid ? "Centre of gravity %f, %f, %f\n" : "Centre of area %f, %f, %f\n", centre[0] * s,
                     centre[1] * s, centre[2] * s);
        }
    }
}

}  // namespace

// ---- Driver ---------------------------------------------------------------

int sew_separated_face_bodies(const std::vector<int>& bodies, const std::vector<int>& wires,
                              std::vector<int>* tags, int kind) {
    if (tags == nullptr) return -1;

    // The caller's error handling is off while bodies are sewn: the failures
    // of the passes are expected and answered here.
    PK_ERROR_frustrum_t callbacks{};
    bool registered = false;
    if (PK_ERROR_code_t code = PK_ERROR_ask_callbacks(&callbacks)) {
        log_info("ERROR : %d Asking Parasolid Error handling \n", code);
    } else if (callbacks.handler_fn != nullptr) {
        registered = true;
        PK_ERROR_frustrum_t none{};
        if (PK_ERROR_code_t reg = PK_ERROR_register_callbacks(none))
            log_info("ERROR : %d Registering Null Parasolid Error handling \n", reg);
    }

    const char* prefix = run_options.csgfix ? "" : "Failed ";
    if (kind == PS_SEPARATED_WHOLE_BREP)
        log_info("INFO : %sBrep Solid with ALL faces successfully translated separately\n", prefix);
    else if (kind == PS_SEPARATED_PARTIAL_BREP)
        log_info("INFO : %sBrep Solid with NOT ALL faces successfully translated separately\n", prefix);
    else
        log_info("INFO : Open Solid with more than one face successfully translated separately\n");
    const double tolerance = run_options.pssew_tol > 0 ? run_options.pssew_tol / 1000 : 1e-4;
    log_info("INFO : Invoking Parasolid Sewing - tolerance = %g metres\n", tolerance);

    std::vector<int> list = bodies;
    std::vector<int> set_aside;
    std::vector<int> output;
    size_t n = list.size();
    double t = tolerance;
    const PK_BODY_sew_bodies_o_t options = separated_sew_options();
    SewResults results;
    PK_ERROR_code_t sew_code = 0;
    int solids = 0;
    int largest = 0;
    for (int r = 0; r <= 3; ++r) {
        int mark = 0, mark_ifail = 0;
        ROLSMK(&mark, &mark_ifail);
        FILE* saved = nullptr;
        char* path = nullptr;
        redirect_progress_to_temp(&saved, &path);
        // The last pass sews every body again; the sheets set aside before
        // are among them, so they leave the set-aside list (each body is
        // listed once).
        if (r == 3) {
            n = list.size();
            set_aside.clear();
        }
        results.release(false);
        sew_code = PK_BODY_sew_bodies(static_cast<int>(n), list.data(), t, &options, &results.n_sewn,
                                      &results.sewn, &results.n_unsewn, &results.unsewn, &results.n_problems,
                                      &results.problems);
        bool end = false;
        bool set_aside_now = false;
        solids = 0;
        if (sew_code != 0) {
            end = true;
        } else {
            output.assign(results.sewn, results.sewn + results.n_sewn);
            output.insert(output.end(), results.unsewn, results.unsewn + results.n_unsewn);
            output.insert(output.end(), wires.begin(), wires.end());
            for (int i = 0; i < results.n_sewn; ++i) {
                const int body = results.sewn[i];
                const int faces = separated_body_face_count(body);
                if (separated_body_type(body) == KI_body_solid) {
                    ++solids;
                    log_info("INFO : Solid body with %d faces\n", faces);
                    continue;
                }
                if (faces < 0) continue;
                const auto found = std::find(list.begin(), list.begin() + static_cast<long>(n), body);
                if (faces == 1 && r < 3 && found != list.begin() + static_cast<long>(n)) {
                    std::iter_swap(found, list.begin() + static_cast<long>(n) - 1);
                    --n;
                    set_aside.push_back(body);
                    set_aside_now = true;
                } else {
                    log_info("INFO : Sheet body with %d faces\n", faces);
                }
            }
            if (solids == results.n_sewn || kind != PS_SEPARATED_WHOLE_BREP || mark_ifail != 0 || r == 3) {
                end = true;
            } else {
                int rb = 0;
                if (r < 2) {
                    rb = PK_MARK_goto(mark);
                    if (!set_aside_now) t *= 2;
                } else {
                    t = tolerance;
                    rb = PK_MARK_goto(mark);
                }
                if (rb != 0) end = true;   // the bodies are not as they were: keep what is there
            }
        }
        if (!end) {
            discard_temp_progress(saved, &path);
            continue;
        }
        if (sew_code == 0 && solids >= 2 && kind == PS_SEPARATED_WHOLE_BREP && results.n_sewn > 1) {
            double most = -1;
            bool first = true;
            for (int i = 0; i < results.n_sewn; ++i) {
                double area = 0, volume = 0, centre[3];
                if (ps_body_mass(results.sewn[i], KI_mass_centre, &area, &volume, centre) != 0) continue;
                if (volume > most) {
                    most = volume;
                    largest = results.sewn[i];
                }
                log_separated_volume("INFO : Shell with volume", volume, first);
                first = false;
            }
        }
        append_temp_progress(saved, &path);
        break;
    }

    if (sew_code != 0) {
        error_counter = 1;
        log_error("Error %d in attempting to sew bodies\n", sew_code);
    } else {
        log_info("INFO : SEWING : After: %d Sewn ; %d Unsewn ; %d Problems\n", results.n_sewn, results.n_unsewn,
                 results.n_problems);
        if (t - tolerance > 1e-7) log_info("INFO : SEWING : tolerance increased to %g metres\n", t);
        int n_sewn = results.n_sewn;
        if (solids >= 2 && largest != 0 && kind == PS_SEPARATED_WHOLE_BREP)
            subtract_separated_voids(&output, &n_sewn, largest);
    }
    results.release(true);

    if (sew_code == 0) {
        output.insert(output.end(), set_aside.begin(), set_aside.end());
        *tags = std::move(output);
    }
    if (run_options.mprops) report_separated_mass_properties(*tags);

    if (registered) {
        if (PK_ERROR_code_t reg = PK_ERROR_register_callbacks(callbacks))
            log_error("ERROR : %d Registering UG Parasolid Error handling \n", reg);
    }
    return sew_code == 0 ? 0 : -1;
}
