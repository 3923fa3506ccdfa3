/*
 * Implements the vector, matrix, quaternion, plane and colour types and the free functions that
 * work on them, all using the row-vector convention in which a point is transformed as v * M and
 * translation sits in the fourth row. Most free functions compute their result into a temporary,
 * write it through pOut and return pOut, so pOut may alias an input and calls can be chained. The
 * member operators either forward to these functions (matrix and quaternion products) or are built
 * from one another, so each piece of arithmetic has a single definition. Helpers in the anonymous
 * namespace convert colour bytes, build rotation and view matrices, compute the inverse from 2x2
 * minors in double, and form the Hamilton product. Degenerate input (zero length, zero axis,
 * singular matrix, parallel line) yields a zero or identity value, or a null return, instead of a
 * division by zero.
 */
#include "platform/d3dx8/D3DX8Math.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Scale between a 0..1 colour component and an 8-bit channel; used both when packing and when
// unpacking so the two directions agree.
const float kMaxColorByte = 255.0f;
// Below this 1 - cos(angle) the slerp weights lose precision; the arc is
// short enough to be a straight line.
const float kSlerpLinearThreshold = 1e-5f;

// Clamps the component to [0, 1] and rounds it to the nearest byte: -0.3 gives 0, 1.2 gives 0xff,
// and 0.5 gives 0.5 * 255 + 0.5 = 128.
DWORD ColorComponentToByte(float value)
{
    // Written so that NaN lands on zero rather than in an undefined cast.
    if (!(value > 0.0f)) {
        return 0;
    }
    // Values at or above 1 return early, which also keeps value * 255 + 0.5 from exceeding 255 and
    // spilling into the neighbouring channel after the shift in operator DWORD.
    if (value >= 1.0f) {
        return 0xff;
    }
    // Adding 0.5 before the truncating cast rounds to nearest; 0.999 gives 254.745 + 0.5 =
    // 255.245, which truncates to 255.
    return static_cast<DWORD>(value * kMaxColorByte + 0.5f);
}

// Extracts the byte at the given bit offset and scales it into [0, 1]; a channel of 0xff gives
// exactly 1.0 and 0 gives 0.0.
float ColorByteToComponent(DWORD argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xff) / kMaxColorByte;
}

// Places three vectors as the rows of the upper-left 3x3 block, with no translation and a fourth
// diagonal element of 1; every rotation builder in this file goes through it.
D3DXMATRIX MakeRows(const D3DXVECTOR3& row1, const D3DXVECTOR3& row2, const D3DXVECTOR3& row3)
{
    return D3DXMATRIX(row1.x, row1.y, row1.z, 0.0f,
                      row2.x, row2.y, row2.z, 0.0f,
                      row3.x, row3.y, row3.z, 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

// A view matrix from the camera's three axes (its columns) and position.
D3DXMATRIX ViewFromAxes(const D3DXVECTOR3& xAxis, const D3DXVECTOR3& yAxis, const D3DXVECTOR3& zAxis,
                        const D3DXVECTOR3& eye)
{
    // The axes go in as columns so that v * M yields the dot product of v with each axis. The
    // fourth row is minus the eye's coordinate along each axis, which maps the eye to the origin:
    // with identity axes and eye (0, 0, -5), the translation is (0, 0, 5).
    return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                      xAxis.y, yAxis.y, zAxis.y, 0.0f,
                      xAxis.z, yAxis.z, zAxis.z, 0.0f,
                      -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye),
                      1.0f);
}

// Builds an orthonormal camera basis: z along forward, x = up × z, and y = z × x. If up is
// parallel to forward, the first cross product is zero, normalizing it yields the zero vector, and
// the x and y axes come out as zero.
D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up)
{
    D3DXVECTOR3 zAxis;
    D3DXVec3Normalize(&zAxis, &forward);
    D3DXVECTOR3 xAxis;
    D3DXVec3Cross(&xAxis, &up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // No normalization is needed here, because z and x are unit length and perpendicular, so their
    // cross product is already unit length.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    return ViewFromAxes(xAxis, yAxis, zAxis, eye);
}

// The determinant and adjugate of a 4x4 matrix through its 2x2 minors,
// computed in double so that M * inverse(M) stays close to identity.
struct Minors {
    // A double copy of the input, so that every product below is formed at the wider precision.
    double a[4][4];
    // Index k covers the column pairs (0,1), (0,2), (0,3), (1,2), (1,3) and (2,3), in that order.
    double top[6];    // 2x2 minors of rows 0 and 1
    // Uses the same column-pair order as top, so top[k] and bottom[5 - k] always cover
    // complementary pairs of columns.
    double bottom[6]; // 2x2 minors of rows 2 and 3
};

// Collects everything that both the determinant and the inverse need, so D3DXMatrixInverse
// computes the twelve minors once and uses them for both.
Minors ComputeMinors(const D3DXMATRIX& m)
{
    Minors r{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r.a[row][col] = m.m[row][col];
        }
    }
    const double (*a)[4] = r.a;
    // Each entry is the determinant of the 2x2 block taken from rows 0 and 1 at one column pair;
    // for example, top[0] uses columns 0 and 1.
    r.top[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    r.top[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    r.top[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    r.top[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    r.top[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    r.top[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    // The same minors are taken from rows 2 and 3, in the same column-pair order.
    r.bottom[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    r.bottom[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    r.bottom[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    r.bottom[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    r.bottom[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    r.bottom[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    return r;
}

// Laplace expansion along the top two rows: each top minor is multiplied by the bottom minor on
// the complementary columns, with alternating signs. For the identity matrix only top[0] = 1 and
// bottom[5] = 1 are non-zero, so the result is 1.
double DeterminantOf(const Minors& r)
{
    const double* s = r.top;
    const double* c = r.bottom;
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
}

// Each entry is a cofactor expressed through the minors of the opposite row pair, already laid out
// transposed so that adj[row * 4 + col] is the inverse at [row][col]. For diag(2, 2, 2, 1), det is
// 8 and adj[0] = a11 * c5 = 2 * 2 = 4, so the result is 0.5.
D3DXMATRIX AdjugateOverDeterminant(const Minors& r, double det)
{
    const double (*a)[4] = r.a;
    const double* s = r.top;
    const double* c = r.bottom;
    const double adj[16] = {
        a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3],
        -a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3],
        a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3],
        -a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3],

        -a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1],
        a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1],
        -a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1],
        a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1],

        a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0],
        -a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0],
        a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0],
        -a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0],

        -a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0],
        a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0],
        -a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0],
        a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0],
    };
    D3DXMATRIX out;
    for (int i = 0; i < 16; ++i) {
        // The division happens in double and only the quotient is narrowed to float; i / 4 gives
        // the row and i % 4 the column.
        out.m[i / 4][i % 4] = static_cast<float>(adj[i] / det);
    }
    return out;
}

// The Hamilton product p q: rotating by q first, then by p.
D3DXQUATERNION Hamilton(const D3DXQUATERNION& p, const D3DXQUATERNION& q)
{
    // Components are ordered x, y, z, w with w as the scalar part. Tracing i * j with p = (1, 0,
    // 0, 0) and q = (0, 1, 0, 0): the z term is 0 + 1 - 0 + 0 = 1, so the result is k.
    return D3DXQUATERNION(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                          p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                          p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

} // namespace

// --- D3DXVECTOR2 ---

D3DXVECTOR2::D3DXVECTOR2(const FLOAT* xy) : x(xy[0]), y(xy[1]) {}
// Returns the address of x so that callers can index the components as a FLOAT array.
D3DXVECTOR2::operator FLOAT*() { return &x; }
D3DXVECTOR2::operator const FLOAT*() const { return &x; }

// The compound operators assign the result of the binary operator, so the component-wise
// arithmetic is written only once per type.
D3DXVECTOR2& D3DXVECTOR2::operator+=(const D3DXVECTOR2& v) { return *this = *this + v; }
D3DXVECTOR2& D3DXVECTOR2::operator-=(const D3DXVECTOR2& v) { return *this = *this - v; }
D3DXVECTOR2& D3DXVECTOR2::operator*=(FLOAT s) { return *this = *this * s; }
D3DXVECTOR2& D3DXVECTOR2::operator/=(FLOAT s) { return *this = *this / s; }

D3DXVECTOR2 D3DXVECTOR2::operator+() const { return *this; }
D3DXVECTOR2 D3DXVECTOR2::operator-() const { return D3DXVECTOR2(-x, -y); }
D3DXVECTOR2 D3DXVECTOR2::operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
D3DXVECTOR2 D3DXVECTOR2::operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
D3DXVECTOR2 D3DXVECTOR2::operator*(FLOAT s) const { return D3DXVECTOR2(x * s, y * s); }
D3DXVECTOR2 D3DXVECTOR2::operator/(FLOAT s) const { return D3DXVECTOR2(x / s, y / s); }
// Scalar-first multiplication forwards to the member form, so s * v and v * s always agree.
D3DXVECTOR2 operator*(FLOAT s, const D3DXVECTOR2& v) { return v * s; }

bool D3DXVECTOR2::operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
bool D3DXVECTOR2::operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }

// --- D3DXVECTOR3 ---

D3DXVECTOR3::D3DXVECTOR3() : D3DVECTOR{0.0f, 0.0f, 0.0f} {}
// Reads exactly three consecutive floats from the pointer.
D3DXVECTOR3::D3DXVECTOR3(const FLOAT* xyz) : D3DVECTOR{xyz[0], xyz[1], xyz[2]} {}
D3DXVECTOR3::D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
D3DXVECTOR3::operator FLOAT*() { return &x; }
D3DXVECTOR3::operator const FLOAT*() const { return &x; }

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) { return *this = *this + v; }
D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) { return *this = *this - v; }
D3DXVECTOR3& D3DXVECTOR3::operator*=(FLOAT s) { return *this = *this * s; }
D3DXVECTOR3& D3DXVECTOR3::operator/=(FLOAT s) { return *this = *this / s; }

D3DXVECTOR3 D3DXVECTOR3::operator+() const { return *this; }
D3DXVECTOR3 D3DXVECTOR3::operator-() const { return D3DXVECTOR3(-x, -y, -z); }
D3DXVECTOR3 D3DXVECTOR3::operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
D3DXVECTOR3 D3DXVECTOR3::operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
D3DXVECTOR3 D3DXVECTOR3::operator*(FLOAT s) const { return D3DXVECTOR3(x * s, y * s, z * s); }
D3DXVECTOR3 D3DXVECTOR3::operator/(FLOAT s) const { return D3DXVECTOR3(x / s, y / s, z / s); }
D3DXVECTOR3 operator*(FLOAT s, const D3DXVECTOR3& v) { return v * s; }

// Because of exact comparison, a normalized axis of (-0, 0, 0) still equals the default vector,
// which the zero-axis checks in the rotation functions depend on.
bool D3DXVECTOR3::operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
bool D3DXVECTOR3::operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }

// --- D3DXVECTOR4 ---

D3DXVECTOR4::D3DXVECTOR4(const FLOAT* xyzw) : x(xyzw[0]), y(xyzw[1]), z(xyzw[2]), w(xyzw[3]) {}
// Stores the four components in the order given, with w last.
D3DXVECTOR4::D3DXVECTOR4(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
D3DXVECTOR4::operator FLOAT*() { return &x; }
D3DXVECTOR4::operator const FLOAT*() const { return &x; }

D3DXVECTOR4& D3DXVECTOR4::operator+=(const D3DXVECTOR4& v) { return *this = *this + v; }
D3DXVECTOR4& D3DXVECTOR4::operator-=(const D3DXVECTOR4& v) { return *this = *this - v; }
D3DXVECTOR4& D3DXVECTOR4::operator*=(FLOAT s) { return *this = *this * s; }
D3DXVECTOR4& D3DXVECTOR4::operator/=(FLOAT s) { return *this = *this / s; }

D3DXVECTOR4 D3DXVECTOR4::operator+() const { return *this; }
D3DXVECTOR4 D3DXVECTOR4::operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
D3DXVECTOR4 D3DXVECTOR4::operator+(const D3DXVECTOR4& v) const
{
    return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w);
}
D3DXVECTOR4 D3DXVECTOR4::operator-(const D3DXVECTOR4& v) const
{
    return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w);
}
D3DXVECTOR4 D3DXVECTOR4::operator*(FLOAT s) const { return D3DXVECTOR4(x * s, y * s, z * s, w * s); }
D3DXVECTOR4 D3DXVECTOR4::operator/(FLOAT s) const { return D3DXVECTOR4(x / s, y / s, z / s, w / s); }
D3DXVECTOR4 operator*(FLOAT s, const D3DXVECTOR4& v) { return v * s; }

bool D3DXVECTOR4::operator==(const D3DXVECTOR4& v) const
{
    return x == v.x && y == v.y && z == v.z && w == v.w;
}
bool D3DXVECTOR4::operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }

// --- D3DXMATRIX ---

D3DXMATRIX::D3DXMATRIX() : D3DMATRIX{} {}

// The sixteen floats are copied in row order, so sixteen[4 * row + col] becomes m[row][col].
D3DXMATRIX::D3DXMATRIX(const FLOAT* sixteen) : D3DMATRIX{}
{
    std::memcpy(m, sixteen, sizeof(m));
}

D3DXMATRIX::D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}

D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14,
                       FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34,
                       FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
    : D3DMATRIX{}
{
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

// The bounds are checked only by assert, which is compiled out when NDEBUG is defined.
FLOAT& D3DXMATRIX::operator()(UINT row, UINT col)
{
    assert(row < 4 && col < 4);
    return m[row][col];
}

FLOAT D3DXMATRIX::operator()(UINT row, UINT col) const
{
    assert(row < 4 && col < 4);
    return m[row][col];
}

// Gives callers a pointer to the first element, _11, for code that takes the matrix as a flat
// FLOAT array.
D3DXMATRIX::operator FLOAT*() { return &_11; }
D3DXMATRIX::operator const FLOAT*() const { return &_11; }

// Computes this * other. Passing this as both output and first input works because
// D3DXMatrixMultiply sums into a local product before writing.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other)
{
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& other) { return *this = *this + other; }
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& other) { return *this = *this - other; }
D3DXMATRIX& D3DXMATRIX::operator*=(FLOAT s) { return *this = *this * s; }
D3DXMATRIX& D3DXMATRIX::operator/=(FLOAT s) { return *this = *this / s; }

D3DXMATRIX D3DXMATRIX::operator+() const { return *this; }
// Negation is scaling by -1, and subtraction below adds the negation, so both reuse existing
// loops.
D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &other);
    return out;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& other) const
{
    D3DXMATRIX out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out.m[row][col] = m[row][col] + other.m[row][col];
        }
    }
    return out;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& other) const { return *this + -other; }

D3DXMATRIX D3DXMATRIX::operator*(FLOAT s) const
{
    D3DXMATRIX out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out.m[row][col] = m[row][col] * s;
        }
    }
    return out;
}

D3DXMATRIX D3DXMATRIX::operator/(FLOAT s) const
{
    D3DXMATRIX out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out.m[row][col] = m[row][col] / s;
        }
    }
    return out;
}

D3DXMATRIX operator*(FLOAT s, const D3DXMATRIX& m) { return m * s; }

// Element-by-element exact comparison that stops at the first mismatch.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const
{
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (m[row][col] != other.m[row][col]) {
                return false;
            }
        }
    }
    return true;
}

bool D3DXMATRIX::operator!=(const D3DXMATRIX& other) const { return !(*this == other); }

// --- D3DXQUATERNION ---

D3DXQUATERNION::D3DXQUATERNION(const FLOAT* xyzw) : x(xyzw[0]), y(xyzw[1]), z(xyzw[2]), w(xyzw[3]) {}
D3DXQUATERNION::D3DXQUATERNION(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
D3DXQUATERNION::operator FLOAT*() { return &x; }
D3DXQUATERNION::operator const FLOAT*() const { return &x; }

D3DXQUATERNION& D3DXQUATERNION::operator+=(const D3DXQUATERNION& q) { return *this = *this + q; }
D3DXQUATERNION& D3DXQUATERNION::operator-=(const D3DXQUATERNION& q) { return *this = *this - q; }
// q1 *= q2 yields the rotation q1 followed by q2, because it goes through D3DXQuaternionMultiply.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) { return *this = *this * q; }
D3DXQUATERNION& D3DXQUATERNION::operator*=(FLOAT s) { return *this = *this * s; }
D3DXQUATERNION& D3DXQUATERNION::operator/=(FLOAT s) { return *this = *this / s; }

D3DXQUATERNION D3DXQUATERNION::operator+() const { return *this; }
D3DXQUATERNION D3DXQUATERNION::operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
D3DXQUATERNION D3DXQUATERNION::operator+(const D3DXQUATERNION& q) const
{
    return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w);
}
D3DXQUATERNION D3DXQUATERNION::operator-(const D3DXQUATERNION& q) const
{
    return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w);
}
// Delegates to D3DXQuaternionMultiply, so a * b means rotating by a first and then by b, matching
// matrix products under row vectors.
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION out;
    D3DXQuaternionMultiply(&out, this, &q);
    return out;
}
D3DXQUATERNION D3DXQUATERNION::operator*(FLOAT s) const { return D3DXQUATERNION(x * s, y * s, z * s, w * s); }
D3DXQUATERNION D3DXQUATERNION::operator/(FLOAT s) const { return D3DXQUATERNION(x / s, y / s, z / s, w / s); }
D3DXQUATERNION operator*(FLOAT s, const D3DXQUATERNION& q) { return q * s; }

bool D3DXQUATERNION::operator==(const D3DXQUATERNION& q) const
{
    return x == q.x && y == q.y && z == q.z && w == q.w;
}
bool D3DXQUATERNION::operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }

// --- D3DXPLANE ---

D3DXPLANE::D3DXPLANE(const FLOAT* abcd) : a(abcd[0]), b(abcd[1]), c(abcd[2]), d(abcd[3]) {}
D3DXPLANE::D3DXPLANE(FLOAT a_, FLOAT b_, FLOAT c_, FLOAT d_) : a(a_), b(b_), c(c_), d(d_) {}
// Exposes a, b, c and d as a FLOAT array starting at a.
D3DXPLANE::operator FLOAT*() { return &a; }
D3DXPLANE::operator const FLOAT*() const { return &a; }
D3DXPLANE D3DXPLANE::operator+() const { return *this; }
D3DXPLANE D3DXPLANE::operator-() const { return D3DXPLANE(-a, -b, -c, -d); }
bool D3DXPLANE::operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
bool D3DXPLANE::operator!=(const D3DXPLANE& p) const { return !(*this == p); }

// --- D3DXCOLOR ---

D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(ColorByteToComponent(argb, 16)), g(ColorByteToComponent(argb, 8)), b(ColorByteToComponent(argb, 0)),
      a(ColorByteToComponent(argb, 24))
{
}
// Reads the floats in r, g, b, a order, unlike the DWORD constructor, whose packed layout puts
// alpha in the top byte.
D3DXCOLOR::D3DXCOLOR(const FLOAT* rgba) : r(rgba[0]), g(rgba[1]), b(rgba[2]), a(rgba[3]) {}
D3DXCOLOR::D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}

// Packs alpha into bits 24–31, red into 16–23, green into 8–15 and blue into 0–7, clamping each
// component. For example, r = 1, g = 0.5, b = 0 and a = 1 packs to 0xffff8000.
D3DXCOLOR::operator DWORD() const
{
    return (ColorComponentToByte(a) << 24) | (ColorComponentToByte(r) << 16) | (ColorComponentToByte(g) << 8) |
           ColorComponentToByte(b);
}

// Exposes r, g, b, a as a FLOAT array starting at r.
D3DXCOLOR::operator FLOAT*() { return &r; }
D3DXCOLOR::operator const FLOAT*() const { return &r; }
// D3DXCOLOR and D3DCOLORVALUE are both four floats r, g, b, a in that order.
D3DXCOLOR::operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
D3DXCOLOR::operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(&r); }
D3DXCOLOR::operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
D3DXCOLOR::operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(&r); }

D3DXCOLOR& D3DXCOLOR::operator+=(const D3DXCOLOR& c) { return *this = *this + c; }
D3DXCOLOR& D3DXCOLOR::operator-=(const D3DXCOLOR& c) { return *this = *this - c; }
D3DXCOLOR& D3DXCOLOR::operator*=(FLOAT s) { return *this = *this * s; }
D3DXCOLOR& D3DXCOLOR::operator/=(FLOAT s) { return *this = *this / s; }

D3DXCOLOR D3DXCOLOR::operator+() const { return *this; }
// Colour arithmetic does not clamp, so components may go below 0 or above 1; they are clamped only
// when converted to DWORD.
D3DXCOLOR D3DXCOLOR::operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
D3DXCOLOR D3DXCOLOR::operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
D3DXCOLOR D3DXCOLOR::operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
D3DXCOLOR D3DXCOLOR::operator*(FLOAT s) const { return D3DXCOLOR(r * s, g * s, b * s, a * s); }
D3DXCOLOR D3DXCOLOR::operator/(FLOAT s) const { return D3DXCOLOR(r / s, g / s, b / s, a / s); }
D3DXCOLOR operator*(FLOAT s, const D3DXCOLOR& c) { return c * s; }

bool D3DXCOLOR::operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
bool D3DXCOLOR::operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

// --- 2D vectors ---

FLOAT D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(D3DXVec2LengthSq(pV)); }
// The squared length avoids the square root when only comparing magnitudes.
FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* pV) { return D3DXVec2Dot(pV, pV); }
FLOAT D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->x + pV1->y * pV2->y; }

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, FLOAT s)
{
    *pOut = *pV * s;
    return pOut;
}

// s = 0 gives pV1 and s = 1 gives pV2; s is not clamped, so values outside [0, 1] extrapolate
// along the line.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, FLOAT s)
{
    *pOut = *pV1 + (*pV2 - *pV1) * s;
    return pOut;
}

// std::fmin returns the other operand when one is NaN, so a single NaN component does not spread
// into the result.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(std::fmin(pV1->x, pV2->x), std::fmin(pV1->y, pV2->y));
    return pOut;
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(std::fmax(pV1->x, pV2->x), std::fmax(pV1->y, pV2->y));
    return pOut;
}

// (3, 4) has length 5 and becomes (0.6, 0.8). A zero length, or a NaN length (since NaN > 0 is
// false), gives a default-constructed vector instead of a division.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV)
{
    const float length = D3DXVec2Length(pV);
    *pOut = length > 0.0f ? *pV / length : D3DXVECTOR2();
    return pOut;
}

// --- 3D vectors ---

FLOAT D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }
FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return D3DXVec3Dot(pV, pV); }

FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// Tracing x × y: (1, 0, 0) × (0, 1, 0) gives (0·0 - 0·1, 0·0 - 1·0, 1·1 - 0·0) = (0, 0, 1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y,
                        pV1->z * pV2->x - pV1->x * pV2->z,
                        pV1->x * pV2->y - pV1->y * pV2->x);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s)
{
    *pOut = *pV * s;
    return pOut;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s)
{
    *pOut = *pV1 + (*pV2 - *pV1) * s;
    return pOut;
}

D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(std::fmin(pV1->x, pV2->x), std::fmin(pV1->y, pV2->y), std::fmin(pV1->z, pV2->z));
    return pOut;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(std::fmax(pV1->x, pV2->x), std::fmax(pV1->y, pV2->y), std::fmax(pV1->z, pV2->z));
    return pOut;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    const float length = D3DXVec3Length(pV);
    *pOut = length > 0.0f ? *pV / length : D3DXVECTOR3();
    return pOut;
}

// Treats the input as a point with w = 1, so translation applies, then divides by the resulting w.
// After a perspective matrix this performs the projective divide.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    D3DXVECTOR4 transformed;
    D3DXVec3Transform(&transformed, pV, pM);
    *pOut = D3DXVECTOR3(transformed.x, transformed.y, transformed.z) / transformed.w;
    return pOut;
}

// With w = 0 the fourth row drops out, so only the upper 3x3 part rotates and scales the
// direction, and translation is ignored.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 direction(pV->x, pV->y, pV->z, 0.0f);
    D3DXVECTOR4 transformed;
    D3DXVec4Transform(&transformed, &direction, pM);
    *pOut = D3DXVECTOR3(transformed.x, transformed.y, transformed.z);
    return pOut;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // The point is widened to w = 1 so that the matrix's fourth row adds translation; the result
    // keeps w undivided.
    const D3DXVECTOR4 point(pV->x, pV->y, pV->z, 1.0f);
    return D3DXVec4Transform(pOut, &point, pM);
}

// --- 4D vectors ---

FLOAT D3DXVec4Length(const D3DXVECTOR4* pV) { return std::sqrt(D3DXVec4LengthSq(pV)); }
FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* pV) { return D3DXVec4Dot(pV, pV); }

FLOAT D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, FLOAT s)
{
    *pOut = *pV * s;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, FLOAT s)
{
    *pOut = *pV1 + (*pV2 - *pV1) * s;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = D3DXVECTOR4(std::fmin(pV1->x, pV2->x), std::fmin(pV1->y, pV2->y), std::fmin(pV1->z, pV2->z),
                        std::fmin(pV1->w, pV2->w));
    return pOut;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = D3DXVECTOR4(std::fmax(pV1->x, pV2->x), std::fmax(pV1->y, pV2->y), std::fmax(pV1->z, pV2->z),
                        std::fmax(pV1->w, pV2->w));
    return pOut;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV)
{
    const float length = D3DXVec4Length(pV);
    *pOut = length > 0.0f ? *pV / length : D3DXVECTOR4();
    return pOut;
}

// Row vector times matrix: each output component is the dot product of v with one column of M.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM)
{
    // The input is copied and the whole result is built before *pOut is assigned, so pOut may
    // point at pV.
    const D3DXVECTOR4 v = *pV;
    const D3DXMATRIX& m = *pM;
    *pOut = D3DXVECTOR4(v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
                        v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
                        v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
                        v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44);
    return pOut;
}

// --- Matrices ---

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    *pOut = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f,
                       0.0f, 1.0f, 0.0f, 0.0f,
                       0.0f, 0.0f, 1.0f, 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

// Uses exact equality, so a matrix that differs from identity by a single rounding step still
// reports FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return *pM == identity ? TRUE : FALSE;
}

// Computed in double from the minors and narrowed to float only at the end.
FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    return static_cast<float>(DeterminantOf(ComputeMinors(*pM)));
}

// Entry (row, col) is row of M1 dot column of M2. Under row vectors, v * (M1 * M2) applies M1
// first and then M2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // Summing into a local matrix lets pOut alias pM1 or pM2 without overwriting entries that are
    // still needed.
    D3DXMATRIX product;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += pM1->m[row][k] * pM2->m[k][col];
            }
            product.m[row][col] = sum;
        }
    }
    *pOut = product;
    return pOut;
}

// The local copy is what makes an in-place transpose, with pOut == pM, work.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    D3DXMATRIX transposed;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            transposed.m[row][col] = pM->m[col][row];
        }
    }
    *pOut = transposed;
    return pOut;
}

// Computes the minors once, uses them for both the determinant and the adjugate, and divides in
// double.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM)
{
    const Minors minors = ComputeMinors(*pM);
    const double det = DeterminantOf(minors);
    // The determinant is reported even when the inverse is refused, so a caller can see why it
    // failed.
    if (pDeterminant) {
        *pDeterminant = static_cast<float>(det);
    }
    // Zero, subnormal, infinite or NaN: no usable inverse.
    if (!std::isnormal(det)) {
        // On failure *pOut is left unchanged and the null return is the only signal.
        return nullptr;
    }
    *pOut = AdjugateOverDeterminant(minors, det);
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz)
{
    D3DXMatrixIdentity(pOut);
    // Only the diagonal is set, after resetting to identity, so no earlier contents of *pOut
    // survive.
    pOut->_11 = sx;
    pOut->_22 = sy;
    pOut->_33 = sz;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z)
{
    D3DXMatrixIdentity(pOut);
    // Translation goes in the fourth row because a row vector (x, y, z, 1) times M adds that row.
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

// At angle π/2 (c = 0, s = 1), the y axis maps to row two, (0, 0, 1): y turns into z and z into
// -y.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *pOut = MakeRows(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, c, s), D3DXVECTOR3(0.0f, -s, c));
    return pOut;
}

// At angle π/2, x maps to the first row, (0, 0, -1), and z maps to the third row, (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *pOut = MakeRows(D3DXVECTOR3(c, 0.0f, -s), D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(s, 0.0f, c));
    return pOut;
}

// At angle π/2, x maps to (0, 1, 0) and y maps to (-1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *pOut = MakeRows(D3DXVECTOR3(c, s, 0.0f), D3DXVECTOR3(-s, c, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pAxis, FLOAT angle)
{
    // Normalizing first means the axis may have any non-zero length; (0, 0, 5) behaves like (0, 0,
    // 1).
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pAxis);
    // No axis, no rotation: better than the uniform scale the formula would give.
    if (n == D3DXVECTOR3()) {
        return D3DXMatrixIdentity(pOut);
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // t is 1 - cos. With axis (0, 0, 1) the first row reduces to (c, s, 0) and the others to (-s,
    // c, 0) and (0, 0, 1), which is exactly D3DXMatrixRotationZ.
    const float t = 1.0f - c;
    *pOut = MakeRows(D3DXVECTOR3(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y),
                     D3DXVECTOR3(t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x),
                     D3DXVECTOR3(t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c));
    return pOut;
}

// Assumes a unit quaternion. For 90° about z, q = (0, 0, √½, √½), and the first row is (1 - 1, 2 ·
// ½, 0) = (0, 1, 0), so x maps to y as with RotationZ(π/2).
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    *pOut = MakeRows(D3DXVECTOR3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)),
                     D3DXVECTOR3(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)),
                     D3DXVECTOR3(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)));
    return pOut;
}

// Under row vectors, the product rollM * pitchM * yawM rotates about z first, then about x, then
// about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    D3DXMATRIX rollM, pitchM, yawM;
    D3DXMatrixRotationZ(&rollM, roll);
    D3DXMatrixRotationX(&pitchM, pitch);
    D3DXMatrixRotationY(&yawM, yaw);
    *pOut = rollM * pitchM * yawM;
    return pOut;
}

// The forward direction is at - eye, so the camera's z axis points toward the target.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    *pOut = LookAt(*pEye, *pAt - *pEye, *pUp);
    return pOut;
}

// Passing eye - at as forward makes the view space right-handed, with visible points at negative
// z.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    // The camera's z axis points backwards, away from what it looks at.
    *pOut = LookAt(*pEye, *pEye - *pAt, *pUp);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovY, FLOAT aspect, FLOAT zNear, FLOAT zFar)
{
    // yScale is the cotangent of half the vertical field of view; xScale divides by aspect, taken
    // as width over height.
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    // Maps z = zNear to 0 and z = zFar to 1 after dividing by w = z. With near 1 and far 11, depth
    // is 1.1, and z = 11 gives 1.1 · 10 / 11 = 1.
    const float depth = zFar / (zFar - zNear);
    *pOut = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,
                       0.0f, yScale, 0.0f, 0.0f,
                       0.0f, 0.0f, depth, 1.0f,
                       0.0f, 0.0f, -zNear * depth, 0.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovY, FLOAT aspect, FLOAT zNear, FLOAT zFar)
{
    // Same scales as the LH form; with fovY = π/2, tan(π/4) = 1, so yScale is 1, and an aspect of
    // 2 gives an xScale of 0.5.
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    // Here w = -z, and depth is negative. At z = -zNear the result is 0, and at z = -zFar it is
    // depth · (zNear - zFar) / zFar = 1.
    const float depth = zFar / (zNear - zFar);
    *pOut = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,
                       0.0f, yScale, 0.0f, 0.0f,
                       0.0f, 0.0f, depth, -1.0f,
                       0.0f, 0.0f, zNear * depth, 0.0f);
    return pOut;
}

// Width and height describe the view volume at the near plane; width = height = 2 with zNear = 1
// gives the same scales as a 90° field of view at aspect 1.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT width, FLOAT height, FLOAT zNear, FLOAT zFar)
{
    const float depth = zFar / (zFar - zNear);
    *pOut = D3DXMATRIX(2.0f * zNear / width, 0.0f, 0.0f, 0.0f,
                       0.0f, 2.0f * zNear / height, 0.0f, 0.0f,
                       0.0f, 0.0f, depth, 1.0f,
                       0.0f, 0.0f, -zNear * depth, 0.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT width, FLOAT height, FLOAT zNear, FLOAT zFar)
{
    // A centred volume is the off-centre case with symmetric bounds.
    const float halfWidth = width / 2.0f;
    const float halfHeight = height / 2.0f;
    return D3DXMatrixOrthoOffCenterLH(pOut, -halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar);
}

// Maps left to -1, right to 1, bottom to -1, top to 1, zNear to 0 and zFar to 1. At x = left:
// 2·left/(right - left) + (left + right)/(left - right) = -1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT left, FLOAT right, FLOAT bottom, FLOAT top,
                                       FLOAT zNear, FLOAT zFar)
{
    // z' = (z - zNear) / depthRange, so the depth is linear, unlike the perspective builders.
    const float depthRange = zFar - zNear;
    *pOut = D3DXMATRIX(2.0f / (right - left), 0.0f, 0.0f, 0.0f,
                       0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,
                       0.0f, 0.0f, 1.0f / depthRange, 0.0f,
                       (left + right) / (left - right), (top + bottom) / (bottom - top), -zNear / depthRange,
                       1.0f);
    return pOut;
}

// Each row is the reflected image of a basis vector; for the plane (0, 1, 0, 0) the second row
// becomes (0, -1, 0, 0), which flips y.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane)
{
    D3DXPLANE p;
    // The formula needs a unit normal, so the plane is normalized first; a plane with a zero
    // normal comes back as all zeros and the matrix reduces to identity.
    D3DXPlaneNormalize(&p, pPlane);
    // p' = p - 2 (n.p + d) n, written for row vectors.
    *pOut = D3DXMATRIX(1.0f - 2.0f * p.a * p.a, -2.0f * p.b * p.a, -2.0f * p.c * p.a, 0.0f,
                       -2.0f * p.a * p.b, 1.0f - 2.0f * p.b * p.b, -2.0f * p.c * p.b, 0.0f,
                       -2.0f * p.a * p.c, -2.0f * p.b * p.c, 1.0f - 2.0f * p.c * p.c, 0.0f,
                       -2.0f * p.a * p.d, -2.0f * p.b * p.d, -2.0f * p.c * p.d, 1.0f);
    return pOut;
}

// --- Quaternions ---

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut)
{
    *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    // w = 1 with a zero vector part is the rotation by angle 0.
    return pOut;
}

// The four-component Euclidean length; unit quaternions are the ones that represent pure
// rotations.
FLOAT D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionDot(pQ, pQ)); }

FLOAT D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2)
{
    return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

// A zero length, or a NaN length, gives a default-constructed quaternion instead of dividing by
// zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float length = D3DXQuaternionLength(pQ);
    *pOut = length > 0.0f ? *pQ / length : D3DXQUATERNION();
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
    return pOut;
}

// Conjugate divided by the squared length, so that q times its inverse is the identity. For (0, 0,
// 0, 2), lengthSq is 4 and the result is (0, 0, 0, 0.5).
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float lengthSq = D3DXQuaternionDot(pQ, pQ);
    // A zero or NaN squared length has no inverse; the result is a default-constructed quaternion.
    if (!(lengthSq > 0.0f)) {
        *pOut = D3DXQUATERNION();
        return pOut;
    }
    // pOut may equal pQ, because lengthSq has already been read before the conjugate overwrites
    // it.
    D3DXQuaternionConjugate(pOut, pQ);
    *pOut /= lengthSq;
    return pOut;
}

// The arguments are swapped into the Hamilton product, so the result rotates by pQ1 first and then
// by pQ2, matching D3DXMatrixMultiply under row vectors.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2)
{
    *pOut = Hamilton(*pQ2, *pQ1);
    return pOut;
}

// Reads only the upper 3x3 part, which should be a pure rotation. The branch with the largest
// diagonal-derived term sets the component that s / 4 produces.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const float trace = m._11 + m._22 + m._33;
    // Divide by the largest of the four candidates so precision holds near
    // half turns, where w goes to zero.
    if (trace > 0.0f) {
        // Here s is 4w. For the identity matrix, the trace is 3, s = 2·√4 = 4, so w = 1 and the
        // other components are 0.
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        *pOut = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, s / 4.0f);
    } else if (m._11 >= m._22 && m._11 >= m._33) {
        // A half turn about x has diagonal (1, -1, -1) and trace -1, so s = 2·√4 = 4, x = 1 and w
        // = 0.
        const float s = 2.0f * std::sqrt(1.0f + m._11 - m._22 - m._33);
        *pOut = D3DXQUATERNION(s / 4.0f, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    } else if (m._22 >= m._33) {
        const float s = 2.0f * std::sqrt(1.0f + m._22 - m._11 - m._33);
        *pOut = D3DXQUATERNION((m._12 + m._21) / s, s / 4.0f, (m._23 + m._32) / s, (m._31 - m._13) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m._33 - m._11 - m._22);
        *pOut = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, s / 4.0f, (m._12 - m._21) / s);
    }
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pAxis, FLOAT angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pAxis);
    // A zero axis returns the identity rotation, for the same reason as in D3DXMatrixRotationAxis.
    if (n == D3DXVECTOR3()) {
        return D3DXQuaternionIdentity(pOut);
    }
    // Half angles: axis (0, 0, 2) with angle π normalizes to (0, 0, 1) and gives (0, 0, 1,
    // cos(π/2)), with cos(π/2) ≈ 0.
    const float s = std::sin(angle / 2.0f);
    *pOut = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
    return pOut;
}

// Uses the same roll, then pitch, then yaw order as the matrix version, because operator* goes
// through D3DXQuaternionMultiply.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    const D3DXVECTOR3 xAxis(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 yAxis(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 zAxis(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION rollQ, pitchQ, yawQ;
    D3DXQuaternionRotationAxis(&rollQ, &zAxis, roll);
    D3DXQuaternionRotationAxis(&pitchQ, &xAxis, pitch);
    D3DXQuaternionRotationAxis(&yawQ, &yAxis, yaw);
    *pOut = rollQ * pitchQ * yawQ;
    return pOut;
}

// t = 0 returns pQ1 and t = 1 returns pQ2 (or its negation when the arc is flipped); t is not
// clamped.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                    FLOAT t)
{
    // Both inputs are copied so that pOut may alias either of them.
    const D3DXQUATERNION from = *pQ1;
    D3DXQUATERNION to = *pQ2;
    float cosAngle = D3DXQuaternionDot(&from, &to);
    // q and -q are the same rotation; take the one on the shorter arc.
    if (cosAngle < 0.0f) {
        to = -to;
        cosAngle = -cosAngle;
    }
    // Too close for the sines to divide well: a straight blend, put back on
    // the unit sphere, since it cuts the chord and comes out shorter than
    // either end; a caller that turns by it every frame would shrink and skew.
    if (cosAngle > 1.0f - kSlerpLinearThreshold) {
        // This is the same linear formula as the vector lerps; its length is restored by the
        // normalize below.
        const D3DXQUATERNION blend = from + (to - from) * t;
        return D3DXQuaternionNormalize(pOut, &blend);
    }
    // For inputs 90° apart as rotations, cosAngle is about 0.7071 and angle is π/4. At t = 0.5,
    // each weight is sin(π/8) / sin(π/4) ≈ 0.5412.
    const float angle = std::acos(cosAngle);
    const float sinAngle = std::sin(angle);
    // At t = 0 this weight is sin(angle) / sinAngle = 1 and the other weight is 0, so the
    // endpoints are reproduced.
    const float fromWeight = std::sin((1.0f - t) * angle) / sinAngle;
    const float toWeight = std::sin(t * angle) / sinAngle;
    *pOut = from * fromWeight + to * toWeight;
    return pOut;
}

// --- Planes ---

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal)
{
    *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
    // d is minus the dot product of the point and the normal, so D3DXPlaneDotCoord gives 0 at the
    // point; the normal is stored as given, without normalizing.
    return pOut;
}

// The normal follows the winding (v2 - v1) × (v3 - v1); reversing the point order flips its
// direction. Collinear points give a zero normal and a plane with d = 0.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3)
{
    const D3DXVECTOR3 edge1 = *pV2 - *pV1;
    const D3DXVECTOR3 edge2 = *pV3 - *pV1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(pOut, pV1, &normal);
}

// d is divided as well, so that after normalizing, D3DXPlaneDotCoord measures distance in the same
// units as the coordinates.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP)
{
    const float length = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
    // A zero or NaN normal length yields a default-constructed plane.
    if (!(length > 0.0f)) {
        *pOut = D3DXPLANE();
        return pOut;
    }
    *pOut = D3DXPLANE(pP->a / length, pP->b / length, pP->c / length, pP->d / length);
    return pOut;
}

// Signed distance to the plane when the plane is normalized; it is positive on the side the normal
// points to.
FLOAT D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return D3DXPlaneDotNormal(pP, pV) + pP->d;
}

// Ignores d, so it projects a direction rather than a point onto the normal.
FLOAT D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

// Treats v1 and v2 as two points on an unbounded line. t is not clamped, so the hit may lie
// outside the segment between them.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 start = *pV1;
    const D3DXVECTOR3 direction = *pV2 - start;
    const float approach = D3DXPlaneDotNormal(pP, &direction);
    // A direction parallel to the plane has no single intersection; the function returns null and
    // leaves *pOut unchanged.
    if (approach == 0.0f) {
        return nullptr;
    }
    // Solves DotCoord(start + t · direction) = 0. For the plane (0, 1, 0, 0), with v1 = (0, 2, 0)
    // and v2 = (0, 1, 0), approach is -1 and t = 2, giving (0, 0, 0).
    const float t = -D3DXPlaneDotCoord(pP, &start) / approach;
    *pOut = start + direction * t;
    return pOut;
}
