#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;

    // The real-time query reads the X server; tests set the state they want instead.
    GuiTest::setRealtimeModifiers({});
    if (GuiTest::hasDisplay())
        GuiTest::installLenientXErrorHandler();

    return RUN_ALL_TESTS();
}
