#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "Randomizer" lock menu shared by the knob and the button: the lock flag, the menu in its
// three forms, what a menu choice does, and the press rule (right button or ctrl opens the
// menu where enabled and is otherwise ignored; the whole press is kept from the widget).
class RandomLockable : public juce::ActionBroadcaster
{
public:
    enum MenuItem
    {
        lockItem = 4,
        unlockItem = 5,
        lockAllItem = 6,
        unlockAllItem = 7
    };

    // Shows a menu and calls back once with the chosen item id, or 0 when it is dismissed.
    using MenuLauncher = std::function<void(const juce::PopupMenu&, std::function<void(int)>)>;
    // The keys and buttons held right now.
    using ModifierSource = std::function<juce::ModifierKeys()>;

    explicit RandomLockable(juce::Component& owner);
    ~RandomLockable() override;

    // Read and written directly by the editor.
    bool randomLockMenuEnabled = false;
    bool randomLocked = false;

    // Rebuilds the menu in the locked or unlocked form and sets the flag.
    void setRandomLock(bool locked);
    // Shows the menu; the choice is applied when it closes, unless the widget is gone by then.
    void showRandomLockMenu();
    // What a menu choice does: 4 and 5 lock and unlock this widget, 6 and 7 ask the editor
    // to lock or unlock every control; 0 (dismissed) and any other id do nothing.
    void applyLockMenuResult(int result);

    const juce::PopupMenu& getRandomLockMenu() const noexcept { return randomLockMenu; }

    // Process-wide replacements for tests; an empty function restores the default
    // (showMenuAsync at the mouse position, and the real-time modifier query).
    static void setMenuLauncher(MenuLauncher launcher);
    static void setModifierSource(ModifierSource source);

protected:
    // Both the event's own modifiers and the real-time state count: a fast right click can
    // read as no button in the real-time state.
    bool isLockMenuPress(const juce::MouseEvent& e) const;
    bool isAltPress(const juce::MouseEvent& e) const;

    // A press the widget's base class must never see, from its down to its up.
    void beginSwallowedPress() noexcept { swallowingPress = true; }
    bool isSwallowingPress() const noexcept { return swallowingPress; }
    // Ends the press; true when it was a swallowed one.
    bool endSwallowedPress() noexcept;

    // Starts a right or ctrl press: swallows it and opens the menu where enabled. False for
    // any other press, which the widget handles itself.
    bool takeLockMenuPress(const juce::MouseEvent& e);

private:
    void buildMenu(bool locked);
    static juce::ModifierKeys realtimeModifiers();

    juce::Component& owner;
    juce::PopupMenu randomLockMenu;
    juce::Image lockedIcon;
    juce::Image unlockedIcon;
    bool swallowingPress = false;
};
