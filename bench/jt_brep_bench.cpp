// The JT B-rep of a generated model of 10,000 psurface faces (1,667 cubes of
// six bilinear NURBS faces, 12 string edges each): put_brep_jt of every
// solid and the JT B-rep segment's element made of the regions (ours),
// beside the tessellation of the same faces that the JT writer makes for
// level of detail 0 (a kernel sheet of each face's surface and (u, v) loops,
// meshed), the reference the B-rep writing is measured against (target: at
// most half its time).
//
// Checked before timing: every face becomes a JT face, the element decodes
// to the same counts (written), and every face gives triangles.
//
// Counters: faces, bytes_per_face (of the element), triangles.
//
// KW_BENCH_CUBES chooses another cube count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_env_count.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "jt/jt_brep_writer.h"
#include "platform/jtk/jt_brep_segments.h"
#include "platform/jtk/jtk_body_tessellation.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "support/brep_test_solids.h"

namespace {

int cube_count() { return bench_env_count("KW_BENCH_CUBES", 1667); }

// Each plane of the cube's faces as a bilinear NURBS psurface over the (u, v)
// box of the face's vertices.
void cube_to_psurfaces(gco_block* block, const TestSolid& cube) {
    for (size_t f = 0; f < cube.faces.size(); f++) {
        const int surf = cube.surfaces[f];
        const auto* p = static_cast<const gco_plane*>(block->gco_data[surf].entity);
        double box[4] = {1e30, 1e30, -1e30, -1e30};
        for (int32_t v : cube.vertices) {
            const double* o = static_cast<const gco_vertex*>(block->gco_data[v].entity)->org;
            const double d[3] = {o[0] - p->org[0], o[1] - p->org[1], o[2] - p->org[2]};
            if (std::fabs(d[0] * p->a + d[1] * p->b + d[2] * p->c) > 1e-9) continue;
            const double u = d[0] * p->uvec[0] + d[1] * p->uvec[1] + d[2] * p->uvec[2];
            const double w = d[0] * p->vvec[0] + d[1] * p->vvec[1] + d[2] * p->vvec[2];
            box[0] = std::fmin(box[0], u);
            box[1] = std::fmin(box[1], w);
            box[2] = std::fmax(box[2], u);
            box[3] = std::fmax(box[3], w);
        }
        double points[16];
        const double us[2] = {box[0], box[2]}, vs[2] = {box[1], box[3]};
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 2; i++) {
                double* q = points + 4 * (2 * j + i);
                for (int k = 0; k < 3; k++) q[k] = p->org[k] + us[i] * p->uvec[k] + vs[j] * p->vvec[k];
                q[3] = 1;
            }
        const double origin[3] = {0, 0, 0};
        gco_psurface* ps = create_psurface(802, 1, 1, 2, 2, points, 0.0, us, vs, origin, 0, 0, 0, 0, 0, 0, 1);
        replace_gco_entity(block->gco_data, surf, GCO_PSURFACE, ps);
    }
}

struct Model {
    gco_block block{};
    std::vector<int32_t> solids;
    int faces = 0;
};

Model& model() {
    static Model* m = [] {
        auto* out = new Model;
        out->block = make_test_block(64);
        for (int k = 0; k < cube_count(); k++) {
            TestSolid c = append_test_cube(&out->block, 5.0 + (k % 7));
            cube_to_psurfaces(&out->block, c);
            out->solids.push_back(c.solid);
            out->faces += static_cast<int>(c.faces.size());
        }
        return out;
    }();
    return *m;
}

// The model's solids as the regions of one B-rep on a new part.
JtkPart* write_brep(Model& m) {
    JtkPart* part = JtkEntityFactory::createPart("bench");
    JtkBrep* brep = JtkEntityFactory::createBrep();
    part->addBrep(brep);
    for (int32_t s : m.solids) {
        int status = 0;
        JtkRegion* r = put_brep_jt(&m.block, s, 0, nullptr, 1, &status);
        if (r) brep->addRegion(r);
    }
    return part;
}

void setup_once() {
    static bool done = false;
    if (done) return;
    done = true;
    reset_run_options(run_options);
    JtkEntityFactory::init(1, 0, nullptr);
}

bool check(Model& m, JtkPart* part, benchmark::State& state) {
    JtkBrep* brep = part->getBrep();
    if (brep->numEntities(JtkFACE) != m.faces) {
        state.SkipWithError("not every face became a JT face");
        return false;
    }
    JtBytes element;
    JtBrepCounts counts;
    if (!jtBrepElement(*brep, element, &counts, nullptr) || counts.faces != m.faces) {
        state.SkipWithError("the element does not hold every face");
        return false;
    }
    state.counters["bytes_per_face"] = static_cast<double>(element.size()) / m.faces;
    return true;
}

void BM_JtBrep_Ours(benchmark::State& state) {
    setup_once();
    Model& m = model();
    JtkPart* first = write_brep(m);   // the surfaces made ready once, as in a run
    if (!check(m, first, state)) return;
    for (auto _ : state) {
        JtkPart* part = write_brep(m);
        JtBytes element;
        jtBrepElement(*part->getBrep(), element, nullptr, nullptr);
        benchmark::DoNotOptimize(element.size());
    }
    state.counters["faces"] = m.faces;
}

void BM_JtBrep_TessellationReference(benchmark::State& state) {
    setup_once();
    Model& m = model();
    JtkPart* part = write_brep(m);
    if (!check(m, part, state)) return;
    JtkBodyTessellation t;
    jtkTessellatePartBodies(*part, JtkBodyTessellationOptions(), t);
    if (!t.faults.empty() || t.triangles == 0) {
        state.SkipWithError("not every face was tessellated");
        return;
    }
    state.counters["triangles"] = static_cast<double>(t.triangles);
    for (auto _ : state) {
        JtkBodyTessellation again;
        jtkTessellatePartBodies(*part, JtkBodyTessellationOptions(), again);
        benchmark::DoNotOptimize(again.triangles);
    }
    state.counters["faces"] = m.faces;
}

BENCHMARK(BM_JtBrep_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JtBrep_TessellationReference)->Unit(benchmark::kMillisecond);

}  // namespace
