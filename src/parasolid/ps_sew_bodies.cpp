// Sewing of sheet bodies and the body report (see the header).
//
// Sections: session kind, sorting the tags, the sewing options, the problem
// dump, the sewing run (batches, roll-back, callbacks), the body report.
#include "parasolid/ps_sew_bodies.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_set>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_sew_bodies_options.h"
#include "platform/pk/pk_tokens.h"

namespace {

// ---- Session kind ------------------------------------------------------------

// 0 not probed, 1 "PS environment" (classic marks), 2 "NX/JT environment"
// (PK marks). Kept apart from the face builder's probe.
int sewing_session_kind = 0;

// Finds the kind by trying: a classic mark that can be set means kind 1, a failure means kind 2.
// The trial mark is rolled back at once, before any modelling happens on top of it, so the probe
// leaves no change behind. The answer is kept until reset_ps_sew_session_kind clears it, so later
// calls make no kernel call.
int probe_sewing_session_kind() {
    if (sewing_session_kind != 0) return sewing_session_kind;
    int mark = 0, ifail = 0;
    ROLSMK(&mark, &ifail);
    if (ifail == 0) {
        ROLBLM(&ifail);
        sewing_session_kind = 1;
        log_debug("INFO : Sewing in PS environment (%d)\n", ifail);
    } else {
        sewing_session_kind = 2;
        log_debug("INFO : Sewing in NX/JT environment (%d)\n", ifail);
    }
    return sewing_session_kind;
}

// ---- Sorting the tags ----------------------------------------------------------

constexpr int kSewEntityCodes = 20;  // room for ENENTY's types
constexpr int kSewAssembly = 5008;

// The two lists share no tag. A tag that is neither a body nor an assembly gets into neither, so a
// successful sewing leaves it out of the new list, while the early exit and a roll-back hand the
// list back as it came.
struct SewSorted {
    std::vector<int> bodies;      // sew list, in list order, each once
    std::vector<int> assemblies;  // wire assemblies, in list order, each once
};

// Asks the kernel for the type codes of each tag and decides by the second one. Tags that fail the
// query or have another type are only logged.
SewSorted sort_tags_for_sewing(const std::vector<int>& tags) {
    SewSorted sorted;
    std::unordered_set<int> seen;
    for (size_t i = 0; i < tags.size(); ++i) {
        int tag = tags[i];
        int codes[kSewEntityCodes] = {};
        int count = 0, ifail = 0;
        ENENTY(&tag, codes, &count, &ifail);
        // codes[1] has been filled only when at least two types came back, so both conditions must
        // hold before it is compared.
        const bool known = ifail == 0 && count >= 2;
        if (known && (codes[1] == kPsBody || codes[1] == kSewAssembly)) {
            // insert reports false for a tag already taken. Without this a repeated sheet would be
            // passed to the kernel twice in one sewing.
            if (!seen.insert(tag).second) {
                log_debug("DEBUG : pstags[%d] (%d) is listed before: taken once\n", static_cast<int>(i), tag);
                continue;
            }
            (codes[1] == kPsBody ? sorted.bodies : sorted.assemblies).push_back(tag);
            continue;
        }
        log_debug("DEBUG : ENENTY on pstags[%d] (%d), returns ifail=%d, ntypes= %d\n", static_cast<int>(i), tag, ifail,
                  count);
        // With a single type there is no second code, so the first one is printed.
        if (ifail == 0 && count >= 1) log_debug("       types[1] = %d\n", codes[count >= 2 ? 1 : 0]);
    }
    return sorted;
}

// Reports what goes into the sewing, not what comes out of it; a count of zero prints nothing.
void log_entities_created(const SewSorted& sorted) {
    const int nsew = static_cast<int>(sorted.bodies.size());
    const int nassm = static_cast<int>(sorted.assemblies.size());
    print_write_message("INFO : Entities Created");
    if (nsew == 1) log_continue(" : 1 Body");
    else if (nsew > 1) log_continue(" : %d Bodies", nsew);
    if (nassm == 1) log_continue(" : 1 Wire Assembly");
    else if (nassm > 1) log_continue(" : %d Wire Assemblies", nassm);
    log_continue("\n");
}

// ---- The sewing options ----------------------------------------------------------

// Iterations: sew_increm n (n above 1) gives n; the default and a sew_increm
// without a number 5; no_sew_increm and sew_increm n of 1 or less 1.
int sewing_iterations() {
    const int n = run_options.sew_increm;
    if (n > 1) return n;
    // A negative value stands for an option without a usable number, so -1 gives 5, whereas 0 and
    // 1 fall through to a single iteration.
    if (n < 0) return 5;
    return 1;
}

PK_BODY_sew_bodies_o_t sewing_options() {
    // Only the presence of the variable counts: even an empty value selects the first token.
    return pk_sew_bodies_options(sewing_iterations(), std::getenv("KW_SEW_DEL_DUPL") != nullptr ? 18078 : 18076);
}

// Metres: the pssew value (millimetres) when above 0, else 1e-4.
double sewing_gap() {
    const double v = run_options.pssew_tol;
    // The finite test keeps an infinite option value from reaching the kernel. For example 0.05
    // becomes 5e-5 metres, and 0 or a negative value gives 1e-4.
    return (std::isfinite(v) && v > 0) ? v / 1000.0 : 1e-4;
}

// Batches of a chopped sewing: KW_SEW_CHOP, default 5; below 1 counts as 1.
int sewing_batch_count() {
    const char* text = std::getenv("KW_SEW_CHOP");
    if (text == nullptr) return 5;
    // Text that doesn't start with a number gives 0 and so ends up as one batch; "8x" gives 8.
    const long n = std::strtol(text, nullptr, 10);
    if (n < 1) return 1;
    // The cap keeps the narrowing to int within range.
    return n > 1000000 ? 1000000 : static_cast<int>(n);
}

// ---- The problem dump ---------------------------------------------------------------

const char* sewing_problem_text(int token) {
    switch (token) {
    case 18060: return "Overlapping sheets";
    case 18061: return "More than 2 sheets meet along a common edge";
    case 18062: return "Sheet body twisted";
    case 18063: return "Unspecified sewing problem";
    default: return "unspecified sewing problem";
    }
}

// Walks from the edge to a kernel list of its vertices, then to each vertex's point and its
// coordinates. The list is an entity of its own that the caller must delete, so every path on
// which it was made ends in ps_delete_entity.
void dump_sewing_edge_vertices(int edge) {
    int type = kPsVertex, list = 0, count = 0, ifail = 0;
    IDCOEN(&edge, &type, &list, &count, &ifail);
    // vertices below has room for two, so a larger count has to stop here before the list is read
    // into it.
    if (ifail != 0 || count > 2 || count < 0) {
        log_debug("DEBUG : ifail = %d getting edge %d verts\n", ifail, edge);
        // A list exists only when the query itself succeeded; here that means the count was out of
        // range.
        if (ifail == 0) ps_delete_entity(list);
        return;
    }
    int vertices[2] = {0, 0};
    int start = 1;
    // List positions start at 1. An edge without vertices skips the read, leaves ifail at 0 and
    // passes through the loop without output.
    if (count > 0) GTTGLI(&list, &start, &count, vertices, &ifail);
    // Deleted before the result of the read is looked at, so a failed read doesn't leave the list
    // in the session.
    ps_delete_entity(list);
    if (ifail != 0) return;
    const double scale = ps_kernel_scale();
    for (int v = 0; v < count; ++v) {
        int point = 0;
        IDPOFV(&vertices[v], &point, &ifail);
        if (ifail != 0) {
            log_debug("DEBUG : ifail %d from IDPOFV\n", ifail);
            // One unreadable vertex doesn't stop the other from being printed.
            continue;
        }
        double xyz[3] = {0, 0, 0};
        OUTPOI(&point, xyz, &ifail);
        if (ifail != 0) {
            log_debug("DEBUG : ifail %d from OUTPOI\n", ifail);
            continue;
        }
        log_debug("DEBUG : Edge (%d), vert (%d), point (%d) edge vertex coords (%f %f %f)\n", edge, vertices[v], point,
                  xyz[0] * scale, xyz[1] * scale, xyz[2] * scale);
    }
}

// Must run before the kernel's group block is freed, since it reads the groups and their edge
// arrays in place.
void dump_sewing_problems(int n_groups, const PK_BODY_problem_group_t* groups) {
    if (groups == nullptr) return;
    for (int g = 0; g < n_groups; ++g) {
        const PK_BODY_problem_group_t& group = groups[g];
        // A group without an edge array counts as having no edges, whatever its n_edges says.
        const int nedges = group.edges != nullptr && group.n_edges > 0 ? group.n_edges : 0;
        log_info("INFO : problem group %d, type = %d (%s), nedges = %d\n", g, group.problem,
                 sewing_problem_text(group.problem), nedges);
        // Twenty edges to a line, and the last one always ends its line: 45 edges break after
        // indexes 19, 39 and 44.
        for (int e = 0; e < nedges; ++e)
            log_continue("%d%c", group.edges[e], ((e + 1) % 20 == 0 || e + 1 == nedges) ? '\n' : ' ');
        for (int e = 0; e < nedges; ++e) dump_sewing_edge_vertices(group.edges[e]);
    }
}

// ---- The sewing run -------------------------------------------------------------------

const char* sewing_situation(int brep, int faces_failed) {
    // The open solid is tested first, so faces_failed has no influence on the text when brep is 0.
    if (brep == 0) return "INFO : Open Solid with more than one face successfully translated separately\n";
    if (faces_failed == 0) return "INFO : Failed Brep Solid with ALL faces successfully translated separately\n";
    return "INFO : Failed Brep Solid with NOT ALL faces successfully translated separately\n";
}

// The error callbacks in force, and none registered for the sewing. true
// when one was registered.
bool suspend_error_callbacks(PK_ERROR_frustrum_t* found) {
    // Works on a copy of the callbacks. When the query fails, *found stays untouched and the
    // callbacks in force are left alone.
    PK_ERROR_frustrum_t now{};
    const PK_ERROR_code_t asked = PK_ERROR_ask_callbacks(&now);
    if (asked != 0) {
        log_error("ERROR : %d Asking Parasolid Error handling \n", asked);
        return false;
    }
    if (found != nullptr) *found = now;
    // With no handler registered there is nothing to take out and nothing for the caller to put
    // back.
    if (now.handler_fn == nullptr) return false;
    PK_ERROR_frustrum_t none{};
    const PK_ERROR_code_t registered = PK_ERROR_register_callbacks(none);
    if (registered != 0) log_error("ERROR : %d Registering Null Parasolid Error handling \n", registered);
    // True even when registering the empty set failed: the caller then still registers the found
    // callbacks again.
    return true;
}

// What one PK_BODY_sew_bodies call gave, copied out of its blocks.
struct SewBatchResult {
    // 0 means the sewing ran; with any other code both lists stay empty and problems stays 0.
    PK_ERROR_code_t code = 0;
    std::vector<int> sewn, unsewn;
    int problems = 0;
};

// Switches one session behaviour for the length of the kernel call, copies the returned arrays
// into vectors and frees the kernel's blocks, so the result doesn't depend on kernel memory. The
// caller keeps the bodies of a failed call and decides about rolling back.
SewBatchResult sew_one_batch(const int* bodies, int count, double gap, const PK_BODY_sew_bodies_o_t& options) {
    SewBatchResult result;
    int previous = 0;
    const PK_ERROR_code_t behaviour = PK_SESSION_set_behaviour(25841, &previous);
    if (behaviour != 0) log_error("Error %d in setting behaviour\n", behaviour);
    int n_sewn = 0, n_unsewn = 0, n_groups = 0;
    PK_BODY_t* sewn = nullptr;
    PK_BODY_t* unsewn = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    result.code = PK_BODY_sew_bodies(count, bodies, gap, &options, &n_sewn, &sewn, &n_unsewn, &unsewn, &n_groups,
                                     &groups);
    // previous holds a real setting only if the switch succeeded; otherwise reverting would write
    // the initial 0 into the session.
    if (behaviour == 0) {
        const PK_ERROR_code_t back = PK_SESSION_set_behaviour(previous, nullptr);
        if (back != 0) log_error("Error %d in reverting behaviour\n", back);
    }
    if (result.code == 0) {
        if (sewn != nullptr && n_sewn > 0) result.sewn.assign(sewn, sewn + n_sewn);
        if (unsewn != nullptr && n_unsewn > 0) result.unsewn.assign(unsewn, unsewn + n_unsewn);
        result.problems = n_groups > 0 ? n_groups : 0;
        if (kwl_debug()) dump_sewing_problems(n_groups, groups);
    }
    // Comes after the copies and the dump, which still read these blocks, and is reached after a
    // failed sewing too.
    PK_ERROR_code_t freed = PK_MEMORY_free(sewn);
    if (freed != 0) log_error("ERROR : %d Freeing sewn body array \n", freed);
    freed = PK_MEMORY_free(unsewn);
    if (freed != 0) log_error("ERROR : %d Freeing unsewn body array \n", freed);
    freed = PK_MEMORY_free(groups);
    if (freed != 0) log_error("ERROR : %d Freeing problem groups array \n", freed);
    return result;
}

}  // namespace

// Needed whenever the session may have changed its kind, as the cached kind decides which marks
// sew_ps_bodies sets and rolls back to.
void reset_ps_sew_session_kind() { sewing_session_kind = 0; }

// mode goes in and out. A failure in any mode but PS_SEW_ONE_BATCH hands back a usable list and
// sets that mode, so that the caller can call again with one batch; a failure in PS_SEW_ONE_BATCH
// empties the list. The return value only says whether *tags ended up empty, so 0 doesn't prove
// that the sewing succeeded: error_counter and mode tell more.
int sew_ps_bodies(int brep, int faces_failed, std::vector<int>* tags, int* mode, double /*tolerance*/) {
    if (tags == nullptr || mode == nullptr) return -1;
    const std::vector<int> saved = *tags;
    const SewSorted sorted = sort_tags_for_sewing(saved);
    const int nsew = static_cast<int>(sorted.bodies.size());
    log_debug("INFO : ntags = %d, nsew = %d, nassm = %d\n", static_cast<int>(saved.size()), nsew,
              static_cast<int>(sorted.assemblies.size()));
    if (!saved.empty()) log_entities_created(sorted);

    // Sewing needs two bodies at least. On this exit *tags keeps its duplicates and unsorted
    // entries, and mode is unchanged.
    if (run_options.pssew == 0 || nsew < 2 || run_options.split_brep) return tags->empty() ? -1 : 0;
    const char* situation = sewing_situation(brep, faces_failed);

    // Batches: one of all bodies, or chopped from 50 bodies a batch on.
    const bool chopped = *mode == PS_SEW_CHOPPED || *mode == PS_SEW_CHOPPED_RAN;
    int batch = nsew;
    if (chopped) {
        const int batches = sewing_batch_count();
        // With 5 batches, 249 bodies go in one batch and 250 are chopped.
        if (static_cast<long long>(nsew) < 50LL * batches) {
            log_debug("INFO : Re-try sew of %d bodies in a single batch\n", nsew);
        } else {
            // Never below 50, since nsew is at least 50 times batches. The division drops the
            // remainder, which runs as an extra batch: 253 bodies in 5 batches give five of 50 and
            // one of 3.
            batch = nsew / batches;
        }
    }

    // Probed before the mark is set, because the first probe sets and rolls back a mark of its
    // own.
    const bool ps_env = probe_sewing_session_kind() == 1;
    int mark = 0, mark_ifail = 0;
    if (ps_env) ROLSMK(&mark, &mark_ifail);
    else mark_ifail = PK_MARK_create(&mark);
    // The sewing goes on without a mark; mark_ifail is kept so that a later failure doesn't try to
    // roll back to it.
    if (mark_ifail != 0) log_error("Error %d in attempting to set a roll back mark in sew bodies\n", mark_ifail);

    const PK_BODY_sew_bodies_o_t options = sewing_options();
    const double gap = sewing_gap();
    std::vector<int> result;
    result.reserve(saved.size());
    PK_ERROR_frustrum_t callbacks{};
    bool callbacks_found = false;
    bool failed = false;
    int batches_run = 0;
    int start = 0;
    while (start < nsew) {
        const int size = (start + batch > nsew) ? nsew - start : batch;
        PK_ERROR_frustrum_t now{};
        const bool registered = suspend_error_callbacks(&now);
        // Only the first batch sees the callbacks that were in force. From the second on the query
        // would normally find the empty set registered by the first, and keeping that would lose
        // the originals.
        if (batches_run == 0) {
            callbacks_found = registered;
            callbacks = now;
        }
        print_write_message("%s", situation);
        print_write_message("INFO : Invoking Parasolid Sewing - tolerance = %g metres\n", gap);
        if (options.number_of_iterations > 1)
            print_write_message("INFO :   Incremental Parasolid Sewing -  Num iterations = %d\n",
                                options.number_of_iterations);
        log_debug("INFO : Sewing %d ents from sew_bodies[%d]\n", size, start);
        const SewBatchResult sewn = sew_one_batch(sorted.bodies.data() + start, size, gap, options);
        ++batches_run;
        if (sewn.code != 0) {
            log_error("Error %d in attempting to sew bodies\n", sewn.code);
            bool rolled_back = false;
            // The one mark lies before the first batch, so going back undoes all batches run so
            // far, not just the failed one.
            if (mark_ifail == 0) {
                int rb = 0;
                if (ps_env) ROLBLM(&rb);
                else rb = PK_MARK_goto(mark);
                if (rb != 0) log_error("Error %d in attempting to roll back in sew bodies\n", rb);
                rolled_back = rb == 0;
            }
            // When the first batch fails nothing has been sewn yet, so the old list holds even
            // without a roll-back.
            if (rolled_back || start == 0) {
                // The session is as it was before the sewing: the list as it came.
                if (*mode != PS_SEW_ONE_BATCH) {
                    error_counter = 1;
                    *tags = saved;
                    *mode = PS_SEW_ONE_BATCH;
                } else {
                    // One batch was the last resort, so the list is emptied and the function
                    // returns -1.
                    tags->clear();
                }
            } else {
                // Earlier batches stay sewn: their results, the bodies not yet
                // sewn (the failed call changed nothing) and the assemblies.
                error_counter = 1;
                // The old list can't be used here, as it names sheets that earlier batches have
                // already sewn. If the third batch of 50 fails, result holds what the first two
                // gave, and bodies 100 onwards are added unsewn.
                result.insert(result.end(), sorted.bodies.begin() + start, sorted.bodies.end());
                result.insert(result.end(), sorted.assemblies.begin(), sorted.assemblies.end());
                *tags = result;
                *mode = PS_SEW_ONE_BATCH;
            }
            failed = true;
            // Leaves the loop instead of returning, so that the error callbacks are still put back
            // below.
            break;
        }
        print_write_message("INFO : SEWING :");
        log_continue(" After: %d Sewn ;", static_cast<int>(sewn.sewn.size()));
        log_continue(" %d Unsewn ;", static_cast<int>(sewn.unsewn.size()));
        log_continue(" %d Problems\n", sewn.problems);
        // Bodies are joined only within their batch; results of different batches just stand next
        // to each other in the list.
        result.insert(result.end(), sewn.sewn.begin(), sewn.sewn.end());
        result.insert(result.end(), sewn.unsewn.begin(), sewn.unsewn.end());
        start += size;
        // A single leftover has no partner to be sewn to and is passed on as it is: of 251 bodies
        // in batches of 50, the last one skips the kernel call.
        if (nsew - start == 1) {
            result.push_back(sorted.bodies[start]);
            break;
        }
    }
    if (!failed) {
        result.insert(result.end(), sorted.assemblies.begin(), sorted.assemblies.end());
        *tags = result;
    }
    // Runs after success and failure alike.
    if (callbacks_found) {
        const PK_ERROR_code_t back = PK_ERROR_register_callbacks(callbacks);
        if (back != 0) log_error("ERROR : %d Registering UG Parasolid Error handling \n", back);
    }
    // Tells the caller that the result comes from several separate batches. A chopped request that
    // fitted into one batch leaves mode as it was.
    if (!failed && (*mode == PS_SEW_CHOPPED || *mode == PS_SEW_CHOPPED_RAN) && batches_run > 1)
        *mode = PS_SEW_CHOPPED_RAN;
    return tags->empty() ? -1 : 0;
}

// ---- The body report ---------------------------------------------------------------

int report_ps_bodies(int n, const int* tags, std::vector<ps_body_record>* records) {
    // Measures each body in a first loop and flags it in a second, because the area limit depends
    // on the largest body. Records stay in the order of tags. Bodies are only flagged, not
    // deleted, and *records is replaced only on success.
    if (records == nullptr || n < 0 || (n > 0 && tags == nullptr)) {
        log_error("ERROR : body report of %d bodies without a tag list or a record array\n", n);
        return -1;
    }
    std::vector<ps_body_record> made;
    try {
        made.assign(static_cast<size_t>(n), ps_body_record{});
    } catch (const std::bad_alloc&) {
        log_error("INFO : in malloc of body data\n");
        return -1;
    }
    const double unit = run_unit_scale();
    const double scale = ps_kernel_scale();
    // Follows the run's unit: a unit scale of 1 gives 0.0254, one of 25.4 gives 0.001.
    const double tiny_limit = 0.0254 / unit;
    // The unit is squared because this converts an area: a scale of 1 gives a factor of 1000000,
    // one of 25.4 about 1550.
    const double area_factor = 1000.0 * 1000.0 / (unit * unit);
    int solids = 0, sheets = 0;
    // Starting values that the first measured area replaces. If no area is measured they stay, and
    // the area limit becomes -1e7.
    double min_area = 1e10, max_area = -1e10;
    for (int i = 0; i < n; ++i) {
        ps_body_record& record = made[static_cast<size_t>(i)];
        const int tag = tags[i];
        PK_BODY_type_t type = 0;
        // The record keeps its default values at its index, and the body enters neither count,
        // which the check at the end reports.
        if (PK_BODY_ask_type(tag, &type) != 0) continue;
        record.tag = tag;
        record.type = type;
        // Everything that isn't a solid is counted and logged as a sheet.
        if (type == KI_body_solid) {
            log_debug("INFO : Body %d : tag %d : Type : Solid Body \n", i, tag);
            ++solids;
        } else {
            log_debug("INFO : Body %d : tag %d : Type : Sheet Body \n", i, tag);
            ++sheets;
        }
        int faces = 0;
        // Passing no array asks for the number of faces only, so there is nothing to free.
        if (PK_BODY_ask_faces(tag, &faces, nullptr) == 0) record.faces = faces;
        PK_BOX_t box{};
        if (PK_TOPOL_find_box(tag, &box) == 0) {
            double c[6];
            // The lower corner fills 0 to 2 and the upper corner 3 to 5, both scaled before the
            // diagonal is compared with the limit.
            for (int k = 0; k < 6; ++k) c[k] = box.coord[k] * scale;
            const double dx = c[3] - c[0], dy = c[4] - c[1], dz = c[5] - c[2];
            const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
            log_debug("INFO : Bounding Box (XT brep) Lower Point X=%f Y=%f Z=%f\n", c[0], c[1], c[2]);
            log_debug("INFO : Bounding Box (XT brep) Upper Point X=%f Y=%f Z=%f\n", c[3], c[4], c[5]);
            log_debug("INFO : Bounding Box (XT brep) diagonal =%f\n", diagonal);
            if (diagonal < tiny_limit) {
                record.tiny = 1;
                log_debug("INFO : Body : %d : marked as tiny\n", tag);
            }
        }
        PK_TOPOL_eval_mass_props_o_t options{};
        options.o_t_version = 5;
        // Solids and sheets get different tokens because their surface area is read from different
        // results below.
        options.mass = type == KI_body_solid ? 14001 : 14002;
        options.periphery = type == KI_body_solid ? 14006 : 14005;
        options.bound = 14007;
        options.reserved_1 = 0;
        options.reserved_2 = 0;
        options.token_1 = 25083;
        options.token_2 = 25083;
        options.reserved_3 = 0;
        options.reserved_4 = nullptr;
        options.token_3 = 26570;
        double amount = 0, mass = 0, periphery = 0, c_of_g[3] = {0, 0, 0}, m_of_i[9] = {};
        const PK_TOPOL_t topol = tag;
        if (PK_TOPOL_eval_mass_props(1, &topol, 0.9, &options, &amount, &mass, c_of_g, m_of_i, &periphery) == 0) {
            // For a solid the amount is its volume and the periphery its surface area; for a sheet
            // the amount itself is the area.
            const double kernel_area = type == KI_body_solid ? periphery : amount;
            record.area = kernel_area * area_factor;
            log_debug("INFO : Surface area = %10.10f\n", record.area);
            if (record.area < min_area) min_area = record.area;
            // The largest area sets the limit for keeping; the smallest is only logged.
            if (record.area > max_area) max_area = record.area;
        }
    }
    log_debug("INFO : No. of solid bodies created = %d\n", solids);
    log_debug("INFO : No. of sheet bodies created = %d\n", sheets);
    log_debug("INFO : Min - Max surface area of bodies = %f - %f\n", min_area, max_area);

    // A thousandth of the largest area: with 5000 as the largest the limit is 5, so a body of 4.9
    // is dropped and one of exactly 5 is kept.
    const double area_limit = max_area / 1000.0;
    int kept_solids = solids, kept_sheets = sheets, dropped = 0;
    for (ps_body_record& record : made) {
        // Either reason is enough: a body marked as tiny is dropped even if its area is above the
        // limit.
        if (record.tiny != 0 || record.area < area_limit) {
            record.keep = 0;
            ++dropped;
            if (record.type == KI_body_solid) --kept_solids;
            else --kept_sheets;
        } else {
            record.keep = 1;
        }
    }
    log_debug("INFO : No. of solid bodies flagged for keeping = %d\n", kept_solids);
    log_debug("INFO : No. of sheet bodies flagged for keeping = %d\n", kept_sheets);
    if (kept_solids != 1) log_info("INFO : A single solid has NOT been created??\n");
    // Each drop moves one body from a kept count to dropped, so the sum stays solids plus sheets.
    // It differs from n by the number of bodies whose type query failed: one failure among 4
    // bodies gives 3. This is only logged, and the report still succeeds.
    if (kept_sheets + dropped + kept_solids != n) {
        log_info("INFO : Mis-match in processed bodies\n");
        log_info("INFO : No. of solid bodies flagged for keeping = %d\n", kept_solids);
        log_info("INFO : No. of sheet bodies flagged for keeping = %d\n", kept_sheets);
        log_info("INFO : No. of bodies flagged for deleting = %d\n", dropped);
        log_info("INFO : Total No. of bodies = %d\n", n);
    }
    records->swap(made);
    return 0;
}
