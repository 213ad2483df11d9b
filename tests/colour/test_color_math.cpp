// Numbers, angles, periodic helpers, packers and the device colour models.
#include <gtest/gtest.h>

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWColorSpaceMatrices.h"
#include "LWDoubleMatrix.h"
#include "LWLChColor.h"
#include "LWRayTriangle.h"
#include "LWWorkingSpaces.h"
