/*
 * Keeps one lock flag and a popup menu in step, and decides which mouse presses open that menu. A
 * press goes through takeLockMenuPress, which marks it as swallowed and may show the menu; the
 * chosen id comes back later to applyLockMenuResult, which sets the flag and rebuilds the menu or
 * broadcasts a message. The menu launcher and the modifier query sit in function-local statics, so
 * all instances share them.
 */
#include "RandomLockable.h"

#include "EmbeddedImages.h"

#include <BrasswickImages.h>

namespace
{
RandomLockable::MenuLauncher& menuLauncher()
{
    static RandomLockable::MenuLauncher launcher;
    return launcher;
}

RandomLockable::ModifierSource& modifierSource()
{
    static RandomLockable::ModifierSource source;
    return source;
}

bool isRightOrCtrl(juce::ModifierKeys mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}
} // namespace

RandomLockable::RandomLockable(juce::Component& ownerComponent)
    : owner(ownerComponent),
      lockedIcon(EmbeddedImages::get(BrasswickImages::lockedIcon_png, BrasswickImages::lockedIcon_pngSize)),
      unlockedIcon(
          EmbeddedImages::get(BrasswickImages::unlockedIcon_png, BrasswickImages::unlockedIcon_pngSize))
{
    // Until the editor sets the lock, the menu holds the lock item alone.
    randomLockMenu.addItem(lockItem, "Lock Random", true, false, unlockedIcon);
}

RandomLockable::~RandomLockable()
{
    // This closes every open popup menu of the application, not just this one.
    juce::PopupMenu::dismissAllActiveMenus();
}

void RandomLockable::buildMenu(bool locked)
{
    randomLockMenu.clear();
    randomLockMenu.addSectionHeader("Randomizer");
    // The text names the action while the icon shows the present state: a locked widget offers
    // Unlock Random beside the locked icon.
    if (locked)
        randomLockMenu.addItem(unlockItem, "Unlock Random", true, false, lockedIcon);
    else
        randomLockMenu.addItem(lockItem, "Lock Random", true, false, unlockedIcon);
    randomLockMenu.addSeparator();
    randomLockMenu.addItem(lockAllItem, "Lock All");
    randomLockMenu.addItem(unlockAllItem, "Unlock All");
}

void RandomLockable::setRandomLock(bool locked)
{
    buildMenu(locked);
    randomLocked = locked;
}

void RandomLockable::applyLockMenuResult(int result)
{
    switch (result)
    {
    case lockItem: setRandomLock(true); break;
    case unlockItem: setRandomLock(false); break;
    // The two broadcasts leave this widget's own flag as it is; a listener has to act on them.
    case lockAllItem: sendActionMessage("lockAll"); break;
    case unlockAllItem: sendActionMessage("unLockAll"); break;
    default: break;
    }
}

void RandomLockable::showRandomLockMenu()
{
    // The menu outlives the press; its answer must not reach a widget deleted meanwhile.
    juce::Component::SafePointer<juce::Component> alive(&owner);
    // The callback uses this but tests only the owner, so this object must live at least as long
    // as the owner.
    auto onResult = [alive, this](int result)
    {
        if (alive != nullptr)
            applyLockMenuResult(result);
    };

    if (auto& launcher = menuLauncher())
        launcher(randomLockMenu, std::move(onResult));
    else
        randomLockMenu.showMenuAsync(juce::PopupMenu::Options(), std::move(onResult));
}

void RandomLockable::setMenuLauncher(MenuLauncher launcher)
{
    menuLauncher() = std::move(launcher);
}

void RandomLockable::setModifierSource(ModifierSource source)
{
    modifierSource() = std::move(source);
}

juce::ModifierKeys RandomLockable::realtimeModifiers()
{
    if (auto& source = modifierSource())
        return source();
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

bool RandomLockable::isLockMenuPress(const juce::MouseEvent& e) const
{
    return isRightOrCtrl(e.mods) || isRightOrCtrl(realtimeModifiers());
}

bool RandomLockable::isAltPress(const juce::MouseEvent& e) const
{
    return e.mods.isAltDown() || realtimeModifiers().isAltDown();
}

bool RandomLockable::endSwallowedPress() noexcept
{
    // Reads and clears in one step, so a second call for the same press returns false.
    const bool was = swallowingPress;
    swallowingPress = false;
    return was;
}

bool RandomLockable::takeLockMenuPress(const juce::MouseEvent& e)
{
    // Clears a mark left by an earlier press whose end was never reported.
    swallowingPress = false;
    if (!isLockMenuPress(e))
        return false;

    beginSwallowedPress();
    if (randomLockMenuEnabled)
        showRandomLockMenu();
    return true;
}
