/*
 * Checks the random-lock menu of the knob and the image button through one typed suite, so both
 * widgets have to give the same menus, state and messages. A test brings a fresh widget to one of
 * three menu forms, opens the menu with a simulated right press and answers through the recorder's
 * saved callback. Menus are compared as text. Action messages arrive asynchronously, so the queue
 * is pumped before they are read. The last test opens a real popup and needs a display.
 */
#include "GuiTestSupport.h"

#include <FilmStripSlider.h>
#include <ImageButtonW.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
enum class Form
{
    initial,
    unlocked,
    locked
};

// The menu's lines as text: "[4 Lock Random icon]" and so on; "-" a separator, "#" a header.
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (const auto& line : GuiTest::menuLines(menu))
    {
        if (line.isSeparator)
            parts.add("-");
        else if (line.isHeader)
            parts.add("# " + line.text);
        else
            parts.add(juce::String(line.id) + " " + line.text + (line.hasIcon ? " icon" : "") +
                      (line.isEnabled ? "" : " disabled") + (line.isTicked ? " ticked" : ""));
    }
    return parts.joinIntoString(" | ");
}

const juce::String initialMenu = "4 Lock Random icon";
const juce::String unlockedMenu = "# Randomizer | 4 Lock Random icon | - | 6 Lock All | 7 Unlock All";
const juce::String lockedMenu = "# Randomizer | 5 Unlock Random icon | - | 6 Lock All | 7 Unlock All";

const juce::String& menuFor(Form form)
{
    return form == Form::initial ? initialMenu : form == Form::unlocked ? unlockedMenu : lockedMenu;
}

template <typename Widget> class LockMenu : public testing::Test
{
protected:
    void bringTo(Form form)
    {
        // The initial form is the one before any setRandomLock call and cannot be reached again:
        // even setRandomLock(false) builds the full menu with its header.
        if (form != Form::initial)
            widget->setRandomLock(form == Form::locked);
    }

    // Opens the menu through a lock-menu press and closes it with a choice.
    void choose(int result)
    {
        widget->randomLockMenuEnabled = true;
        const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
        widget->mouseDown(GuiTest::mouseEvent(*widget, right));
        widget->mouseUp(GuiTest::mouseEvent(*widget, {}));
        // The count is compared with exactly 1, so a test that opens the menu more than once has
        // to reset launches between the rounds.
        ASSERT_EQ(menus.launches, 1);
        EXPECT_EQ(describe(menus.lastMenu), describe(widget->getRandomLockMenu()));
        menus.choose(result);
        GuiTest::pumpMessages(20);
    }

    // Declared first, so the launcher is in place before the widget exists and is removed after
    // the widget is gone.
    GuiTest::MenuRecorder menus;
    std::unique_ptr<Widget> widget = std::make_unique<Widget>();
    GuiTest::ActionRecorder actions;

    void SetUp() override { widget->addActionListener(&actions); }
};

using Widgets = testing::Types<FilmStripSlider, ImageButtonW>;
TYPED_TEST_SUITE(LockMenu, Widgets);
} // namespace

TYPED_TEST(LockMenu, StartsWithTheLockItemAlone)
{
    EXPECT_EQ(describe(this->widget->getRandomLockMenu()), initialMenu);
    EXPECT_FALSE(this->widget->randomLocked);
    EXPECT_FALSE(this->widget->randomLockMenuEnabled);
}

TYPED_TEST(LockMenu, SetRandomLockBuildsTheFullForms)
{
    this->widget->setRandomLock(true);
    EXPECT_EQ(describe(this->widget->getRandomLockMenu()), lockedMenu);
    EXPECT_TRUE(this->widget->randomLocked);
    this->widget->setRandomLock(false);
    EXPECT_EQ(describe(this->widget->getRandomLockMenu()), unlockedMenu);
    EXPECT_FALSE(this->widget->randomLocked);
}

TYPED_TEST(LockMenu, EveryResultOnEveryForm)
{
    struct Expect
    {
        int result;
        // empty: the menu stays as it was
        juce::String menu;
        int locked; // -1 unchanged
        juce::String message;
    };
    // Results 4 and 5 set the state rather than flip it: 4 on the locked form, whose menu offers
    // no item 4, still ends locked. 0 is a dismissed menu, and 1, -1 and 1920 belong to no item,
    // so they change nothing.
    const Expect table[] = {
        {0, {}, -1, {}},          {4, lockedMenu, 1, {}}, {5, unlockedMenu, 0, {}}, {6, {}, -1, "lockAll"},
        {7, {}, -1, "unLockAll"}, {1, {}, -1, {}},        {-1, {}, -1, {}},         {1920, {}, -1, {}},
    };
    for (const auto form : {Form::initial, Form::unlocked, Form::locked})
    {
        for (const auto& e : table)
        {
            this->menus.launches = 0;
            this->actions.messages.clear();
            // A new widget for each of the 3 x 8 combinations, because the previous choice has
            // changed the lock state and the menu form.
            this->widget = std::make_unique<TypeParam>();
            this->widget->addActionListener(&this->actions);
            this->bringTo(form);
            const bool lockedBefore = this->widget->randomLocked;

            this->choose(e.result);

            const auto context =
                "form " + std::to_string(static_cast<int>(form)) + ", result " + std::to_string(e.result);
            EXPECT_EQ(describe(this->widget->getRandomLockMenu()), e.menu.isEmpty() ? menuFor(form) : e.menu)
                << context;
            EXPECT_EQ(this->widget->randomLocked, e.locked < 0 ? lockedBefore : e.locked == 1) << context;
            EXPECT_EQ(this->actions.messages.joinIntoString(","), e.message) << context;
        }
    }
}

TYPED_TEST(LockMenu, AChoiceArrivingAfterTheWidgetIsGoneTouchesNothing)
{
    this->widget->randomLockMenuEnabled = true;
    // Opened directly, without a press, so no mouse-up is owed to the widget that is about to be
    // deleted.
    this->widget->showRandomLockMenu();
    ASSERT_EQ(this->menus.launches, 1);
    this->widget.reset();
    for (const int result : {4, 5, 6, 7})
    {
        // Copied rather than consumed through choose(), so the same stale callback can be tried
        // with all four results that would act on a living widget.
        auto callback = this->menus.lastCallback;
        callback(result);
    }
    // Gives a message sent by mistake the time to arrive; without it the list would be empty
    // either way.
    GuiTest::pumpMessages(20);
    EXPECT_TRUE(this->actions.messages.isEmpty());
}

TYPED_TEST(LockMenu, NoMenuWithoutTheFlag)
{
    const auto ctrl =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // randomLockMenuEnabled is left at its initial false.
    this->widget->mouseDown(GuiTest::mouseEvent(*this->widget, ctrl));
    this->widget->mouseUp(GuiTest::mouseEvent(*this->widget, {}));
    EXPECT_EQ(this->menus.launches, 0);
}

TEST(LockMenuOnScreen, WidgetDeletedWhileItsRealMenuIsOpen)
{
    if (!GuiTest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    GuiTest::ActionRecorder actions;
    // No MenuRecorder exists in this test, so the launcher hook is not redirected and a real popup
    // window opens.
    auto knob = std::make_unique<FilmStripSlider>();
    knob->setBounds(0, 0, 60, 60);
    knob->addToDesktop(0);
    knob->setVisible(true);
    knob->addActionListener(&actions);
    knob->randomLockMenuEnabled = true;
    knob->setRandomLock(false);

    knob->showRandomLockMenu();
    GuiTest::pumpMessages(50);
    knob.reset(); // dismisses the open menu, whose answer then finds no widget
    GuiTest::pumpMessages(50);
    EXPECT_TRUE(actions.messages.isEmpty());
    // The call returns true when it had a menu to close, so false shows that deleting the knob had
    // already taken its menu down.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}
