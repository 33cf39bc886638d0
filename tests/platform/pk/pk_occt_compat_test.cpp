// The stand-in for the array header the installed Open CASCADE headers lack
// must lay its data out as the compiled libraries do: triangulations the
// libraries make and copy read back through it.
#include <Poly_Triangulation.hxx>
#include <Bnd_Box.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

namespace {

TEST(PkOcctCompat, TriangulationsTheLibrariesMakeReadBackThroughTheArrayHeader) {
    Handle(Poly_Triangulation) made = new Poly_Triangulation(5, 3, Standard_True);  // sized by the library
    ASSERT_EQ(made->NbNodes(), 5);
    ASSERT_EQ(made->NbTriangles(), 3);
    ASSERT_TRUE(made->HasUVNodes());
    for (int i = 1; i <= 5; ++i) {
        made->SetNode(i, gp_Pnt(i, 2.0 * i, 3.0 * i));
        made->SetUVNode(i, gp_Pnt2d(-i, 0.5 * i));
    }
    Handle(Poly_Triangulation) copy = new Poly_Triangulation(made);  // copied by the library
    ASSERT_EQ(copy->NbNodes(), 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(copy->Node(i).Distance(gp_Pnt(i, 2.0 * i, 3.0 * i)), 0.0) << i;
        EXPECT_EQ(copy->UVNode(i).Distance(gp_Pnt2d(-i, 0.5 * i)), 0.0) << i;
    }
    // The library's own reader of the nodes: their bounding box.
    Bnd_Box box;
    ASSERT_TRUE(copy->MinMax(box, gp_Trsf(), true));
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    box.Get(x1, y1, z1, x2, y2, z2);
    EXPECT_NEAR(x1, 1.0, 1e-6);
    EXPECT_NEAR(z2, 15.0, 1e-6);
}

}  // namespace
