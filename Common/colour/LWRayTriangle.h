// Ray against triangle (Moller-Trumbore), for measuring a gamut hull along a
// hue ray.
#pragma once

// t of the hit when t > 1e-6, else 0 (also for every miss).
double LWRayTriangleDistance(const double origin[3], const double direction[3], const double a[3],
                             const double b[3], const double c[3]);
// true for a hit, whatever the sign of t; u and v are stored as they are computed.
bool LWRayTriangleIntersect(const double origin[3], const double direction[3], const double a[3], const double b[3],
                            const double c[3], double* t, double* u, double* v);
