// The suites' main: every test, then the program's end as the unit's own
// main ends it (no module unload beside exit's finalizers).
#include "platform/os/LoadableModule.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    platform::EndModuleUnloads();
    return result;
}
