// Moller-Trumbore ray and triangle intersection: the distance along a ray to a
// hull face.
#include "LWRayTriangle.h"

namespace {
void sub(const double a[3], const double b[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

// A hit lies at a + u * (b - a) + v * (c - a). On a miss *t is left untouched, and *v too when u
// already fails.
bool LWRayTriangleIntersect(const double origin[3], const double direction[3], const double a[3], const double b[3],
                            const double c[3], double* t, double* u, double* v) {
  double e1[3], e2[3], p[3], s[3], q[3];
  sub(b, a, e1);
  sub(c, a, e2);
  cross(direction, e2, p);
  const double det = dot(e1, p);
  // A determinant near zero means the ray runs almost parallel to the face. Both signs pass, so
  // faces are hit from either side. The limit is absolute, so it also rejects very small
  // triangles.
  if (det > -1e-6 && det < 1e-6) return false;
  const double inv = 1.0 / det;
  sub(origin, a, s);
  *u = dot(s, p) * inv;
  if (*u < 0.0 || *u > 1.0) return false;
  cross(s, e1, q);
  *v = dot(direction, q) * inv;
  // With u and v not negative, a sum up to 1 keeps the point inside the third edge.
  if (*v < 0.0 || *u + *v > 1.0) return false;
  *t = dot(e2, q) * inv;
  return true;
}

double LWRayTriangleDistance(const double origin[3], const double direction[3], const double a[3],
                             const double b[3], const double c[3]) {
  double t = 0, u = 0, v = 0;
  if (!LWRayTriangleIntersect(origin, direction, a, b, c, &t, &u, &v)) return 0.0;
  return t > 1e-6 ? t : 0.0;
}
