// Checks the embedded pictures as the editor and its widgets will see them: decoded from the
// compiled-in PNG data, every frame and state lined up with the page backgrounds.
#include <BrasswickImages.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
// Bit flags: bothPages is pageOne | pageTwo, and a non-zero & of two masks means that they share a
// page.
enum Pages
{
    pageOne = 1,
    pageTwo = 2,
    bothPages = 3
};

// One placement of a picture on the editor: its frames sit at these bounds.
struct Placement
{
    // Resource name without the "_png" suffix, which embedded() adds.
    const char* image;
    // Bounds in editor pixels, measured from the corner of the background. The height is that of
    // one frame, not of the whole strip.
    int x, y, w, h;
    // Frames are stacked from top to bottom in one picture, so frame f starts at row f * h.
    int frames;
    int pages;
    int ring; // outer ring in which nothing moves
};

// The table that most tests below walk through. A picture used in several places has one row per
// place, and the normal and down pictures of a control have separate rows with equal bounds, which
// the overlap check relies on. Bounds and frame counts have to follow the pictures: the drive
// strip, for example, must be 102 wide and 64 * 104 = 6656 high.
const Placement placements[] = {
    {"logoButtonImage", 3, 6, 31, 42, 1, bothPages, 2},
    {"previousImage", 42, 19, 15, 17, 1, bothPages, 2},
    {"previousDownImage", 42, 19, 15, 17, 1, bothPages, 2},
    {"nextImage", 249, 19, 15, 17, 1, bothPages, 2},
    {"nextDownImage", 249, 19, 15, 17, 1, bothPages, 2},
    {"bypassImage", 434, 14, 30, 31, 1, bothPages, 2},
    {"bypassDownImage", 434, 14, 30, 31, 1, bothPages, 2},
    // one key picture for all four small keys
    {"toolbarButtonImage", 273, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonImage", 312, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonImage", 360, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonImage", 399, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonDownImage", 273, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonDownImage", 312, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonDownImage", 360, 26, 23, 14, 1, bothPages, 2},
    {"toolbarButtonDownImage", 399, 26, 23, 14, 1, bothPages, 2},
    {"vuStripLeftImage", 63, 74, 343, 21, 65, bothPages, 3},
    {"vuStripRightImage", 63, 95, 343, 21, 65, bothPages, 3},
    {"valveStrip", 116, 125, 237, 110, 65, bothPages, 3},
    {"driveStripImage", 58, 263, 102, 104, 64, bothPages, 3},
    {"biasStripImage", 314, 263, 114, 104, 64, bothPages, 3},
    {"bassStripImage", 48, 373, 122, 125, 64, pageOne, 3},
    {"trebleStripImage", 298, 373, 129, 125, 64, pageOne, 3},
    {"harmonicsStripImage", 183, 372, 115, 112, 64, pageOne, 3},
    {"valveModeImage", 242, 263, 73, 104, 1, bothPages, 3},
    {"valveModeDownImage", 242, 263, 73, 104, 1, bothPages, 3},
    {"valveBypassImage", 155, 263, 71, 104, 1, bothPages, 3},
    {"valveBypassDownImage", 155, 263, 71, 104, 1, bothPages, 3},
    {"inputGainStripImage", 67, 372, 142, 128, 64, pageTwo, 3},
    {"outputGainStripImage", 263, 369, 139, 132, 65, pageTwo, 3},
};

// A picture without a position or frames, so it is checked for size and transparency but not
// against a background.
struct Loose
{
    const char* image;
    int w, h;
};

// Pictures drawn on their own, on a transparent field.
const Loose loosePictures[] = {
    {"unlockedIcon", 12, 12},
    {"lockedIcon", 12, 12},
    {"aboutLogo", 286, 68},
    {"aboutCloseButton", 18, 18},
};

// The order matters: background() takes page 1 from entry 0 and page 2 from entry 1.
const char* const backgroundNames[] = {"backgroundMainImage", "backgroundInputOutputImage"};

// normal / down pairs of one control
const std::pair<const char*, const char*> statePairs[] = {
    {"previousImage", "previousDownImage"},   {"nextImage", "nextDownImage"},
    {"bypassImage", "bypassDownImage"},       {"toolbarButtonImage", "toolbarButtonDownImage"},
    {"valveModeImage", "valveModeDownImage"}, {"valveBypassImage", "valveBypassDownImage"},
};

// Each name needs a row in placements, where the knob test looks up its frame count and size.
const char* const knobStrips[] = {"driveStripImage",     "biasStripImage",      "bassStripImage",
                                  "trebleStripImage",    "harmonicsStripImage", "inputGainStripImage",
                                  "outputGainStripImage"};

// A view of the compiled-in bytes; it owns nothing, so copying it is cheap and nothing has to be
// freed.
struct Png
{
    const char* data = nullptr;
    int size = 0;
};

// Turns a table name into the resource name, for example "lockedIcon" into "lockedIcon_png", and
// lets getNamedResource fill in the size along with the pointer.
Png embedded(const std::string& image)
{
    Png png;
    png.data = BrasswickImages::getNamedResource((image + "_png").c_str(), png.size);
    return png;
}

// Keeps the cache in a function-local static, created on first use and emptied by the fixture when
// the suite ends. References handed out by decoded() stay good while more pictures are added,
// since inserting into a std::map does not move its elements, but they end with that clear.
std::map<std::string, juce::Image>& decodedImages()
{
    static std::map<std::string, juce::Image> images;
    return images;
}

// Decodes once per name; the strips are large.
const juce::Image& decoded(const std::string& image)
{
    auto& cache = decodedImages();
    auto found = cache.find(image);
    if (found == cache.end())
    {
        const Png png = embedded(image);
        // A picture that fails to decode is stored too, as an invalid image, so validity is for
        // the caller to check.
        found = cache.emplace(image, juce::ImageFileFormat::loadFrom(png.data, (size_t)png.size)).first;
    }
    return found->second;
}

// The page must be 1 or 2, as delivered by pagesOf(); it is used as an array index without a
// check.
const juce::Image& background(int page)
{
    return decoded(backgroundNames[page - 1]);
}

// Compares all four channels exactly, alpha included, with no tolerance for rounding.
bool samePixel(const juce::Image& a, int ax, int ay, const juce::Image& b, int bx, int by)
{
    return a.getPixelAt(ax, ay).getARGB() == b.getPixelAt(bx, by).getARGB();
}

// Compares two frames of size w by h, from the same strip or from two pictures, and stops at the
// first pixel that differs. A single changed pixel is therefore enough for true.
bool frameDiffers(const juce::Image& a, int frameA, const juce::Image& b, int frameB, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!samePixel(a, x, frameA * h + y, b, x, frameB * h + y))
                return true;
    return false;
}

// Weighted brightness from 0 for black to 255 for white, since the weights add up to 1. Alpha is
// ignored, so a transparent pixel counts by its colour alone.
float luminance(juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

// Averages w by h pixels starting at row top, so a caller picks a frame of a strip by passing
// frame * h. The sum is kept in double, as it runs over many thousands of pixels.
float meanLuminance(const juce::Image& image, int top, int w, int h)
{
    double sum = 0.0;
    for (int y = top; y < top + h; ++y)
        for (int x = 0; x < w; ++x)
            sum += luminance(image.getPixelAt(x, y));
    return (float)(sum / (w * h));
}

// Centre of the pixels that are much brighter in a than in b: where a's moving part is.
juce::Point<float> brighterCentre(const juce::Image& a, int frameA, const juce::Image& b, int frameB, int w,
                                  int h)
{
    // Coordinates are relative to the frame, with y growing downwards. Pixels count when they are
    // more than 60 of 255 brighter, which keeps slight shading changes out of the centre.
    double sx = 0.0, sy = 0.0;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (luminance(a.getPixelAt(x, frameA * h + y)) - luminance(b.getPixelAt(x, frameB * h + y)) >
                60.0f)
            {
                sx += x;
                sy += y;
                ++count;
            }
    // With no such pixel there is no centre: the test is marked as failed and (0, 0) is returned
    // instead of dividing by zero. A fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_GT(count, 0);
    return count == 0 ? juce::Point<float>() : juce::Point<float>((float)(sx / count), (float)(sy / count));
}

// Unpacks the mask into page numbers for background(): bothPages gives 1 and 2, pageTwo gives just
// 2.
std::vector<int> pagesOf(const Placement& p)
{
    std::vector<int> pages;
    if (p.pages & pageOne)
        pages.push_back(1);
    if (p.pages & pageTwo)
        pages.push_back(2);
    return pages;
}

juce::Rectangle<int> boundsOf(const Placement& p)
{
    return {p.x, p.y, p.w, p.h};
}

// The first 29 bytes hold the 8-byte signature, a 4-byte length, the 4-byte chunk type and the 13
// bytes of IHDR data. The length is passed to the string explicitly because the header contains
// zero bytes. Data shorter than this gives a shorter string, which the caller's size check
// catches.
std::string pngHeader(const Png& png)
{
    return std::string(png.data, (size_t)std::min(png.size, 29));
}

// The decoded pictures are released before JUCE's own statics go away.
class Pictures : public ::testing::Test
{
protected:
    // Runs once after the last test of the suite, not after each test, so the tests share the
    // decoded pictures.
    static void TearDownTestSuite() { decodedImages().clear(); }
};

} // namespace

TEST_F(Pictures, EveryEmbeddedPictureIsListedAndIsEightBitRgbaNotInterlaced)
{
    std::vector<std::string> known(std::begin(backgroundNames), std::end(backgroundNames));
    for (const auto& p : placements)
        known.emplace_back(p.image);
    for (const auto& l : loosePictures)
        known.emplace_back(l.image);

    // 23 different pictures in placements, 4 loose ones and 2 backgrounds make 29. A new picture
    // needs this number raised and a table entry, or the name check below fails.
    EXPECT_EQ(BrasswickImages::namedResourceListSize, 29);
    for (int i = 0; i < BrasswickImages::namedResourceListSize; ++i)
    {
        std::string name = BrasswickImages::namedResourceList[i];
        SCOPED_TRACE(name);
        // Fatal, because the resize below would wrap around for a name shorter than the suffix.
        ASSERT_GT(name.size(), 4u);
        name.resize(name.size() - 4); // the "_png" suffix
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << "not checked by this test";

        const Png png = embedded(name);
        ASSERT_NE(png.data, nullptr);
        const std::string header = pngHeader(png);
        ASSERT_EQ(header.size(), 29u);
        // Both sides are cut to 8 bytes by explicit length, so the comparison does not depend on a
        // terminating zero.
        EXPECT_EQ(header.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(header.substr(12, 4), "IHDR");
        // The IHDR data starts at byte 16 with 4 bytes each for width and height, which puts the
        // bit depth at 24, the colour type at 25 and the interlace method at 28. The cast through
        // unsigned char keeps large byte values from turning negative.
        EXPECT_EQ((int)(unsigned char)header[24], 8) << "bit depth";
        EXPECT_EQ((int)(unsigned char)header[25], 6) << "colour type RGBA";
        EXPECT_EQ((int)(unsigned char)header[28], 0) << "interlace";
        EXPECT_TRUE(decoded(name).isValid());
    }
}

TEST_F(Pictures, SizesAndFrameCountsMatchTheControlBounds)
{
    for (const char* name : backgroundNames)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(decoded(name).getWidth(), 470);
        EXPECT_EQ(decoded(name).getHeight(), 517);
    }
    for (const auto& p : placements)
    {
        SCOPED_TRACE(p.image);
        const juce::Image& image = decoded(p.image);
        EXPECT_EQ(image.getWidth(), p.w);
        // Checked apart from the quotient, since integer division would hide leftover rows: a VU
        // strip of 65 * 21 + 5 rows would still give a frame height of 21.
        EXPECT_EQ(image.getHeight() % p.frames, 0);
        EXPECT_EQ(image.getHeight() / p.frames, p.h);
    }
    for (const auto& l : loosePictures)
    {
        SCOPED_TRACE(l.image);
        EXPECT_EQ(decoded(l.image).getWidth(), l.w);
        EXPECT_EQ(decoded(l.image).getHeight(), l.h);
    }
}

TEST_F(Pictures, EditorPicturesAreFullyOpaque)
{
    std::vector<std::string> names(std::begin(backgroundNames), std::end(backgroundNames));
    for (const auto& p : placements)
        names.emplace_back(p.image);
    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        // Covers the whole strip and so all its frames. A translucent pixel would let the
        // background shine through and defeat the comparison of frame pixels with background
        // pixels below.
        const juce::Image& image = decoded(name);
        int translucent = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                translucent += image.getPixelAt(x, y).getAlpha() != 255 ? 1 : 0;
        EXPECT_EQ(translucent, 0);
    }
}

TEST_F(Pictures, IconsLogoAndCloseButtonStandOnATransparentField)
{
    for (const auto& l : loosePictures)
    {
        SCOPED_TRACE(l.image);
        const juce::Image& image = decoded(l.image);
        const int w = image.getWidth(), h = image.getHeight();
        for (const auto& corner : {juce::Point<int>(0, 0), {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getAlpha(), 0) << corner.toString();
        // Counts just the two extremes; half-transparent pixels of smoothed edges belong to
        // neither.
        int opaque = 0, clear = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto alpha = image.getPixelAt(x, y).getAlpha();
                opaque += alpha == 255 ? 1 : 0;
                clear += alpha == 0 ? 1 : 0;
            }
        EXPECT_GT(opaque, 0) << "something solid is drawn";
        // The bound grows with the picture: a 12 by 12 icon needs more than 24 clear pixels, the
        // logo more than 286 + 68 = 354.
        EXPECT_GT(clear, w + h) << "the surroundings are transparent";
    }
    // the close button: a white cross in the middle of a dark disc
    const juce::Image& close = decoded("aboutCloseButton");
    // On the 18 by 18 button, (9, 9) lies where the strokes of the cross meet, and (9, 4) above it
    // on the disc. The disc must be opaque as well as dark, since a transparent pixel could also
    // have a low luminance.
    EXPECT_GT(luminance(close.getPixelAt(9, 9)), 200.0f);
    EXPECT_LT(luminance(close.getPixelAt(9, 4)), 80.0f);
    EXPECT_EQ(close.getPixelAt(9, 4).getAlpha(), 255);
}

// The heart of the set: a control shows its frame over the background, so outside its
// moving part every frame must be the background itself, on the ring of the control's
// bounds and where two controls overlap.
TEST_F(Pictures, EveryFrameMatchesTheBackgroundOnItsRingAndOnOverlaps)
{
    std::vector<std::string> overlapping;
    for (const auto& p : placements)
    {
        const juce::Image& image = decoded(p.image);
        // Fatal, because the loops below compute rows from the frame count, and reading outside an
        // image yields a transparent colour rather than an error.
        ASSERT_EQ(image.getHeight(), p.h * p.frames) << p.image;
        // columns and rows shared with another control on a common page
        std::vector<juce::Rectangle<int>> overlaps;
        // Equal bounds are left out because they belong to the normal and down pictures of one
        // control. Controls on different pages are not shown together, so bass and input gain may
        // share an area. Rectangles that only touch do not intersect: harmonics ends at 183 + 115
        // = 298, just where treble begins.
        for (const auto& other : placements)
            if ((other.pages & p.pages) != 0 && std::strcmp(other.image, p.image) != 0 &&
                boundsOf(other).intersects(boundsOf(p)) && boundsOf(other) != boundsOf(p))
                overlaps.push_back(boundsOf(other).getIntersection(boundsOf(p)));
        if (!overlaps.empty())
            overlapping.emplace_back(p.image);

        for (int page : pagesOf(p))
        {
            const juce::Image& bg = background(page);
            // Counts the wrong pixels over all frames, so a shifted strip gives one message per
            // page.
            int mismatches = 0;
            for (int frame = 0; frame < p.frames; ++frame)
                for (int y = 0; y < p.h; ++y)
                    for (int x = 0; x < p.w; ++x)
                    {
                        // For the drive strip, with a ring of 3 and a width of 102, these are
                        // columns 0 to 2 and 99 to 101, and the matching rows at top and bottom.
                        const bool onRing =
                            x < p.ring || y < p.ring || x >= p.w - p.ring || y >= p.h - p.ring;
                        bool onOverlap = false;
                        // The overlaps are in editor coordinates, so the pixel is moved by the
                        // control's position first.
                        for (const auto& o : overlaps)
                            onOverlap = onOverlap || o.contains(p.x + x, p.y + y);
                        if ((onRing || onOverlap) &&
                            !samePixel(image, x, frame * p.h + y, bg, p.x + x, p.y + y))
                            ++mismatches;
                    }
            EXPECT_EQ(mismatches, 0) << p.image << " at " << boundsOf(p).toString() << " on page " << page;
        }
    }
    // drive knob under the valve switch (columns 155-159), bias knob under the mode switch (314)
    const std::vector<std::string> expected = {"driveStripImage",  "biasStripImage",
                                               "valveModeImage",   "valveModeDownImage",
                                               "valveBypassImage", "valveBypassDownImage"};
    // Both lists are sorted because one follows the order of placements and the other is grouped
    // by control. An overlap that is added or lost through changed bounds fails here, even if its
    // pixels match.
    std::sort(overlapping.begin(), overlapping.end());
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(overlapping, sorted);
}

TEST_F(Pictures, KnobStripsTurnFromLowerLeftOverTheTopToLowerRight)
{
    for (const char* name : knobStrips)
    {
        SCOPED_TRACE(name);
        const Placement* p = nullptr;
        for (const auto& row : placements)
            if (std::strcmp(row.image, name) == 0)
                p = &row;
        ASSERT_NE(p, nullptr);
        const juce::Image& image = decoded(name);
        // Neighbouring frames must differ, so that each step of the knob is visible and no frame
        // is a copy of the one before.
        for (int frame = 0; frame + 1 < p->frames; ++frame)
            EXPECT_TRUE(frameDiffers(image, frame, image, frame + 1, p->w, p->h)) << "frames " << frame;

        // Each position is found by comparing with a frame whose marker stands elsewhere, so that
        // just the marker in question comes out brighter. With 64 frames the middle one is 63 / 2
        // = 31, with 65 frames it is 32.
        const int last = p->frames - 1;
        const auto first = brighterCentre(image, 0, image, last, p->w, p->h);
        const auto middle = brighterCentre(image, last / 2, image, 0, p->w, p->h);
        const auto end = brighterCentre(image, last, image, 0, p->w, p->h);
        EXPECT_LT(first.x, middle.x);
        EXPECT_LT(middle.x, end.x);
        // Since y grows downwards, a smaller y is higher up: the middle position must lie more
        // than 5 pixels above both ends.
        EXPECT_LT(middle.y, first.y - 5.0f);
        EXPECT_LT(middle.y, end.y - 5.0f);
        EXPECT_NEAR(first.y, end.y, 6.0f) << "symmetric about the vertical";
    }
}

TEST_F(Pictures, StatesDifferAndShowTheRightState)
{
    for (const auto& [normal, down] : statePairs)
    {
        SCOPED_TRACE(normal);
        const juce::Image& a = decoded(normal);
        const juce::Image& b = decoded(down);
        EXPECT_TRUE(frameDiffers(a, 0, b, 0, a.getWidth(), a.getHeight()));
    }
    auto mean = [](const char* name)
    {
        const juce::Image& image = decoded(name);
        return meanLuminance(image, 0, image.getWidth(), image.getHeight());
    };
    // Brightness tells the two pictures apart by content, so a swapped normal and down picture
    // fails here although the plain difference check above would pass.
    EXPECT_GT(mean("previousDownImage"), mean("previousImage")) << "the pressed arrow is bright";
    EXPECT_GT(mean("nextDownImage"), mean("nextImage"));
    EXPECT_GT(mean("toolbarButtonDownImage"), mean("toolbarButtonImage")) << "the pressed key is light grey";

    // the power symbol is orange while the plug-in runs, grey when bypassed
    auto warmth = [](const char* name)
    {
        const juce::Image& image = decoded(name);
        // Averages red minus blue: grey gives about 0 and orange a clearly positive value,
        // independent of how bright the picture is as a whole.
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt(x, y).getRed() - image.getPixelAt(x, y).getBlue();
        return sum / (image.getWidth() * image.getHeight());
    };
    // The down picture is the one for the running state, so it has to be the warmer of the two.
    EXPECT_GT(warmth("bypassDownImage"), warmth("bypassImage") + 5.0);

    // levers: the down image points up (on, triode), the normal one down
    for (const auto& [normal, down] : {statePairs[4], statePairs[5]})
    {
        // The loop picks entries 4 and 5 of statePairs, the mode and valve bypass levers, so
        // reordering that table changes what is tested here.
        SCOPED_TRACE(normal);
        const juce::Image& a = decoded(normal);
        const juce::Image& b = decoded(down);
        const int w = a.getWidth(), h = a.getHeight();
        // Each centre is the bright part that one picture has and the other lacks, that is the
        // lever in its own position. The down picture's lever must be more than 15 pixels higher,
        // which means a smaller y.
        EXPECT_LT(brighterCentre(b, 0, a, 0, w, h).y + 15.0f, brighterCentre(a, 0, b, 0, w, h).y);
    }
}

// The white marker of a VU strip must stand on the scale mark of each reading at the frame
// the meter shows for that reading.
TEST_F(Pictures, VuMarkersStandOnTheScaleMarks)
{
    struct Mark
    {
        // The frame selects the picture to examine; the reading serves the failure message.
        int reading, frame;
    };
    // Listed from left to right along the scale, because entry i is compared with the i-th tick
    // found. The frames are not evenly spaced: -20 to -10 takes 13 frames, while 2 to 3 takes
    // another 13.
    const Mark marks[] = {{-20, 0}, {-10, 13}, {-7, 19}, {-5, 24}, {-3, 28}, {-2, 33},
                          {-1, 37}, {0, 40},   {1, 44},  {2, 51},  {3, 64}};
    struct Row
    {
        const char* image;
        int top;
        int tickRow;   // a row of the background through the scale's ticks
        int markerRow; // a row of the strip crossed by the marker only
    };
    // The tick row is counted from the top of the background, the marker row from the top of a
    // frame.
    const Row rows[] = {{"vuStripLeftImage", 74, 86, 5}, {"vuStripRightImage", 95, 104, 15}};
    const juce::Image& bg = background(1);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.image);
        // tick centres along the background row: runs of bright pixels
        std::vector<float> ticks;
        int runStart = -1;
        // Goes one column past the strip, where bright is forced to false, so that a run reaching
        // the right edge is closed as well.
        for (int x = 63; x <= 63 + 343; ++x)
        {
            const bool bright = x < 63 + 343 && luminance(bg.getPixelAt(x, row.tickRow)) > 70.0f;
            if (bright && runStart < 0)
                runStart = x;
            if (!bright && runStart >= 0)
            {
                // The run covers runStart to x - 1, and its middle is made relative to the strip's
                // left edge at 63. Bright pixels 100 to 102 end the run at x = 103 and give 101 -
                // 63 = 38.
                ticks.push_back((float)(runStart + x - 1) / 2.0f - 63.0f);
                runStart = -1;
            }
        }
        // Fatal, because ticks is indexed by mark below; a missed or extra tick would also shift
        // all the later pairs.
        ASSERT_EQ(ticks.size(), std::size(marks));

        const juce::Image& strip = decoded(row.image);
        for (size_t i = 0; i < std::size(marks); ++i)
        {
            double weighted = 0.0, total = 0.0;
            for (int x = 0; x < 343; ++x)
            {
                // Frames are 21 rows high, so frame 13 on the left strip is read at row 13 * 21 +
                // 5 = 278.
                const float l = luminance(strip.getPixelAt(x, marks[i].frame * 21 + row.markerRow));
                if (l > 200.0f)
                {
                    // Takes the centre of the bright pixels weighted by luminance, so a smoothed
                    // marker edge gives a position between whole pixels.
                    weighted += x * (double)l;
                    total += l;
                }
            }
            // Has to come before the division below.
            ASSERT_GT(total, 0.0) << "no marker in frame " << marks[i].frame;
            EXPECT_NEAR(weighted / total, ticks[i], 1.0) << "reading " << marks[i].reading;
        }
        for (int frame = 0; frame + 1 < 65; ++frame)
            EXPECT_TRUE(frameDiffers(strip, frame, strip, frame + 1, 343, 21)) << "frames " << frame;
    }
}

TEST_F(Pictures, ValveGlowRisesFrameByFrameFromTheDarkBackground)
{
    const juce::Image& strip = decoded("valveStrip");
    // Below the least possible luminance, so frame 0 passes the first comparison.
    float previous = -1.0f;
    for (int frame = 0; frame < 65; ++frame)
    {
        // The literals 65, 110 and 237 repeat the valveStrip row of placements, as do 116 and 125
        // below, and have to change along with it.
        const float mean = meanLuminance(strip, frame * 110, 237, 110);
        EXPECT_GT(mean, previous) << "frame " << frame;
        previous = mean;
    }
    // After the loop previous holds the mean of frame 64. Tiny steps would satisfy the rising
    // check, so the total rise is tested too.
    EXPECT_GT(previous, meanLuminance(strip, 0, 237, 110) + 10.0f) << "the last frame glows clearly";
    // frame 0 is the grille as the backgrounds show it
    for (int page : {1, 2})
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 237; ++x)
                ASSERT_TRUE(samePixel(strip, x, y, background(page), 116 + x, 125 + y)) << x << "," << y;
}
