#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/AffineTransform.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Transform3D.h"

using namespace pf;

namespace {

void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

}  // namespace

TEST(Geometry, ContainsIsHalfOpenOnTheFarEdges) {
    Rect r(10, 20, 30, 40);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {{{10, 20}, true}, {{39.9, 59.9}, true}, {{40, 30}, false}, {{20, 60}, false}, {{9.9, 30}, false}};
    for (auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << toString(c.p);
    // Negative sizes read as their standardized form.
    EXPECT_TRUE(Rect(40, 60, -30, -40).containsPoint({10, 20}));
}

TEST(Geometry, IntersectionUnionAndInsets) {
    Rect a(0, 0, 100, 100);
    EXPECT_EQ(a.intersection(Rect(50, 50, 100, 100)), Rect(50, 50, 50, 50));
    EXPECT_TRUE(a.intersection(Rect(200, 0, 10, 10)).isNull());
    EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));  // touching edges only
    EXPECT_EQ(a.unionWith(Rect(150, -10, 10, 10)), Rect(0, -10, 160, 110));
    EXPECT_EQ(a.unionWith(Rect::null()), a);
    EXPECT_EQ(a.insetBy(10, 20), Rect(10, 20, 80, 60));
    EXPECT_TRUE(a.insetBy(60, 0).isNull());
    EXPECT_EQ(a.insetBy(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 94, 96));
    EXPECT_EQ(Rect(0.5, 0.2, 10, 10).integral(), Rect(0, 0, 11, 11));
    EXPECT_EQ(toString(Rect(0, 0, 320, 480.5)), "{{0, 0}, {320, 480.5}}");
}

TEST(Geometry, AffineTransformsComposeInTheOrderApplied) {
    // Scale first, then translate: (1, 1) -> (2, 3) -> (12, 3).
    auto t = AffineTransform::makeScale(2, 3).concat(AffineTransform::makeTranslation(10, 0));
    expectNear(t.apply(Point{1, 1}), {12, 3});
    // translate() puts the translation before the existing transform.
    auto u = AffineTransform::makeScale(2, 3).translate(10, 0);
    expectNear(u.apply(Point{1, 1}), {22, 3});
    // A quarter turn maps the x axis onto y (clockwise on screen).
    expectNear(AffineTransform::makeRotation(M_PI / 2).apply(Point{1, 0}), {0, 1});
    auto inv = t.inverted();
    expectNear(inv.apply(t.apply(Point{7, -4})), {7, -4});
    // The scale of a rotated and scaled transform is sqrt(a² + c²).
    auto rs = AffineTransform::makeScale(3, 3).rotate(0.7);
    EXPECT_NEAR(std::sqrt(rs.a * rs.a + rs.c * rs.c), 3, 1e-9);
    EXPECT_EQ(AffineTransform::makeRotation(M_PI / 2).apply(Rect(0, 0, 10, 20)).size.width, 20);
}

TEST(Geometry, Transform3DMatchesTheAffineFormAndInverts) {
    auto affine = AffineTransform::makeRotation(0.4).scale(2, 1).translate(5, 6);
    auto m = Transform3D::makeAffineTransform(affine);
    EXPECT_TRUE(m.isAffine());
    expectNear(m.apply(Point{3, 4}), affine.apply(Point{3, 4}));
    // A rotation about z equals the affine rotation.
    expectNear(Transform3D::makeRotation(0.4, 0, 0, 1).apply(Point{3, 4}),
               AffineTransform::makeRotation(0.4).apply(Point{3, 4}));
    auto r = Transform3D::makeRotation(0.3, 1, 1, 0).concat(Transform3D::makeTranslation(1, 2, 3));
    auto back = r.concat(r.inverted());
    EXPECT_NEAR(back.m11, 1, 1e-9);
    EXPECT_NEAR(back.m42, 0, 1e-9);
    // With perspective a point of the plane maps and maps back.
    Transform3D p = Transform3D::makeRotation(0.5, 0, 1, 0);
    p.m34 = -1.0 / 500;
    Point q = p.apply(Point{40, 30});
    EXPECT_GT(std::fabs(q.x - 40), 1);
    auto original = p.unapply(q);
    ASSERT_TRUE(original);
    expectNear(*original, {40, 30});
    // Seen edge-on, the plane has no point under the screen point.
    EXPECT_FALSE(Transform3D::makeRotation(M_PI / 2, 0, 1, 0).unapply(Point{1, 1}));
}
