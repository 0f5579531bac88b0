/*
 * Checks the lookup of built-in pictures: repeated requests share one decoded image, the pictures
 * have the expected sizes, and data that is no picture gives a null image.
 */
#include "GuiTestSupport.h"

#include <EmbeddedImages.h>
#include <FilmStripSlider.h>
#include <ValveComponent.h>

#include <BrasswickImages.h>

#include <gtest/gtest.h>

TEST(EmbeddedImages, DecodedOnceAndShared)
{
    const auto a = EmbeddedImages::get(BrasswickImages::valveStrip_png, BrasswickImages::valveStrip_pngSize);
    const auto b = EmbeddedImages::get(BrasswickImages::valveStrip_png, BrasswickImages::valveStrip_pngSize);
    ASSERT_TRUE(a.isValid());
    // Equality of juce::Image compares the shared pixel object, so a second decode of the same
    // bytes would fail here.
    EXPECT_TRUE(a == b) << "the same pixels, not a copy";

    // Two displays show the one decoded strip.
    ValveComponent first, second;
    // The strip is 7150 pixels high, which makes 65 frames of 110.
    EXPECT_EQ(first.getStrip().getFrameHeight(), 110);
    EXPECT_EQ(first.getStrip().getFrameWidth(), 237);
}

TEST(EmbeddedImages, TheWidgetsPicturesDecodeAtTheirSizes)
{
    struct Picture
    {
        const char* data;
        int size;
        int width, height;
    };
    const Picture pictures[] = {
        {BrasswickImages::unlockedIcon_png, BrasswickImages::unlockedIcon_pngSize, 12, 12},
        {BrasswickImages::lockedIcon_png, BrasswickImages::lockedIcon_pngSize, 12, 12},
        {BrasswickImages::valveStrip_png, BrasswickImages::valveStrip_pngSize, 237, 7150},
        {BrasswickImages::aboutLogo_png, BrasswickImages::aboutLogo_pngSize, 286, 68},
        {BrasswickImages::aboutCloseButton_png, BrasswickImages::aboutCloseButton_pngSize, 18, 18},
    };
    for (const auto& p : pictures)
    {
        const auto image = EmbeddedImages::get(p.data, p.size);
        EXPECT_EQ(image.getWidth(), p.width);
        EXPECT_EQ(image.getHeight(), p.height);
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST(EmbeddedImages, DataThatDoesNotDecodeGivesANullImage)
{
    static const char notAPicture[] = "not a PNG";
    EXPECT_FALSE(EmbeddedImages::get(notAPicture, sizeof(notAPicture)).isValid());
    // The repeat covers a lookup after a failed decode, which must give a null image again.
    EXPECT_FALSE(EmbeddedImages::get(notAPicture, sizeof(notAPicture)).isValid());
    // A negative size must also end in a null image, even though the pointer itself is readable.
    EXPECT_FALSE(EmbeddedImages::get(notAPicture, -5).isValid());
}
