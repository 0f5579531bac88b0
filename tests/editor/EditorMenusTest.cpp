/*
 * Exercises the logo and options menus without showing them: items are read from the menu objects,
 * and a choice is made by calling the callback that belongs to the opening button with a result
 * id. The fixture puts a recorder in place of the link opener, so the tests can compare the
 * addresses. A page change is checked in three places that must agree: the background and knobs
 * shown, the processor's active page and the tick in the options menu. A window has to be open
 * before its controls are used.
 */
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"

#include <WebLinks.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the addresses the editor opens instead of starting a browser.
class OpenedLinks
{
public:
    OpenedLinks()
    {
        WebLinks::setOpener(
            [this](const juce::URL& url)
            {
                // Passing false leaves GET parameters out of the recorded text.
                urls.push_back(url.toString(false).toStdString());
                return true;
            });
    }
    // The installed lambda holds this, so it has to be replaced before urls is destroyed.
    ~OpenedLinks() { WebLinks::setOpener({}); }
    // A copy would collect nothing, as the lambda points at the first object, and its destructor
    // would reset the opener too early.
    OpenedLinks(const OpenedLinks&) = delete;
    OpenedLinks& operator=(const OpenedLinks&) = delete;

    std::vector<std::string> urls;
};

class EditorMenusTest : public EditorTest::EditorFixture
{
protected:
    void choose(ImageButtonW& opener, int result) { controls().toolbarMenuCallback(opener)(result); }
    void chooseOption(int result) { choose(controls().optionsButton(), result); }

    bool inputOutputTicked()
    {
        const auto lines = GuiTest::menuLines(controls().optionsMenu());
        return !lines.empty() && lines[0].isTicked;
    }
    bool showsInputOutputPage()
    {
        auto c = controls();
        // Image equality in JUCE means sharing the same pixel data, so this asks which picture is
        // set and compares no pixels.
        const bool page2 = c.background().getImage() == c.backgroundInputOutputImage();
        EXPECT_EQ(c.inputGainKnob().isVisible(), page2);
        EXPECT_EQ(c.outputGainKnob().isVisible(), page2);
        EXPECT_EQ(c.bassKnob().isVisible(), !page2);
        EXPECT_EQ(c.trebleKnob().isVisible(), !page2);
        EXPECT_EQ(c.harmonicsKnob().isVisible(), !page2);
        return page2;
    }

    OpenedLinks links;
};
} // namespace

TEST_F(EditorMenusTest, BothMenusHoldTheirItems)
{
    open();
    struct Line
    {
        int id;
        const char* text;
        bool separator;
    };
    const std::vector<std::pair<juce::PopupMenu*, std::vector<Line>>> menus{
        {&controls().logoMenu(),
         {{10, WebLinks::websiteText, false},
          {0, "", true},
          {11, "Visit our Twitter", false},
          {12, "Visit our Facebook", false}}},
        {&controls().optionsMenu(),
         {{1920, "Input/Output", false},
          {0, "", true},
          {203, "Visit Online Manual", false},
          {205, "About", false}}}};
    for (const auto& [menu, expected] : menus)
    {
        const auto lines = GuiTest::menuLines(*menu);
        // A failed size check has to end the test, since the loop indexes expected by the number
        // of lines found.
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].isSeparator, expected[i].separator) << i;
            if (expected[i].separator)
                continue;
            EXPECT_EQ(lines[i].id, expected[i].id);
            EXPECT_EQ(lines[i].text.toStdString(), expected[i].text);
            EXPECT_TRUE(lines[i].isEnabled);
            EXPECT_FALSE(lines[i].isTicked);
        }
    }
}

TEST_F(EditorMenusTest, InputOutputSwitchesThePageBothWaysAndTheTickFollows)
{
    open();
    for (const int expectedPage : {2, 1, 2})
    {
        chooseOption(1920);
        EXPECT_EQ(showsInputOutputPage(), expectedPage == 2);
        EXPECT_EQ(processor.getActivePage(), expectedPage);
        EXPECT_EQ(inputOutputTicked(), expectedPage == 2);
    }
}

TEST_F(EditorMenusTest, TheSwitchGoesFromThePageShown)
{
    // A foreign page number opens page 1, and the switch goes to page 2 from there.
    for (const int stored : {0, 3, -1})
    {
        SCOPED_TRACE(stored);
        processor.setActivePage(stored);
        open();
        EXPECT_FALSE(showsInputOutputPage());
        EXPECT_FALSE(inputOutputTicked());
        chooseOption(1920);
        EXPECT_TRUE(showsInputOutputPage());
        EXPECT_EQ(processor.getActivePage(), 2);
        close();
    }

    // A host restore while the window shows page 2 does not change what the next switch does.
    open();
    ASSERT_TRUE(showsInputOutputPage());
    // The window still shows page 2 while the processor now holds 1. Switching from the page shown
    // gives 1; switching from the stored number would give 2.
    processor.setActivePage(1);
    chooseOption(1920);
    EXPECT_FALSE(showsInputOutputPage());
    EXPECT_EQ(processor.getActivePage(), 1);
}

TEST_F(EditorMenusTest, EachResultDoesWhatItsItemSays)
{
    open();
    struct Case
    {
        const char* opener;
        int result;
        const char* url; // empty: none opened
        bool about;
        int page;
    };
    // Input/Output from the options button comes last because nothing sets the page back to 1
    // between cases. The same id under another button, such as 1920 under logo or randomize, must
    // do nothing.
    for (const auto& c :
         {Case{"logo", 10, WebLinks::website, false, 1}, Case{"logo", 11, WebLinks::twitter, false, 1},
          Case{"logo", 12, WebLinks::facebook, false, 1}, Case{"logo", 0, "", false, 1},
          Case{"logo", 1920, "", false, 1}, Case{"logo", 205, "", false, 1}, Case{"options", 0, "", false, 1},
          Case{"options", 203, WebLinks::manual, false, 1}, Case{"options", 205, "", true, 1},
          Case{"options", 10, "", false, 1}, Case{"options", 999, "", false, 1},
          Case{"randomize", 1920, "", false, 1}, Case{"options", 1920, "", false, 2}})
    {
        SCOPED_TRACE(std::string(c.opener) + " " + std::to_string(c.result));
        links.urls.clear();
        controls().aboutWindow().setVisible(false);
        auto& opener = std::string(c.opener) == "logo"      ? controls().logoButton()
                       : std::string(c.opener) == "options" ? controls().optionsButton()
                                                            : controls().randomizeButton();
        choose(opener, c.result);

        // Comparing whole lists also catches a link opened twice.
        EXPECT_EQ(links.urls,
                  std::string(c.url).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
        EXPECT_EQ(controls().aboutWindow().isVisible(), c.about);
        EXPECT_EQ(processor.getActivePage(), c.page);
        EXPECT_EQ(inputOutputTicked(), c.page == 2);
        EXPECT_EQ(GuiTest::menuLines(controls().optionsMenu()).size(), 4u);
    }
}

TEST_F(EditorMenusTest, AChoiceThatArrivesAfterTheEditorClosedDoesNothing)
{
    open();
    // Both callbacks are fetched while the window is open and called after it has gone. With a
    // live editor, 1920 would switch to page 2 and 10 would open the website.
    auto optionsCallback = controls().toolbarMenuCallback(controls().optionsButton());
    auto logoCallback = controls().toolbarMenuCallback(controls().logoButton());
    close();

    optionsCallback(1920);
    logoCallback(10);
    optionsCallback(0);

    EXPECT_EQ(processor.getActivePage(), 1);
    EXPECT_TRUE(links.urls.empty());
}
