// Placeholder until this subsystem has tests of its own.
#include <gtest/gtest.h>
