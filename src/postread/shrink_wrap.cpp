// Shrink wrap and hole filling (see shrink_wrap.h).
#include "postread/shrink_wrap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/message_log.h"
#include "base/run_options.h"
#include "blockops/block_copy.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_header.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/well_known_attributes.h"
#include "geometry/curve_dispatch.h"
#include "geometry/model_extents.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"
#include "postread/sewing_support.h"

// Takes holes out of solids, or only marks them with named points when tag_holes is set.
// shell_wrap does the main work on a local copy: it cuts the faces along their inner loops, grows
// face sets across shared edges, judges by an edge direction which sets are holes, builds solids
// from the rest and copies them back. shrink_wrap_solid first splits a solid of several shells and
// runs it on each. A replaced solid stays in the block with he_id -1. This index names the detail
// or group that receives the hole points.
int32_t feature_owner_index = -1;

namespace {

// Both counters run on from solid to solid; nothing here sets them back.
int hole_counter = 1;            // next "Hole-Location-%d" of a hole
int possible_hole_counter = 1;   // and of a possible hole

// Any non-zero value turns tagging on; the value 3 also makes shell_wrap keep duplicate face sets.
bool in_tag_mode() { return run_options.tag_holes != 0; }

// Appends a named point to the block; the id or -1.
int32_t append_named_point(gco_block* block, const double p[3], int32_t colour, int* counter) {
    // Room is made first, and num_ents goes up only once point and header both exist, so a failure
    // adds no entry to the block.
    if (block->num_ents >= block->max_ents && grow_gco_block(block, 1) != 0) return -1;
    gco_point* point = create_point(100, p[0], p[1], p[2]);
    entity_header* header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    if (!point || !header) {
        free_point(&point);
        if (header) free_entity_header(&header);
        return -1;
    }
    const int32_t id = block->num_ents++;
    gco_data& slot = block->gco_data[id];
    slot.entity = point;
    slot.header = header;
    slot.he_id = 1;
    slot.tg_id = 0;
    set_colour_attribute(block->gco_data, id, 100, colour);
    char tag[64];
    // The number is used up only by a point that was really added.
    std::snprintf(tag, sizeof tag, "Hole-Location-%d", (*counter)++);
    set_tag_attribute(block->gco_data, id, tag);
    return id;
}

// The first vertex of an edge entry: an edge's vertid[0], a vertex loop's
// vertex (a negative entry), or -1.
int32_t entry_first_vertex(const gco_block* block, int32_t entry) {
    if (entry < 0) return -entry;
    const gco_edge* e = sew_edge(block, entry);
    return e ? e->vertid[0] : -1;
}

// The live B-rep and open solids at and above first.
std::vector<int32_t> solids_from(const gco_block* block, int32_t first) {
    std::vector<int32_t> out;
    // Called with the num_ents from before a copy, this finds the solids the copy added at the end
    // of the block.
    for (int32_t id = std::max(first, 0); id < block->num_ents; ++id)
        if (sew_solid(block, id)) out.push_back(id);
    return out;
}

// Face set of the shell wrap: the members (negative: a face with inner
// domains met while growing, not grown from) and the hole entry it came
// from (-1 none).
struct FaceSet {
    std::vector<int32_t> members;
    // The sign carries the verdict: -4 is a set of four faces judged to be a hole. The value stays
    // 0 until grow_set has run.
    int32_t count = 0;   // negative: marked for removal; 0 empty
    int32_t entry = -1;
};

// Where a face set meets the face with the inner loop: an edge that leaves the loop, the loop
// vertex it leaves from, and the normal of that face there.
struct HoleEntry {
    int32_t edge = -1, vertex = -1;
    double normal[3] = {0, 0, 0};
};

bool holds(const std::vector<int32_t>& members, int32_t face) {
    // Signs are ignored, so a member that is not grown from still counts as held.
    for (const int32_t m : members)
        if (std::abs(m) == face) return true;
    return false;
}

// Grows the set through the edges of its members' outer loops; with
// mark_inner, faces that had inner domains join negated and are not grown
// from. All members end positive.
void grow_set(const gco_block* work, FaceSet& set, const std::vector<int32_t>& inner_faces, bool mark_inner) {
    // members is appended to while it is walked by index, so the loop ends when no new neighbour
    // is found.
    for (size_t m = 0; m < set.members.size(); ++m) {
        const int32_t g = set.members[m];
        if (g <= 0) continue;
        const gco_face* face = sew_face(work, g);
        const FaceLoops loops = face_loops(face);
        if (!loops.ok || face->ndom < 1) continue;
        for (int32_t k = 0; k < loops.first[1]; ++k) {
            const gco_edge* e = face->edgeptr[k] > 0 ? sew_edge(work, face->edgeptr[k]) : nullptr;
            // An edge with one face leads nowhere. The edges of a cut inner loop have lost one
            // face, which keeps growth from crossing back over the cut.
            if (!e || e->nface <= 1) continue;
            const int32_t n = e->faceid[0] == g ? e->faceid[1] : e->faceid[0];
            if (n <= 0 || holds(set.members, n) || !sew_face(work, n)) continue;
            const bool inner = std::find(inner_faces.begin(), inner_faces.end(), n) != inner_faces.end();
            // A negated face belongs to the set but the walk skips it, so growth stops at a face
            // that has holes of its own.
            set.members.push_back(mark_inner && inner ? -n : n);
        }
    }
    for (int32_t& m : set.members) m = std::abs(m);
    set.count = static_cast<int32_t>(set.members.size());
}

// Empties the earlier of two sets of the same positive count whose later
// set's first member belongs to the earlier (every pair, earlier first).
void empty_duplicates(std::vector<FaceSet>& sets, size_t from) {
    for (size_t a = from; a < sets.size(); ++a)
        for (size_t b = a + 1; b < sets.size(); ++b)
            if (sets[a].count > 0 && sets[a].count == sets[b].count && !sets[b].members.empty() &&
                holds(sets[a].members, sets[b].members[0])) {
                sets[a].count = 0;
                sets[a].members.clear();
            }
}

void drop_empty(std::vector<FaceSet>& sets) {
    // Only a count of 0 goes; sets with a negative count stay for the later steps. Positions in
    // sets shift here.
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const FaceSet& s) { return s.count == 0; }), sets.end());
}

// Start and end tangents of the entry edge's curve. 0, -1 when it cannot be
// evaluated.
// A local copy of a solid, freed with it.
struct WorkBlock {
    gco_block block{};
    WorkBlock() = default;
    // The destructor frees the block, so a copied holder would free it a second time.
    WorkBlock(const WorkBlock&) = delete;
    WorkBlock& operator=(const WorkBlock&) = delete;
    ~WorkBlock() { free_gco_block(&block); }
};

// Copies the solid and everything it uses into the work block; false, with
// the error line, when it cannot.
bool copy_solid_to_work(const gco_block* block, int32_t solid_id, WorkBlock& work) {
    // The callers find the copied solid in slot 0 of the work block.
    if (copy_brep_block(block->gco_data, block->num_ents, solid_id, &work.block) == 0) return true;
    log_error("Error: Unable to copy solid gco %d to local block\n", solid_id);
    return false;
}

int curve_end_tangents(gco_block* work, int32_t curve, double start[3], double end[3]) {
    if (!sew_curve_type(work, curve) || sew_curve_type(work, curve) == GCO_COMP_CRV) return -1;
    const double params[2] = {0.0, 1.0};
    double out[12];
    if (eval_gco_curve_derivs(work->gco_data, curve, 2, params, 1, out) != 0) return -1;
    // out holds a point and then a derivative for each of the two parameters, so the tangents
    // begin at 3 and 9.
    for (int i = 0; i < 3; ++i) start[i] = out[3 + i], end[i] = out[9 + i];
    return 0;
}

// The (u, v) where the parameter curve of entry `entry` of the face starts
// (its origin plus its first control point); without a curve, the foot of
// the vertex on the surface. 0, -1 when neither can be had.
int entry_start_uv(gco_block* work, const gco_face* face, int32_t entry, int32_t vertex, double uv[2]) {
    const gco_pcurve* c = face->curvelist ? face->curvelist[entry] : nullptr;
    if (c && c->points && c->npoints > 0) {
        uv[0] = c->origin[0] + c->points[0];
        uv[1] = c->origin[1] + c->points[1];
        return 0;
    }
    const gco_vertex* v = sew_vertex(work, vertex);
    double record[9];
    if (!v || project_point_to_gco_surface(v->org, work->gco_data, face->surfid, 1e-6, 0, 0, record, uv) != 0)
        return -1;
    return 0;
}

int shell_wrap(gco_block* block, int32_t solid_id, int32_t* count, std::vector<int32_t>& list, bool model_block);

}  // namespace

// ---- Hole points -----------------------------------------------------------------------

int32_t add_hole_point(gco_block* block, const double position[3]) {
    // Holes and possible holes get the same tag text and are told apart by colour, each kind with
    // its own numbering.
    return append_named_point(block, position, 0x00ff00, &hole_counter);
}

int32_t add_possible_hole_point(gco_block* block, const double position[3]) {
    return append_named_point(block, position, 0xffff00, &possible_hole_counter);
}

void add_point_to_group(gco_block* block, int32_t point_id) {
    const int32_t owner = feature_owner_index;
    const int type = live_type(block->gco_data, block->num_ents, owner);
    if (type != GCO_DETAIL && type != GCO_GROUP) return;
    auto* group = static_cast<detail*>(block->gco_data[owner].entity);
    // A group without members is left alone, and the point then stays an ordinary point of the
    // block.
    if (!group || group->num_ents <= 0 || !group->members) return;
    if (append_detail_member(group, point_id) == 0 && block->gco_data[point_id].header)
        block->gco_data[point_id].header->usage = 'g';
}

// ---- Per-face operations -------------------------------------------------------------------

void remove_inner_domains(gco_block* block, int32_t face_id) {
    // Cuts a face back to its outer loop, which closes its holes. It does nothing in tag mode,
    // where the geometry stays as it is.
    gco_face* face = sew_face(block, face_id);
    if (in_tag_mode() || !face || face->ndom < 2) return;
    const FaceLoops loops = face_loops(face);
    if (!loops.ok) return;
    for (int32_t k = loops.first[1]; k < loops.first.back(); ++k) {
        if (face->curvelist && face->curvelist[k]) free_pcurve(&face->curvelist[k]);
        gco_edge* e = face->edgeptr[k] > 0 ? sew_edge(block, face->edgeptr[k]) : nullptr;
        if (e && e->nface > 1) {
            e->nface = 1;
            // The face that remains moves to the first place: {f, 12} and {12, f} both become {12,
            // -1}.
            if (e->faceid[0] == face_id) e->faceid[0] = e->faceid[1];
            e->faceid[1] = -1;
        }
    }
    // Lowering the loop count is enough to drop the loops; the entry arrays keep their length.
    face->ndom = 1;
}

void tag_possible_hole(gco_block* block, int32_t face_id) {
    const gco_face* face = sew_face(block, face_id);
    if (!in_tag_mode() || !face || face->ndom < 2) return;
    const FaceLoops loops = face_loops(face);
    // Only the first inner loop is looked at, and it has to hold an entry. Two loops or more mean
    // that first[2] exists.
    if (!loops.ok || loops.first[2] <= loops.first[1]) return;
    const gco_vertex* v = sew_vertex(block, entry_first_vertex(block, face->edgeptr[loops.first[1]]));
    if (!v) return;
    // The position is copied out before the point is added, since adding it can grow the block.
    const double p[3] = {v->org[0], v->org[1], v->org[2]};
    add_possible_hole_point(block, p);
    log_info("*** Tag Possible Hole at %f %f %f ***\n", p[0], p[1], p[2]);
}

// ---- Solids ---------------------------------------------------------------------------------

int solid_from_faces(gco_block* block, int32_t source, const std::vector<int32_t>& faces, int32_t* id) {
    // Appends an open solid of one shell with the given faces, and makes it the owner of those
    // faces and of the vertices on their outer loops. Layer, usage and he_id come from the source.
    // It starts as open whatever its edges say; set_solid_closure settles that later.
    const int32_t nfaces[1] = {static_cast<int32_t>(faces.size())};
    if (block->num_ents >= block->max_ents && grow_gco_block(block, 1) != 0) {
        log_error("Memory allocation error\n");
        return -1;
    }
    // The reference is taken after the block has grown, because growing may move the slot array.
    const gco_data& src = block->gco_data[source];
    gco_brep* solid = create_bsolid(2400, 1, 1, nfaces, faces.data());
    entity_header* header = create_entity_header(600, GCO_OPEN_SOLID, src.header ? src.header->layer_number : 1, 'm',
                                                 'y', 'y', src.header ? src.header->usage : 'n');
    if (!solid || !header) {
        free_bsolid(&solid);
        if (header) free_entity_header(&header);
        log_error("Memory allocation error\n");
        return -1;
    }
    const int32_t n = block->num_ents++;
    gco_data& slot = block->gco_data[n];
    slot.entity = solid;
    slot.header = header;
    slot.he_id = block->gco_data[source].he_id;
    slot.tg_id = 0;
    for (const int32_t f : faces) {
        gco_face* face = sew_face(block, f);
        if (!face) continue;
        face->solid = n;
        const FaceLoops loops = face_loops(face);
        if (!loops.ok || face->ndom < 1) continue;
        for (int32_t k = 0; k < loops.first[1]; ++k) {
            const int32_t entry = face->edgeptr[k];
            // A negative entry is a vertex loop, so -17 stands for vertex 17.
            if (entry < 0) {
                if (gco_vertex* v = sew_vertex(block, -entry)) v->solid = n;
            } else if (const gco_edge* e = entry > 0 ? sew_edge(block, entry) : nullptr) {
                for (const int32_t v : e->vertid)
                    if (gco_vertex* vx = sew_vertex(block, v)) vx->solid = n;
            }
        }
    }
    *id = n;
    return 0;
}

void set_solid_closure(gco_block* block, int32_t solid_id) {
    // Sets the solid's type from its edges: it is open as soon as one loop entry names an edge
    // that is missing or has fewer than two faces. Faces whose loops cannot be read do not count.
    gco_brep* solid = sew_solid(block, solid_id);
    if (!solid) return;
    bool open = false;
    for (const int32_t f : solid_face_ids(solid)) {
        const gco_face* face = sew_face(block, f);
        const FaceLoops loops = face_loops(face);
        if (!loops.ok) continue;
        for (int32_t k = 0; k < loops.first.back() && !open; ++k) {
            const gco_edge* e = face->edgeptr[k] > 0 ? sew_edge(block, face->edgeptr[k]) : nullptr;
            // Empty entries and vertex loops have no edge to check and do not make the solid open.
            if (face->edgeptr[k] > 0 && (!e || e->nface < 2)) open = true;
        }
    }
    // The flag is 1 for an open solid and 0 for a closed one.
    solid->complet = open ? 1 : 0;
    block->gco_data[solid_id].header->entity_type = open ? GCO_OPEN_SOLID : GCO_BREP;
}

// ---- Wraps ----------------------------------------------------------------------------------

int shrink_wrap_shell(gco_block* block, int32_t solid_id, int32_t* count, std::vector<int32_t>& list) {
    return shell_wrap(block, solid_id, count, list, true);
}

namespace {

// Wraps a solid of one shell. *count is the number of new solids, also given in list, or -1 when
// nothing of the solid was kept, or 0 when it was left alone or only tagged; the return value is
// -1 on failure. model_block tells whether tagged points also go into the current group.
int shell_wrap(gco_block* block, int32_t solid_id, int32_t* count, std::vector<int32_t>& list, bool model_block) {
    *count = 0;
    list.clear();
    const gco_brep* given = sew_solid(block, solid_id);
    const std::vector<int32_t> face_ids = solid_face_ids(given);
    const int32_t F = static_cast<int32_t>(face_ids.size());
    // A hole must have fewer faces than this: 30 faces give 10, 200 give 40. Zero means no limit.
    const int32_t limit = std::getenv("KW_LIMIT_HOLE_SIZE_OFF") ? 0 : std::max(10, F / 5);
    int32_t inner = 0;
    for (const int32_t f : face_ids)
        if (const gco_face* face = sew_face(block, f))
            if (face->ndom > 1) inner += face->ndom - 1;
    // Without an inner loop there is no hole to look for, so no copy is made.
    if (F < 1 || inner == 0) return 0;

    WorkBlock holder;
    if (!copy_solid_to_work(block, solid_id, holder)) return -1;
    gco_block& work = holder.block;
    const std::vector<int32_t> work_faces = solid_face_ids(sew_solid(&work, 0));
    const int32_t FW = static_cast<int32_t>(work_faces.size());
    // These faces are noted now because their loop count drops to 1 below, and the growing still
    // has to know them.
    std::vector<int32_t> inner_faces;
    for (const int32_t f : work_faces)
        if (const gco_face* face = sew_face(&work, f))
            if (face->ndom > 1) inner_faces.push_back(f);

    std::vector<HoleEntry> entries;
    std::vector<FaceSet> sets;
    // For each inner loop this looks for an edge leading away from it, notes that edge with the
    // face normal, and cuts the loop's edges from the face. The faces left on those edges are the
    // seeds of a new set.
    for (const int32_t f : inner_faces) {
        gco_face* face = sew_face(&work, f);
        const FaceLoops loops = face_loops(face);
        if (!loops.ok) continue;
        log_info("Process face %d with inner domain\n", f);
        bool last_found = false;
        for (int32_t d = 1; d < face->ndom; ++d) {
            log_info("Process inner domain index %d\n", d);
            const int32_t begin = loops.first[d], m = loops.first[d + 1] - begin;
            last_found = false;
            if (m <= 0) continue;
            const int32_t* ids = face->edgeptr + begin;
            int32_t entry_edge = -1, mv = -1, c = 0;
            int32_t pa = ids[m - 1], pb = ids[0];
            bool failed = false;
            for (int32_t p = 0; p < m; ++p) {
                // Neighbouring entries are taken in pairs, beginning with the last and the first,
                // so that each loop vertex comes up once.
                pa = p == 0 ? ids[m - 1] : ids[p - 1];
                pb = p == 0 ? ids[0] : ids[p];
                const gco_edge* ea = sew_edge(&work, pa);
                const gco_edge* eb = sew_edge(&work, pb);
                mv = -1;
                if (ea && eb)
                    for (const int32_t v : ea->vertid)
                        if (v == eb->vertid[0] || v == eb->vertid[1]) {
                            mv = v;
                            break;
                        }
                if (mv < 0) {
                    log_error("Error: Unable to find shared vertex between Edges %d and %d\n", pa, pb);
                    failed = true;
                    break;
                }
                const gco_vertex* vx = sew_vertex(&work, mv);
                // A vertex with fewer than three edges has none that leaves the loop. c counts the
                // pairs passed, so it is also the index of the entry that begins at the vertex
                // found: a hit at the third pair has c = 2.
                if (!vx || vx->ncurves < 3 || !vx->edgelist) {
                    ++c;
                    continue;
                }
                for (int32_t k = 0; k < vx->ncurves; ++k)
                    if (vx->edgelist[k] != pa && vx->edgelist[k] != pb) {
                        entry_edge = vx->edgelist[k];
                        break;
                    }
                if (entry_edge < 0) {
                    log_error("Error: Unable to find other Edge shared by Vertex %d\n", mv);
                    failed = true;
                }
                break;
            }
            if (!failed && entry_edge < 0) {
                // After every pair passed: the last edge and the entry after it.
                const int32_t after = begin + m < loops.first.back() ? face->edgeptr[begin + m] : 0;
                if (c >= m) pa = ids[m - 1], pb = after;
                if (pa == pb && pa > 0) {
                    const gco_edge* e = sew_edge(&work, pa);
                    const gco_vertex* vx = e ? sew_vertex(&work, e->vertid[0]) : nullptr;
                    if (vx && vx->edgelist) {
                        mv = e->vertid[0];
                        for (int32_t k = 0; k < vx->ncurves; ++k)
                            if (vx->edgelist[k] != pa) {
                                entry_edge = vx->edgelist[k];
                                break;
                            }
                    }
                }
            }
            // With no edge leading away there is nothing to judge the loop by, so its edges are
            // not cut and it gets no set.
            if (entry_edge < 0 || !sew_edge(&work, entry_edge)) {
                if (face->ndom > 2) log_error("Warning: >1 inner domain on face %d requiring domain retaining\n", f);
                continue;
            }
            double uv[2], record[9];
            const int32_t at = begin + std::min(c, m - 1);
            if (entry_start_uv(&work, face, at, mv, uv) != 0 ||
                eval_gco_surface_derivs(work.gco_data, face->surfid, 1, uv, record) != 0) {
                log_error("Error: Unable to evaluate surface for Face gco %d\n", f);
                return -1;
            }
            HoleEntry entry;
            entry.edge = entry_edge;
            entry.vertex = mv;
            // record holds the point and then the two surface derivatives, whose cross product is
            // the normal; dirn gives it the sense of the face.
            cross_product(record + 3, record + 6, entry.normal);
            normalise_vector(entry.normal);
            for (double& x : entry.normal) x *= face->dirn;
            FaceSet set;
            // This is the index the entry gets when it is pushed below. entries is not shortened,
            // so it stays right while sets are dropped.
            set.entry = static_cast<int32_t>(entries.size());
            for (int32_t k = begin; k < begin + m; ++k) {
                gco_edge* e = face->edgeptr[k] > 0 ? sew_edge(&work, face->edgeptr[k]) : nullptr;
                if (!e || e->nface < 1) continue;
                // With f cut away, an edge {f, 12} becomes {12, -1} with one face, and 12 becomes
                // a seed. An edge that had only f gives no seed.
                if (e->faceid[0] == f) e->faceid[0] = e->faceid[1];
                --e->nface;
                if (e->nface < 2) e->faceid[1] = -1;
                if (e->nface > 0 && !holds(set.members, e->faceid[0])) set.members.push_back(e->faceid[0]);
            }
            entries.push_back(entry);
            sets.push_back(set);
            last_found = true;
        }
        if (last_found) {
            // The (u, v) curves go before ndom is lowered, since afterwards the inner entries are
            // no longer reached through the face.
            for (int32_t k = loops.first[1]; k < loops.first.back(); ++k)
                if (face->curvelist && face->curvelist[k]) free_pcurve(&face->curvelist[k]);
            face->ndom = 1;
        }
    }
    // Growing waits until the loops of all faces have been cut; otherwise a set could spread over
    // an edge that a later face still has to cut.
    for (FaceSet& set : sets) grow_set(&work, set, inner_faces, true);
    if (run_options.tag_holes != 3) empty_duplicates(sets, 0);
    // Sets from here on are seeded by a face and not by a hole, and the second duplicate check
    // compares only these with each other.
    const size_t hole_sets = sets.size();
    for (const int32_t f : inner_faces) {
        bool covered = false;
        for (const FaceSet& s : sets)
            if (s.count != 0 && holds(s.members, f)) covered = true;
        if (covered) continue;
        FaceSet set;
        // A face that had inner loops but lies in no set starts one of its own. It has no entry
        // edge, so it is not judged as a hole, and it grows through such faces too.
        set.members.push_back(f);
        grow_set(&work, set, inner_faces, false);
        sets.push_back(set);
    }
    if (run_options.tag_holes != 3) empty_duplicates(sets, hole_sets);
    drop_empty(sets);

    for (FaceSet& set : sets) {
        if (set.entry < 0) continue;
        const HoleEntry& entry = entries[set.entry];
        const gco_edge* v = sew_edge(&work, entry.edge);
        double t0[3], t1[3];
        if (!v || curve_end_tangents(&work, v->curvid, t0, t1) != 0) {
            log_error("Error: Unable to evaluate derivs for curve %d\n", v ? v->curvid : -1);
            continue;
        }
        const bool from_start = entry.vertex == v->vertid[0];
        double d[3];
        // d points along the entry edge away from the loop, whichever end of the edge lies there.
        for (int i = 0; i < 3; ++i) d[i] = from_start ? t0[i] : -t1[i];
        if (normalise_vector(d) != 0 || std::sqrt(dot3(d, d)) < 0.00001) d[0] = d[1] = d[2] = 0.0;
        // The sign tells a hole from a raised part. With normal (0, 0, 1), an edge going down as
        // (0, 0, -1) gives -1, a hole; one going up gives 1 and the set is kept.
        double s = dot3(d, entry.normal);
        if (std::fabs(s) < 0.000001) {
            double o[3];
            // An edge that starts out along the face gives nearly 0, so the direction at its far
            // end decides. A rounded rim that leaves as (1, 0, 0) and ends as (0, 0, -1) still
            // counts as a hole.
            for (int i = 0; i < 3; ++i) o[i] = from_start ? t1[i] : -t0[i];
            s = dot3(o, entry.normal);
        }
        if (!(s < 0.0)) continue;
        if (in_tag_mode()) {
            const gco_vertex* first = sew_vertex(&work, v->vertid[0]);
            if (first) {
                const double p[3] = {first->org[0], first->org[1], first->org[2]};
                // The point goes into the caller's block, not into the work copy, which is dropped
                // on return.
                const int32_t point = add_hole_point(block, p);
                log_info("*** Tag Hole at %f %f %f in solid %d ***\n", p[0], p[1], p[2], solid_id);
                if (model_block && point >= 0) add_point_to_group(block, point);
            }
        }
        // Negating the count marks the set for removal and keeps its size for the check below.
        if (limit == 0 || set.count < limit) set.count = -set.count;
        else log_info("Leaving hole with %d faces : maximum faces in a hole is %d\n", set.count, limit);
    }
    // Tagging ends here: the solid is unchanged and *count stays 0.
    if (in_tag_mode()) return 0;

    // When no set is left to keep, the largest one may be taken back as the body. Counts of -14
    // and -6 in a solid of 20 faces add up to the whole, so 14 is kept; with -10 and -10 there is
    // no single largest, and neither comes back.
    if (std::none_of(sets.begin(), sets.end(), [](const FaceSet& s) { return s.count > 0; })) {
        int32_t sum = 0, most = 0, at_most = 0;
        for (const FaceSet& s : sets) sum += s.count < 0 ? s.count : 0;
        for (const FaceSet& s : sets) most = std::min(most, s.count);
        for (const FaceSet& s : sets) at_most += (s.count == most && most < 0);
        if (sum != 0 && sum + FW == 0 && at_most == 1)
            for (FaceSet& s : sets)
                if (s.count == most) s.count = -s.count;
    }
    for (FaceSet& s : sets)
        if (s.count < 0) {
            s.count = 0;
            s.members.clear();
        }

    // Sets contained in larger ones are merged into their first container.
    std::vector<std::vector<size_t>> containers(sets.size());
    for (size_t a = 0; a < sets.size(); ++a) {
        if (sets[a].count <= 0) continue;
        for (size_t o = 0; o < sets.size(); ++o) {
            // A container must be strictly larger, so two sets of equal size are not taken to
            // contain each other.
            if (o == a || sets[o].count <= sets[a].count) continue;
            bool all = true;
            for (const int32_t m : sets[a].members)
                if (!holds(sets[o].members, m)) all = false;
            if (all) containers[a].push_back(o);
        }
    }
    for (size_t a = 0; a < sets.size(); ++a) {
        if (containers[a].empty()) continue;
        // The container's other faces come first and the smaller set's last: {5, 6} inside {4, 5,
        // 6, 7} gives {4, 7, 5, 6}. The smaller set is then emptied, or its faces would go into
        // two solids.
        std::vector<int32_t> merged;
        for (const size_t o : containers[a])
            for (const int32_t m : sets[o].members)
                if (!holds(sets[a].members, m)) merged.push_back(m);
        merged.insert(merged.end(), sets[a].members.begin(), sets[a].members.end());
        for (const size_t o : containers[a]) sets[o].members.clear(), sets[o].count = 0;
        FaceSet& first = sets[containers[a][0]];
        first.members = merged;
        first.count = static_cast<int32_t>(merged.size());
        sets[a].members.clear();
        sets[a].count = 0;
    }

    bool strip_ran = false, strip_emptied = false;
    if (run_options.strip_val > 0.0 && sets.size() >= 2) {
        strip_ran = true;
        for (FaceSet& s : sets) {
            if (s.count <= 0) continue;
            extents_box box;
            // The box starts inside out, so the first face added sets all its limits.
            for (int i = 0; i < 3; ++i) box.min[i] = 9999999.0, box.max[i] = -9999999.0;
            for (const int32_t f : s.members) box_add_face(work.gco_data, work.num_ents, f, &box);
            const double dd[3] = {box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
            // Small loose pieces go by the diagonal of their box: one of 3 by 4 by 0 measures 5
            // and is dropped when strip_val is 5 or more. A single set is not tested.
            if (std::sqrt(dot3(dd, dd)) <= run_options.strip_val) {
                s.count = 0;
                s.members.clear();
                strip_emptied = true;
            }
        }
    }
    drop_empty(sets);
    if (sets.empty()) {
        if (strip_ran && !strip_emptied) {
            log_error("Unable to shrink wrap solid gco %d\n", solid_id);
            return 0;
        }
        // Nothing is left of the solid, so it is only marked and *count reports -1.
        block->gco_data[solid_id].he_id = -1;
        *count = -1;
        return 0;
    }
    if (work.num_ents + static_cast<int32_t>(sets.size()) > work.max_ents &&
        grow_gco_block(&work, static_cast<int>(sets.size())) != 0) {
        log_error("Memory allocation error\n");
        return -1;
    }
    std::vector<int32_t> results;
    // All sets but the last become new solids, and the last takes over slot 0, so three sets add
    // two slots. Slot 0 comes last because it is the source for the others.
    for (size_t i = 0; i + 1 < sets.size(); ++i) {
        int32_t id = -1;
        if (solid_from_faces(&work, 0, sets[i].members, &id) != 0) return -1;
        results.push_back(id);
    }
    {
        gco_brep* copy = sew_solid(&work, 0);
        const std::vector<int32_t>& last = sets.back().members;
        // The arrays come from malloc to match the std::free used on the solid's old ones, which
        // are kept until both new ones exist.
        auto* faceid = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * std::max<size_t>(last.size(), 1)));
        auto* nfaces = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        if (!copy || !faceid || !nfaces) {
            std::free(faceid);
            std::free(nfaces);
            log_error("Memory allocation error\n");
            return -1;
        }
        std::copy(last.begin(), last.end(), faceid);
        nfaces[0] = static_cast<int32_t>(last.size());
        std::free(copy->faceid);
        std::free(copy->nfaces);
        copy->faceid = faceid;
        copy->nfaces = nfaces;
        copy->nshells = 1;
        work.gco_data[0].header->entity_type = GCO_OPEN_SOLID;
        for (const int32_t f : last)
            if (gco_face* face = sew_face(&work, f)) face->solid = 0;
        results.push_back(0);
    }
    // Closure is judged once all sets are built. The cut loops no longer belong to the faces, so a
    // filled hole does not make its solid open.
    for (const int32_t id : results) set_solid_closure(&work, id);
    const int32_t first_new = block->num_ents;
    if (copy_gco_block(&work, block) != 0) {
        log_error("Error: Unable to copy shrink wrapped solids to original block\n");
        return -1;
    }
    // The source is marked only after the copy has succeeded; until then a failure leaves it in
    // use.
    block->gco_data[solid_id].he_id = -1;
    list = solids_from(block, first_new);
    *count = static_cast<int32_t>(list.size());
    return 0;
}

}  // namespace

// Wraps a solid with any number of shells. A single shell goes straight to shrink_wrap_shell;
// several are first made into separate solids in a work copy and wrapped one by one there. *count
// and list follow the same meaning as for one shell.
int shrink_wrap_solid(gco_block* block, int32_t solid_id, int32_t* count, std::vector<int32_t>& list) {
    *count = 0;
    list.clear();
    const gco_brep* given = sew_solid(block, solid_id);
    if (!given) return -1;
    if (given->nshells <= 1) {
        shrink_wrap_shell(block, solid_id, count, list);
        return 0;
    }
    const int32_t n = given->nshells;
    WorkBlock holder;
    if (!copy_solid_to_work(block, solid_id, holder)) return -1;
    gco_block& work = holder.block;
    // Room for all the shells is made at once, so the loop below can append without growing the
    // block.
    if (work.num_ents + n > work.max_ents && grow_gco_block(&work, n) != 0) {
        log_error("Memory allocation error\n");
        return -1;
    }
    gco_brep* copy = sew_solid(&work, 0);
    if (!copy || !copy->nfaces || brep_face_total(copy->nshells, copy->nfaces) < 0) return -1;
    std::vector<int32_t> shells{0};
    // Shell i begins after the faces of all shells before it: counts {6, 4, 3} put shell 1 at 6
    // and shell 2 at 10.
    int32_t offset = copy->nfaces[0];
    for (int32_t i = 1; i < n; ++i) {
        const int32_t nf[1] = {copy->nfaces[i]};
        gco_brep* solid = create_bsolid(2400, 0, 1, nf, copy->faceid + offset);
        const entity_header* h = work.gco_data[0].header;
        entity_header* header = create_entity_header(600, GCO_BREP, h->layer_number, 'm', 'y', 'y', h->usage);
        if (!solid || !header) {
            free_bsolid(&solid);
            if (header) free_entity_header(&header);
            log_error("Memory allocation error\n");
            return -1;
        }
        offset += nf[0];
        const int32_t id = work.num_ents++;
        work.gco_data[id].entity = solid;
        work.gco_data[id].header = header;
        work.gco_data[id].he_id = work.gco_data[0].he_id;
        work.gco_data[id].tg_id = 0;
        shells.push_back(id);
    }
    // Slot 0 now stands for the first shell alone. This waits until the loop has read the face
    // counts and ids of the others.
    copy->nshells = 1;
    *count = n;
    for (const int32_t s : shells) {
        int32_t k = 0;
        std::vector<int32_t> ignored;
        // The shell is wrapped within the work block, so its tagged points do not join the model's
        // group.
        shell_wrap(&work, s, &k, ignored, false);
        // Each shell counts as one solid to begin with. Three shells giving 2, 0 and -1 make 3 + 1
        // + 0 - 1 = 3: one was split, one left as it was and one removed.
        if (k > 0) *count += k - 1;
        else if (k < 0) *count -= 1;
    }
    if (*count > 0) {
        const int32_t first_new = block->num_ents;
        if (copy_gco_block(&work, block) != 0) {
            log_error("Error: Unable to copy shrink wrapped solids to original block\n");
            *count = 0;
            return -1;
        }
        block->gco_data[solid_id].he_id = -1;
        list = solids_from(block, first_new);
        return 0;
    }
    // All shells went, so nothing is copied back and only the source is marked.
    block->gco_data[solid_id].he_id = -1;
    *count = -1;
    return 0;
}
