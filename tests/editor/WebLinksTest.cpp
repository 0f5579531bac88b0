/*
 * Checks that WebLinks::open passes its address to a replaceable opener, and that the listed
 * addresses are plain https URLs.
 */
#include <WebLinks.h>

#include <gtest/gtest.h>

#include <vector>

TEST(WebLinks, OpenedThroughTheReplaceableOpener)
{
    std::vector<juce::String> opened;
    WebLinks::setOpener(
        [&opened](const juce::URL& url)
        {
            opened.push_back(url.toString(true));
            return true;
        });
    EXPECT_TRUE(WebLinks::open(WebLinks::manual));
    // Takes the lambda out before the test ends, because it holds a reference to the local vector.
    WebLinks::setOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], WebLinks::manual);
}

TEST(WebLinks, AddressesAreFullHttpsUrlsWithoutShellCharacters)
{
    for (const juce::String address :
         {WebLinks::website, WebLinks::twitter, WebLinks::facebook, WebLinks::manual})
    {
        EXPECT_TRUE(address.startsWith("https://")) << address;
        // Capitals, spaces, quotes, ampersands and percent signs all fail this.
        EXPECT_TRUE(address.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789-._/:")) << address;
        EXPECT_TRUE(juce::URL::isProbablyAWebsiteURL(address)) << address;
    }
    EXPECT_TRUE(juce::String(WebLinks::website).contains(WebLinks::websiteText));
}
