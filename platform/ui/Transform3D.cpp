/*
 * Builds, combines and inverts 4x4 transforms and maps points of the z = 0 plane through them.
 * Points are row vectors multiplied from the left, so translation sits in the fourth row and the
 * fourth column produces the perspective divisor w. concat, apply and unapply all depend on this
 * order, and so do the signs in makeRotation.
 */
#include "platform/ui/Transform3D.h"

#include <cmath>

namespace pf {

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double radians, double x, double y, double z) {
    double length = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero has no direction; the default transform is returned instead of
    // dividing by zero.
    if (length == 0) return {};
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(radians);
    double s = std::sin(radians);
    double k = 1 - c;
    // The transpose of the column-vector rotation matrix.
    Transform3D t;
    // For a quarter turn about z, c is 0 and s and k are 1, up to rounding, so m12 is 1, m21 is -1
    // and m33 is 1. apply then takes (1, 0) to (0, 1).
    t.m11 = c + k * x * x;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = c + k * y * y;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = c + k * z * z;
    return t;
}

Transform3D Transform3D::makeAffineTransform(const AffineTransform& a) {
    Transform3D t;
    // The 2x2 part goes to the upper left and the translation to the fourth row. The ten elements
    // not set here are the ones isAffine tests.
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool Transform3D::isAffine() const {
    // The comparisons are exact, so rounding matters: a full turn about x leaves a tiny sine in
    // m23 and the answer is false.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 && m43 == 0 &&
           m44 == 1;
}

// The result is this transform times b, so this one acts on a point first and b second. Scaling by
// 2 and then translating by 10 takes x = 3 to 16; with the operands swapped it gives 26.
Transform3D Transform3D::concat(const Transform3D& b) const {
    const double A[4][4] = {{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    const double B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                            {b.m21, b.m22, b.m23, b.m24},
                            {b.m31, b.m32, b.m33, b.m34},
                            {b.m41, b.m42, b.m43, b.m44}};
    double R[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            R[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j] + A[i][3] * B[3][j];
    return {R[0][0], R[0][1], R[0][2], R[0][3], R[1][0], R[1][1], R[1][2], R[1][3],
            R[2][0], R[2][1], R[2][2], R[2][3], R[3][0], R[3][1], R[3][2], R[3][3]};
}

Transform3D Transform3D::inverted() const {
    double m[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    double inv[16];
    // inv is filled with the adjugate, the transposed matrix of cofactors, numbered row by row
    // like m. Each entry is a signed 3x3 determinant, and the division by det comes only at the
    // end.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // Expands along the first row, reusing the cofactors in the first column of inv. For a scale
    // of (2, 4, 1), inv[0] is 4 and det is 8, so the inverse has 4 / 8 = 0.5 in its first place.
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // A singular matrix, such as a scale with sz = 0, comes back unchanged. The result itself does
    // not tell a caller that the inversion failed.
    if (det == 0) return *this;
    for (double& v : inv) v /= det;
    return {inv[0], inv[1], inv[2],  inv[3],  inv[4],  inv[5],  inv[6],  inv[7],
            inv[8], inv[9], inv[10], inv[11], inv[12], inv[13], inv[14], inv[15]};
}

// The input has z = 0 and the resulting z is dropped, so the third row and third column are not
// read.
Point Transform3D::apply(const Point& p) const {
    double x = p.x * m11 + p.y * m21 + m41;
    double y = p.x * m12 + p.y * m22 + m42;
    // With m11 and m44 at 1, m14 at 0.01 and the other elements used here at 0, the point (100, 0)
    // gets w = 2 and lands on (50, 0).
    double w = p.x * m14 + p.y * m24 + m44;
    // Such a point lies at infinity; its undivided coordinates are returned.
    if (w == 0) return {x, y};
    return {x / w, y / w};
}

std::optional<Point> Transform3D::unapply(const Point& p) const {
    // Restricted to z = 0 the transform is the plane homography H (rows x, y, w); solve (x, y, 1)·H ~ (p.x, p.y, 1).
    double h[3][3] = {{m11, m12, m14}, {m21, m22, m24}, {m41, m42, m44}};
    double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) - h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                 h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    // The plane is seen edge-on, as after a quarter turn about y, and many points share one image.
    // A scale with sz = 0 still passes, although inverted() cannot handle it, because the z
    // elements play no part here.
    if (std::fabs(det) < 1e-12) return std::nullopt;
    double inv[3][3];
    // Again the adjugate divided by the determinant, now for 3x3.
    inv[0][0] = (h[1][1] * h[2][2] - h[1][2] * h[2][1]) / det;
    inv[0][1] = (h[0][2] * h[2][1] - h[0][1] * h[2][2]) / det;
    inv[0][2] = (h[0][1] * h[1][2] - h[0][2] * h[1][1]) / det;
    inv[1][0] = (h[1][2] * h[2][0] - h[1][0] * h[2][2]) / det;
    inv[1][1] = (h[0][0] * h[2][2] - h[0][2] * h[2][0]) / det;
    inv[1][2] = (h[0][2] * h[1][0] - h[0][0] * h[1][2]) / det;
    inv[2][0] = (h[1][0] * h[2][1] - h[1][1] * h[2][0]) / det;
    inv[2][1] = (h[0][1] * h[2][0] - h[0][0] * h[2][1]) / det;
    inv[2][2] = (h[0][0] * h[1][1] - h[0][1] * h[1][0]) / det;
    // Multiplies the row vector (p.x, p.y, 1) by the inverse. For a translation by (10, 20) the
    // last row of inv is (-10, -20, 1), so (15, 25) goes back to (5, 5) with w = 1.
    double x = p.x * inv[0][0] + p.y * inv[1][0] + inv[2][0];
    double y = p.x * inv[0][1] + p.y * inv[1][1] + inv[2][1];
    double w = p.x * inv[0][2] + p.y * inv[1][2] + inv[2][2];
    // No finite point of the plane maps to p, so there is nothing to divide by. H is only known up
    // to a factor, which is why x and y need the division by w at all.
    if (std::fabs(w) < 1e-12) return std::nullopt;
    return Point{x / w, y / w};
}

}  // namespace pf
