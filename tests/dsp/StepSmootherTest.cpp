/*
 * Drives StepSmoother with constant blocks whose level jumps, so that its correction is visible
 * sample by sample. The order matters: remember takes a block from before the jump, arm starts the
 * correction, and later process calls fade it out over the set length, whatever the block size.
 */
#include <StepSmoother.h>

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> constantBlock(float left, float right, int n)
{
    juce::AudioBuffer<float> block(2, n);
    juce::FloatVectorOperations::fill(block.getWritePointer(0), left, n);
    juce::FloatVectorOperations::fill(block.getWritePointer(1), right, n);
    return block;
}
} // namespace

TEST(StepSmoother, RemovesTheStepAndFadesItOutOverItsLength)
{
    for (const int blockLength : {1, 3, 4, 100})
    {
        StepSmoother smoother;
        smoother.setLength(4);
        auto before = constantBlock(1.0f, -0.5f, 8);
        smoother.process(before); // not armed: untouched
        EXPECT_EQ(before.getSample(0, 7), 1.0f);
        smoother.remember(before);
        smoother.arm();

        std::vector<float> left;
        std::vector<float> right;
        // Length 3 yields 9 samples and length 100 yields 100; the first 8 are compared.
        for (int done = 0; done < 8; done += blockLength)
        {
            auto block = constantBlock(0.0f, 0.5f, blockLength);
            smoother.process(block);
            for (int i = 0; i < blockLength; ++i)
            {
                left.push_back(block.getSample(0, i));
                right.push_back(block.getSample(1, i));
            }
        }
        // The offset is old minus new, 1 on the left and -1 on the right, weighted 4/4, 3/4, 2/4
        // and 1/4. Right sample 1 is 0.5 - 0.75 = -0.25.
        const float expectedLeft[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f};
        const float expectedRight[] = {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f};
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_FLOAT_EQ(left[i], expectedLeft[i]) << "block " << blockLength << " sample " << i;
            EXPECT_FLOAT_EQ(right[i], expectedRight[i]) << "block " << blockLength << " sample " << i;
        }
        EXPECT_FALSE(smoother.isActive());
    }
}

TEST(StepSmoother, CancelAndEmptyBlocks)
{
    StepSmoother smoother;
    smoother.setLength(10);
    auto loud = constantBlock(1.0f, 1.0f, 4);
    smoother.remember(loud);
    smoother.arm();
    juce::AudioBuffer<float> empty(2, 0);
    smoother.process(empty); // an empty block keeps it armed
    EXPECT_TRUE(smoother.isActive());
    smoother.cancel();
    auto quiet = constantBlock(0.0f, 0.0f, 4);
    smoother.process(quiet);
    // Without the cancel this sample would be 1.
    EXPECT_EQ(quiet.getSample(0, 0), 0.0f);
    EXPECT_FALSE(smoother.isActive());
}
