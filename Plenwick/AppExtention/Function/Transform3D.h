// A 4 x 4 homogeneous transform in the row-vector convention of the perspective helpers:
// a point (x, y, z, 1) maps to (x·m11 + y·m21 + z·m31 + m41, ...), so the translation sits in
// m41..m43 and the perspective terms in m14..m34.
#pragma once

struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
};
