// PK_BODY_sew_bodies over several passes: what each later pass joins, makes
// degenerate or leaves free is what Open CASCADE's sewing of the whole shape
// pass after pass gives, measured on the sewn bodies against such a sewing
// of the same completed shapes.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pk/pk_sew_options.h"
#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

using namespace pk_test;

namespace {

// What a piece of a sewing is measured by: its faces, edges, degenerate
// edges, free edges (of one face), vertices, the largest edge and vertex
// tolerances and the area.
using PieceFigures = std::tuple<int, int, int, int, int, double, double, double>;

PieceFigures passes_piece_figures(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces, vertices;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces_of_edge);
    int degenerate = 0, free_edges = 0;
    double edge_tolerance = 0.0, vertex_tolerance = 0.0;
    for (int i = 1; i <= faces_of_edge.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(faces_of_edge.FindKey(i));
        if (BRep_Tool::Degenerated(edge))
            ++degenerate;
        else if (faces_of_edge(i).Extent() == 1)
            ++free_edges;
        edge_tolerance = std::max(edge_tolerance, BRep_Tool::Tolerance(edge));
    }
    for (int i = 1; i <= vertices.Extent(); ++i)
        vertex_tolerance = std::max(vertex_tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(vertices(i))));
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area);
    return {faces.Extent(), faces_of_edge.Extent(), degenerate, free_edges, vertices.Extent(),
            edge_tolerance, vertex_tolerance, area.Mass()};
}

// The pieces of the layer's sewing of the bodies (gap 0.1 mm, five passes):
// the figures of every body it gives back, sorted.
std::vector<PieceFigures> passes_layer_pieces(const std::vector<int>& bodies) {
    const PK_BODY_sew_bodies_o_t options = pk_test::callers_sew_options(5);
    int n_sewn = 0, n_unsewn = 0, n_groups = 0;
    PK_BODY_t* sewn = nullptr;
    PK_BODY_t* unsewn = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    EXPECT_EQ(PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.data(), 1e-4, &options, &n_sewn, &sewn,
                                 &n_unsewn, &unsewn, &n_groups, &groups),
              KI_no_errors);
    std::vector<int> left(sewn, sewn + n_sewn);
    left.insert(left.end(), unsewn, unsewn + n_unsewn);
    PK_MEMORY_free(sewn);
    PK_MEMORY_free(unsewn);
    PK_MEMORY_free(groups);
    std::vector<PieceFigures> figures;
    for (int body : left) {
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
        if (completed) figures.push_back(passes_piece_figures(completed->shape));
    }
    std::sort(figures.begin(), figures.end());
    return figures;
}

// The same sewing by Open CASCADE alone: copies of the bodies' completed
// shapes sewn whole at 0.02, 0.04, ... 0.1 mm until no free edge is left;
// each shell and each face in no shell one piece.
std::vector<PieceFigures> passes_whole_pieces(const std::vector<int>& bodies) {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (int body : bodies) {
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
        if (completed) builder.Add(all, completed->shape);
    }
    TopoDS_Shape current = BRepBuilderAPI_Copy(all, true, false).Shape();
    for (int i = 1; i <= 5; ++i) {
        BRepBuilderAPI_Sewing pass(0.1 * i / 5);
        pass.Add(current);
        pass.Perform();
        current = pass.SewedShape();
        if (pass.NbFreeEdges() == 0) break;
    }
    std::vector<PieceFigures> figures;
    for (TopExp_Explorer x(current, TopAbs_SHELL); x.More(); x.Next())
        figures.push_back(passes_piece_figures(x.Current()));
    for (TopExp_Explorer x(current, TopAbs_FACE, TopAbs_SHELL); x.More(); x.Next())
        figures.push_back(passes_piece_figures(x.Current()));
    std::sort(figures.begin(), figures.end());
    return figures;
}

// A planar face through the corners (millimetres, z = 0).
TopoDS_Face passes_face(const std::vector<gp_Pnt>& corners) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& corner : corners) polygon.Add(corner);
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
}

int passes_sheet(const TopoDS_Shape& shape) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(BRepBuilderAPI_Copy(shape, true, false).Shape(), KI_body_sheet, nullptr, &body),
              KI_no_errors);
    return body;
}

// The square of side 10 mm at column i, row j of a grid, moved by dx along x.
TopoDS_Face passes_square(int i, int j, double dx = 0.0) {
    const double x = 10.0 * i + dx, y = 10.0 * j;
    return passes_face({gp_Pnt(x, y, 0), gp_Pnt(x + 10, y, 0), gp_Pnt(x + 10, y + 10, 0), gp_Pnt(x, y + 10, 0)});
}

class PkSewPassesTest : public PkTest {};

TEST_F(PkSewPassesTest, GapsClosedByLaterPassesAndTheFreeBorderComeOutAsTheWholeShapesSewing) {
    // A grid of 4 x 3 squares whose last column stands 0.03 mm off (joined
    // by the second pass) and whose third 0.07 mm off the second (joined by
    // the fourth); the grid's border stays free through all five passes.
    std::vector<int> bodies;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) bodies.push_back(passes_sheet(passes_square(i, j, i >= 2 ? 0.07 + (i == 3 ? 0.03 : 0.0) : 0.0)));
    const std::vector<PieceFigures> whole = passes_whole_pieces(bodies);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(std::get<0>(whole.front()), 12);
    EXPECT_EQ(passes_layer_pieces(bodies), whole);
}

TEST_F(PkSewPassesTest, AnEdgeSmallOnlyAtALaterPassesToleranceIsMadeDegenerateAsByTheWholeShapesSewing) {
    // In a grid of 3 x 3 squares, the middle one and the one right of it
    // share a side split by an edge 9e-6 mm long, already joined in one
    // sheet; the other sides are joined by the first pass and the grid's
    // border stays free, so the middle square has no free edge after it. The
    // short edge is too long to collapse at the tolerances of the first four
    // passes and short enough at the last one's (0.1 mm: edges within 1e-5
    // mm), where the sewing's face analysis makes it degenerate in both
    // squares.
    const double tiny = 9e-6;
    const TopoDS_Face middle = passes_face({gp_Pnt(10, 10, 0), gp_Pnt(20, 10, 0), gp_Pnt(20, 15, 0),
                                            gp_Pnt(20, 15 + tiny, 0), gp_Pnt(20, 20, 0), gp_Pnt(10, 20, 0)});
    const TopoDS_Face right = passes_face({gp_Pnt(20, 10, 0), gp_Pnt(30, 10, 0), gp_Pnt(30, 20, 0), gp_Pnt(20, 20, 0),
                                           gp_Pnt(20, 15 + tiny, 0), gp_Pnt(20, 15, 0)});
    BRepBuilderAPI_Sewing join(1e-6);
    join.Add(middle);
    join.Add(right);
    join.Perform();
    ASSERT_EQ(join.NbContigousEdges(), 3);
    std::vector<int> bodies = {passes_sheet(join.SewedShape())};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (j != 1 || i == 0) bodies.push_back(passes_sheet(passes_square(i, j)));
    const std::vector<PieceFigures> whole = passes_whole_pieces(bodies);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_GT(std::get<2>(whole.front()), 0);  // the short edge made degenerate
    EXPECT_EQ(passes_layer_pieces(bodies), whole);
}

}  // namespace
