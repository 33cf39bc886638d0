// Kernel bodies of a part as tri-strip sets (see jtk_body_tessellation.h).
#include "platform/jtk/jtk_body_tessellation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_exporter.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_tri_strips.h"
#include "platform/jtk/jtk_pk_array.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_sew_bodies_options.h"

namespace {

// The sewing of a shell's face sheets: the body builder's default gap
// (metres) and iterations.
constexpr double kSewingGap = 1e-4;
constexpr int kSewingIterations = 5;

// A rigid placement of row vectors: p' = p R + t (R row by row).
struct Placement {
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double t[3] = {0, 0, 0};
  bool identity = true;

  void point(const double* p, double* out) const {
    for (int j = 0; j < 3; ++j) out[j] = p[0] * r[j] + p[1] * r[3 + j] + p[2] * r[6 + j] + t[j];
  }
  void direction(const double* d, double* out) const {
    for (int j = 0; j < 3; ++j) out[j] = d[0] * r[j] + d[1] * r[3 + j] + d[2] * r[6 + j];
  }
  // This placement followed by outer.
  Placement then(const Placement& outer) const {
    if (identity) return outer;
    if (outer.identity) return *this;
    Placement out;
    out.identity = false;
    for (int i = 0; i < 3; ++i) outer.direction(&r[3 * i], &out.r[3 * i]);
    outer.point(t, out.t);
    return out;
  }
};

// Where a kernel transformation takes the origin and the three unit points,
// read by moving points with it (the kernel gives no other way to read one);
// the points are deleted again. 0 or the kernel's code.
int readTransformation(int transform, Placement& out) {
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double moved[4][3];
  for (int k = 0; k < 4; ++k) {
    int point = 0, ifail = 0, ignored = 0;
    CRCAPO(corners[k], &point, &ifail);
    if (ifail != KI_no_errors) return ifail;
    APPTRA(&point, &transform, &ifail);
    if (ifail == KI_no_errors) OUTPOI(&point, moved[k], &ifail);
    DELENT(&point, &ignored);
    if (ifail != KI_no_errors) return ifail;
  }
  out.identity = false;
  for (int i = 0; i < 3; ++i) {
    out.t[i] = moved[0][i];
    for (int j = 0; j < 3; ++j) out.r[3 * i + j] = moved[1 + i][j] - moved[0][j];
  }
  return KI_no_errors;
}

// The kernel's colour attributes of an entity: SDL/TYSA_COLOUR (red, green,
// blue from 0 to 1) and SDL/TYSA_TRANSLUCENCY (0 opaque to 1 clear), each
// from the entity's last attribute of that definition; a value that is not
// a number, or lies outside 0 to 1, counts as none.
struct KernelColour {
  bool hasColour = false;
  float rgb[3] = {0, 0, 0};
  bool hasTranslucency = false;
  float translucency = 0;
};

// The reals of the entity's last attribute of a definition (count of them,
// all in 0 to 1), or false.
bool lastAttributeReals(int entity, int definition, int count, float* values) {
  if (definition == 0) return false;
  JtkPkArray<PK_ATTRIB_t> attributes;
  if (PK_ENTITY_ask_attribs(entity, definition, &attributes.count, &attributes.items) != KI_no_errors ||
      attributes.count == 0)
    return false;
  for (int field = 0; field < count; ++field) {
    JtkPkArray<double> value;
    if (PK_ATTRIB_ask_doubles(attributes.items[attributes.count - 1], field, &value.count, &value.items) !=
            KI_no_errors ||
        value.count < 1 || !(value.items[0] >= 0.0 && value.items[0] <= 1.0))
      return false;
    values[field] = static_cast<float>(value.items[0]);
  }
  return true;
}

// A body to mesh and where it is placed.
struct PlacedBody {
  int tag;
  Placement placement;
};

// One appearance group: the set its faces go into, face by face (each
// face's nodes become shared vertices of the set, and its strips primitives
// on them; no strip crosses from one face to another).
struct Group {
  JtkMaterial* material = nullptr;        // null: the part's
  std::unique_ptr<JtkTriStripSet> shape;  // the set being made
};

class PartTessellator {
 public:
  PartTessellator(const JtkPart& part, const JtkBodyTessellationOptions& options, JtkBodyTessellation& out)
      : part_(part), out_(out) {
    facet_.chordal_deviation = options.chordalDeviation;
    facet_.angle = options.angle;
    scale_ = unitsPerMetre(part);
    if (PK_ATTDEF_find("SDL/TYSA_COLOUR", &colourDefinition_) != KI_no_errors) colourDefinition_ = 0;
    if (PK_ATTDEF_find("SDL/TYSA_TRANSLUCENCY", &translucencyDefinition_) != KI_no_errors) translucencyDefinition_ = 0;
  }

  void run() {
    for (int i = 0; i < part_.numXTBodies(); ++i) collect(part_.getXTBody(i), Placement(), 0);
    for (const PlacedBody& body : bodies_) mesh(body);
    if (const JtkBrep* brep = part_.getBrep()) meshBrepFaces(*brep);
    for (Group& group : groups_)
      if (group.shape->numPrimitives() > 0) out_.shapes.push_back(std::move(group.shape));
    if (tooLarge_)
      fault(JtkFAULT_SHAPE_NOT_WRITTEN, JtkFAULT_WARNING, "triangles of XT bodies left out: more than one shape can hold");
  }

 private:
  // The part's length units per metre: its own units, else the nearest
  // parent's, else millimetres.
  static double unitsPerMetre(const JtkPart& part) {
    for (const JtkHierarchy* n = &part; n; n = n->getParent()) {
      const JtkUnitHierarchy* u = dynamic_cast<const JtkUnitHierarchy*>(n);
      int code = 0;
      if (u && u->getUnits(code) && jtkUnitsPerMetre(code) > 0.0) return jtkUnitsPerMetre(code);
    }
    return 1e3;
  }

  void fault(int code, int severity, const std::string& message) {
    out_.faults.push_back(JtkBodyTessellationFault{code, severity, message});
  }
  void failed(int tag) {
    fault(JtkFAULT_TESSELLATION_FAILED, JtkFAULT_GEOMETRY, "XT body " + std::to_string(tag) + " could not be tessellated");
  }

  // The bodies a tag stands for: a body itself, an assembly's instances'
  // bodies (each placed), in order.
  void collect(int tag, const Placement& placement, int depth) {
    PK_CLASS_t cls = 0;
    if (PK_ENTITY_ask_class(tag, &cls) != KI_no_errors || (cls != KI_class_body && cls != KI_class_assembly)) {
      failed(tag);
      return;
    }
    if (cls == KI_class_body) {
      bodies_.push_back(PlacedBody{tag, placement});
      return;
    }
    // Assemblies nest; one that holds itself below is not followed again.
    if (depth > 64 || !open_.insert(tag).second) {
      failed(tag);
      return;
    }
    int count = 0;
    PK_INSTANCE_t* instances = nullptr;
    if (PK_ASSEMBLY_ask_instances(tag, &count, &instances) != KI_no_errors) {
      failed(tag);
      open_.erase(tag);
      return;
    }
    for (int k = 0; k < count; ++k) {
      PK_INSTANCE_sf_t instance;
      if (PK_INSTANCE_ask(instances[k], &instance) != KI_no_errors) {
        failed(instances[k]);
        continue;
      }
      Placement own;
      if (instance.transform != 0 && readTransformation(instance.transform, own) != KI_no_errors) {
        failed(instance.part);
        continue;
      }
      collect(instance.part, own.then(placement), depth + 1);
    }
    PK_MEMORY_free(instances);
    open_.erase(tag);
  }

  Group& groupOf(JtkMaterial* material) {
    if (material == part_.getMaterial()) material = nullptr;
    for (Group& g : groups_)
      if (g.material == material) return g;
    groups_.emplace_back();
    Group& g = groups_.back();
    g.material = material;
    g.shape = std::make_unique<JtkTriStripSet>(JtkPER_VERTEX, JtkNONE_BINDING, JtkNONE_BINDING);
    if (material) g.shape->attachMaterial(material);
    return g;
  }

  void mesh(const PlacedBody& body) {
    PK_BODY_type_t type = 0;
    if (PK_BODY_ask_type(body.tag, &type) == KI_no_errors && (type == KI_body_wire || type == KI_body_acorn)) {
      fault(JtkFAULT_SHAPE_NOT_WRITTEN, JtkFAULT_INFO,
            "XT body " + std::to_string(body.tag) + " is a wire or acorn body: nothing to tessellate");
      return;
    }
    pk_layer::FacetBody facets;
    if (pk_layer::pk_facet_body(body.tag, facet_, &facets) != KI_no_errors || facets.faces.empty()) {
      failed(body.tag);
      return;
    }
    if (facets.unmeshed_faces > 0)
      fault(JtkFAULT_TESSELLATION_FAILED, JtkFAULT_WARNING,
            "XT body " + std::to_string(body.tag) + " could not be tessellated in full: " +
                std::to_string(facets.unmeshed_faces) + " faces left out");
    const KernelColour bodyColour = kernelColour(body.tag);
    for (const pk_layer::FacetFace& face : facets.faces) addFace(groupOf(appearance(face.face, bodyColour)), body, face);
  }

  // ---- JT B-rep faces: each a sheet of the kernel (its surface trimmed by
  // its (u, v) loops), meshed as a body is, in the face's material, then
  // deleted. Lengths go to the kernel in metres.

  // A B-spline surface of the kernel from the face's surface; 0 when it
  // cannot be made.
  int kernelSurface(const JtkNURBSSurface* s) {
    if (!s || s->getDimension() < 3) return 0;
    const int dim = s->getDimension();
    const int nu = s->numControlPointsU(), nv = s->numControlPointsV();
    const std::vector<double>& in = s->controlPoints();
    if (in.size() != static_cast<size_t>(nu) * static_cast<size_t>(nv) * static_cast<size_t>(dim)) return 0;
    std::vector<double> points(in.size());
    for (size_t i = 0; i < in.size() / static_cast<size_t>(dim); ++i) {
      const double* p = &in[i * static_cast<size_t>(dim)];
      const double w = dim == 4 ? p[3] : 1.0;
      if (!(w > 0)) return 0;
      for (int k = 0; k < 3; ++k) points[i * static_cast<size_t>(dim) + static_cast<size_t>(k)] = p[k] / w / scale_;
      if (dim == 4) points[i * 4 + 3] = w;
    }
    const int orderU = s->getDegreeU() + 1, orderV = s->getDegreeV() + 1, count = 0;
    // The kernel reads count + order knots in each direction.
    if (nu < 1 || nv < 1 || orderU < 1 || orderV < 1 ||
        s->knotsU().size() != static_cast<size_t>(nu) + static_cast<size_t>(orderU) ||
        s->knotsV().size() != static_cast<size_t>(nv) + static_cast<size_t>(orderV))
      return 0;
    int state = 0, surface = 0, ifail = 0;
    CRBSPS(&dim, &orderU, &orderV, &nu, &nv, points.data(), s->knotsU().data(), s->knotsV().data(), &count, &state,
           &surface, &ifail);
    return ifail == 0 ? surface : 0;
  }

  // The sheet of one face, its normal along the face's own (a reversed
  // face's sheet is turned inside out); 0 when it cannot be made. made
  // collects every entity made for it, for deletion; *sheetFace is the
  // sheet's face.
  int faceSheet(const JtkFace& face, std::vector<int>& made, int* sheetFace) {
    *sheetFace = 0;
    const int surface = kernelSurface(face.getSurface());
    if (!surface) return 0;
    made.push_back(surface);
    const int tagList = KI_class_tag_list;
    int loops = 0, ifail = 0;
    CRLIST(&tagList, &loops, &ifail);
    if (ifail) return 0;
    made.push_back(loops);
    for (int l = 0; l < face.numLoops(); ++l) {
      const JtkLoop* loop = face.getLoop(l);
      if (!loop) return 0;
      int curves = 0;
      CRLIST(&tagList, &curves, &ifail);
      if (ifail) return 0;
      made.push_back(curves);
      for (int c = 0; c < loop->numCoedges(); ++c) {
        const JtkCoedge* coedge = loop->getCoedge(c);
        const JtkUVCurve* uv = coedge ? coedge->getUVCurve() : nullptr;
        if (!uv || uv->getDimension() != 3) return 0;
        const int dim = 3, order = uv->getDegree() + 1, count = uv->numControlPoints(), knots = 0, split = 1;
        // The kernel reads count points of dim values and count + order knots.
        if (count < 1 || order < 1 || uv->controlPoints().size() != static_cast<size_t>(count) * dim ||
            uv->knots().size() != static_cast<size_t>(count) + static_cast<size_t>(order))
          return 0;
        int n = 0, list = 0;
        CRSPCU(&surface, &dim, &order, &count, uv->controlPoints().data(), uv->knots().data(), &knots, &split, &n,
               &list, &ifail);
        if (ifail || n < 1) return 0;
        made.push_back(list);
        int curve = 0;
        const int one = 1;
        GTTGLI(&list, &one, &one, &curve, &ifail);
        if (ifail) return 0;
        made.push_back(curve);
        int at = 0;
        COLIST(&curves, &at, &ifail);
        ++at;
        PTTGLI(&curves, &at, &one, &curve, &ifail);
        if (ifail) return 0;
      }
      int at = 0, one = 1;
      COLIST(&loops, &at, &ifail);
      ++at;
      PTTGLI(&loops, &at, &one, &curves, &ifail);
      if (ifail) return 0;
    }
    const int option = 0, check = 1, mode = 16303;
    const double etol = 1e-5, ftol = 1e-5;  // metres
    int body = 0, made_face = 0, state = 0;
    CRTSFA(&surface, &option, &loops, &etol, &ftol, &check, &mode, &body, &made_face, &state, &ifail);
    if (ifail || body == 0) return 0;
    // A face whose normal is against its surface's is drawn turned.
    if (face.isReversed()) {
      NEGENT(&body, &ifail);
      if (ifail) {
        int ignored = 0;
        DELENT(&body, &ignored);
        return 0;
      }
    }
    *sheetFace = made_face;
    return body;
  }

  // The bodies the sheets of one shell become: sewn along the edges their
  // faces share (within the body builder's sewing gap), so that the mesher
  // divides each shared edge once for both its faces and the shell is drawn
  // without cracks; sheets the sewing leaves (or all of them, when it
  // fails) as they are.
  static std::vector<int> sewnSheets(const std::vector<int>& sheets) {
    if (sheets.size() < 2) return sheets;
    const PK_BODY_sew_bodies_o_t options = pk_sew_bodies_options(kSewingIterations);
    int nSewn = 0, nUnsewn = 0, nGroups = 0;
    PK_BODY_t *sewn = nullptr, *unsewn = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    const int code = PK_BODY_sew_bodies(static_cast<int>(sheets.size()), sheets.data(), kSewingGap, &options, &nSewn,
                                        &sewn, &nUnsewn, &unsewn, &nGroups, &groups);
    if (code != KI_no_errors) return sheets;  // a failed call changes nothing
    std::vector<int> out(sewn, sewn + nSewn);
    out.insert(out.end(), unsewn, unsewn + nUnsewn);
    PK_MEMORY_free(sewn);
    PK_MEMORY_free(unsewn);
    PK_MEMORY_free(groups);
    return out;
  }

  void meshBrepFaces(const JtkBrep& brep) {
    int failedFaces = 0;
    for (int r = 0; r < brep.numRegions(); ++r) {
      const JtkRegion* region = brep.getRegion(r);
      for (int s = 0; region && s < region->numShells(); ++s) {
        const JtkShell* shell = region->getShell(s);
        if (!shell) continue;
        std::vector<int> made, sheets;
        std::map<int, const JtkFace*> faceOfSheetFace;  // kernel face tag -> its JT face
        int faces = 0;
        for (int f = 0; f < shell->numFaces(); ++f) {
          const JtkFace* face = shell->getFace(f);
          if (!face) continue;
          ++faces;
          int sheetFace = 0;
          const int body = faceSheet(*face, made, &sheetFace);
          if (!body) continue;
          sheets.push_back(body);
          faceOfSheetFace[sheetFace] = face;
        }
        const std::vector<int> bodies = sewnSheets(sheets);
        std::set<const JtkFace*> meshed;
        for (int body : bodies) {
          pk_layer::FacetBody facets;
          if (pk_layer::pk_facet_body(body, facet_, &facets) != KI_no_errors) continue;
          for (const pk_layer::FacetFace& ff : facets.faces) {
            auto it = faceOfSheetFace.find(ff.face);
            const JtkFace* face = it != faceOfSheetFace.end() ? it->second : nullptr;
            addFace(groupOf(face ? face->getMaterial() : nullptr), PlacedBody{body, Placement()}, ff);
            if (face) meshed.insert(face);
          }
        }
        failedFaces += faces - static_cast<int>(meshed.size());
        int ifail = 0;
        for (int body : bodies) DELENT(&body, &ifail);
        for (auto it = made.rbegin(); it != made.rend(); ++it) DELENT(&*it, &ifail);
      }
    }
    if (failedFaces > 0)
      fault(JtkFAULT_TESSELLATION_FAILED, JtkFAULT_WARNING,
            std::to_string(failedFaces) + " JT B-rep faces could not be tessellated");
  }

  KernelColour kernelColour(int entity) {
    KernelColour c;
    c.hasColour = lastAttributeReals(entity, colourDefinition_, 3, c.rgb);
    c.hasTranslucency = lastAttributeReals(entity, translucencyDefinition_, 1, &c.translucency);
    return c;
  }

  // A face's appearance: the material attached to it, else a material of
  // its kernel colour and translucency (each the face's, else its body's),
  // else none (the part's).
  JtkMaterial* appearance(int face, const KernelColour& bodyColour) {
    if (JtkMaterial* attached = part_.getXTFaceMaterial(face)) return attached;
    KernelColour c = kernelColour(face);
    if (!c.hasColour && bodyColour.hasColour) {
      c.hasColour = true;
      std::copy(bodyColour.rgb, bodyColour.rgb + 3, c.rgb);
    }
    if (!c.hasTranslucency && bodyColour.hasTranslucency) {
      c.hasTranslucency = true;
      c.translucency = bodyColour.translucency;
    }
    if (!c.hasColour && !c.hasTranslucency) return nullptr;
    float diffuse[4];
    JtkMaterial().getDiffuseColor(diffuse);  // the default colour, when only the translucency is given
    if (c.hasColour) std::copy(c.rgb, c.rgb + 3, diffuse);
    diffuse[3] = 1.0f - c.translucency;
    for (const std::unique_ptr<JtkMaterial>& made : out_.materials) {
      float there[4];
      made->getDiffuseColor(there);
      if (std::equal(there, there + 4, diffuse)) return made.get();
    }
    out_.materials.push_back(std::make_unique<JtkMaterial>(1));
    out_.materials.back()->setDiffuseColor(diffuse);
    return out_.materials.back().get();
  }

  // The face's nodes, placed, as shared vertices of the group's set, and
  // its triangles as strips on them.
  void addFace(Group& g, const PlacedBody& body, const pk_layer::FacetFace& face) {
    const int nodes = static_cast<int>(face.nodes.size() / 3);
    const int first = g.shape->numSharedVertices();
    faceNormals_.resize(3 * static_cast<size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
      const size_t at = 3 * static_cast<size_t>(n);
      double p[3], d[3];
      float position[3];
      body.placement.point(&face.nodes[at], p);
      for (int j = 0; j < 3; ++j) position[j] = static_cast<float>(p[j] * scale_);
      if (g.shape->addSharedVertex(position) < 0) {
        // The set holds as many vertices as a file can index: the face is
        // left out (the vertices it added stay unused).
        tooLarge_ = true;
        return;
      }
      body.placement.direction(&face.normals[at], d);
      for (int j = 0; j < 3; ++j) faceNormals_[at + static_cast<size_t>(j)] = static_cast<float>(d[j]);
    }
    jtkMakeTriStrips(face.triangles.data(), face.triangles.size() / 3, nodes, strips_);
    for (int s = 0; s < strips_.numStrips(); ++s) {
      const int start = strips_.starts[static_cast<size_t>(s)];
      const int count = strips_.starts[static_cast<size_t>(s) + 1] - start;
      indices_.resize(static_cast<size_t>(count));
      normals_.resize(3 * static_cast<size_t>(count));
      for (int k = 0; k < count; ++k) {
        const int node = strips_.vertices[static_cast<size_t>(start + k)];
        indices_[static_cast<size_t>(k)] = first + node;
        const float* n = &faceNormals_[3 * static_cast<size_t>(node)];
        std::copy(n, n + 3, &normals_[3 * static_cast<size_t>(k)]);
      }
      if (!g.shape->addIndexedPrimitive(indices_.data(), count, normals_.data(), count, nullptr, 0)) {
        tooLarge_ = true;
        return;
      }
      out_.triangles += static_cast<size_t>(count - 2);
      ++out_.strips;
    }
  }

  const JtkPart& part_;
  JtkBodyTessellation& out_;
  pk_layer::FacetOptions facet_;
  double scale_ = 1e3;
  int colourDefinition_ = 0, translucencyDefinition_ = 0;  // the kernel's colour attribute definitions
  std::vector<PlacedBody> bodies_;
  std::set<int> open_;  // assemblies being walked
  std::vector<Group> groups_;
  bool tooLarge_ = false;  // a set could not take every triangle
  // Buffers of addFace, kept from face to face.
  JtkTriStrips strips_;
  std::vector<float> faceNormals_, normals_;
  std::vector<int> indices_;
};

}  // namespace

void jtkTessellatePartBodies(const JtkPart& part, const JtkBodyTessellationOptions& options,
                             JtkBodyTessellation& out) {
  out = JtkBodyTessellation();
  PartTessellator(part, options, out).run();
}
