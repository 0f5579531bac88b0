#include "HostFixture.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // gtest owns and deletes the environment after the last test.
    testing::AddGlobalTestEnvironment(new BrasswickHost::HostEnvironment());
    return RUN_ALL_TESTS();
}
