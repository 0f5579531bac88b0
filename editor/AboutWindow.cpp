/*
 * Fills an overlay with a fixed-size panel of logo, close button and five labels, and hides it on
 * a press. The constructor prepares the version text and images and lays the panel out once at its
 * default origin. A later resize centres the origin and runs the same layout again, so layoutPanel
 * has to be repeatable. Painting takes its rectangle from the same origin and size, which keeps
 * backdrop and children aligned.
 */
#include "AboutWindow.h"

#include "EmbeddedImages.h"
#include "PanelStyle.h"

#include <BrasswickImages.h>

namespace
{
const juce::Colour textColour(0xFFB5BAC0);
} // namespace

const char* const AboutWindow::creditsText = "\n"
                                             "- Credits -\n"
                                             "Programming: Elias Marwood\n"
                                             "Design: Nora Halvik (Nordlys)"
                                             "\n\n\n\n\n\n";

const char* const AboutWindow::supportText = "Please review the licence (GNU GPL)\n"
                                             " and find support at www.morvendale.com";

const char* const AboutWindow::copyrightText = "Copyright (c) 2026 Morvendale. GPL v3+";

juce::String AboutWindow::makeVersionText(const juce::String& version, const juce::String& platform,
                                          int pointerBits)
{
    // Version 1.2.0 on a 64-bit Windows build reads "Version: 1.2.0 (Win 64 Bits)".
    return "Version: " + version + " (" + platform + " " + juce::String(pointerBits) + " Bits)";
}

juce::String AboutWindow::buildPlatformName()
{
#if JUCE_WINDOWS
    return "Win";
#elif JUCE_MAC
    return "Mac";
#elif JUCE_LINUX
    return "Linux";
#else
    return "Unknown";
#endif
}

AboutWindow::AboutWindow()
{
    panelWidth = 266;
    panelHeight = 320;
    // An 8-byte pointer gives 64. The text has to exist before layoutPanel, which copies it into
    // the label.
    versionText =
        makeVersionText(JucePlugin_VersionString, buildPlatformName(), static_cast<int>(sizeof(void*) * 8));
    loadImages();
    layoutPanel();
    repaint();
    setAlwaysOnTop(true);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::loadImages()
{
    logoImage = EmbeddedImages::get(BrasswickImages::aboutLogo_png, BrasswickImages::aboutLogo_pngSize);
    closeImage =
        EmbeddedImages::get(BrasswickImages::aboutCloseButton_png, BrasswickImages::aboutCloseButton_pngSize);
}

void AboutWindow::layoutPanel()
{
    const int x = panelX;
    const int y = panelY;
    const int w = panelWidth;

    auto show = [this](juce::Component& child) { PanelStyle::showChild(*this, child); };

    show(logoComponent);
    logoComponent.setImage(logoImage);
    // The logo is 20 pixels wider than the 266-pixel panel, so it overhangs both sides. The cast
    // drops the fraction: x = 67 gives 57.5 and then 57.
    logoComponent.setBounds(static_cast<int>(x - 9.5), y + 13, 286, 68);
    // Presses on the logo fall through to this window, whose mouseDown hides it; the labels below
    // do the same.
    logoComponent.setInterceptsMouseClicks(false, false);

    show(closeButton);
    closeButton.setImages(false, true, true, closeImage, 1.0f, juce::Colours::transparentBlack, closeImage,
                          0.8f, juce::Colours::transparentBlack, closeImage, 1.0f,
                          juce::Colours::transparentBlack, 0.0f);
    // The 18-pixel button straddles the panel's top right corner: half its width lies outside the
    // right edge and 8 pixels lie above the top.
    closeButton.setBounds(x + w - 9, y - 8, 18, 18);
    // Layout runs again on each resize; removing first leaves exactly one registration.
    closeButton.removeListener(this);
    closeButton.addListener(this);
    // Reacts on the press, as the rest of the overlay does, instead of waiting for the release.
    closeButton.setTriggeredOnMouseDown(true);

    struct LabelSetup
    {
        juce::Label& label;
        juce::Rectangle<int> bounds;
        const char* style;
        float height;
        juce::String text;
    };
    const LabelSetup labels[] = {
        {titleLabel, {x, y + 88, w, 21}, "Bold", 13.0f, "Brasswick"},
        {versionLabel, {x, y + 108, w, 21}, "Regular", 12.0f, versionText},
        {creditsLabel, {x, y + 148, w, 60}, "Bold", 15.0f, creditsText},
        {supportLabel, {x, y + 223, w, 60}, "Regular", 14.0f, supportText},
        {copyrightLabel, {x, y + 288, w, 21}, "Regular", 12.0f, copyrightText},
    };
    for (const auto& setup : labels)
    {
        show(setup.label);
        setup.label.setBounds(setup.bounds);
        setup.label.setJustificationType(juce::Justification::centred);
        setup.label.setColour(juce::Label::textColourId, textColour);
        setup.label.setFont(PanelStyle::font(setup.style, setup.height));
        setup.label.setText(setup.text, juce::dontSendNotification);
        setup.label.setInterceptsMouseClicks(false, false);
    }
}

void AboutWindow::mouseDown(const juce::MouseEvent&)
{
    setVisible(false);
}

void AboutWindow::buttonClicked(juce::Button* button)
{
    if (button == &closeButton)
        setVisible(false);
}

void AboutWindow::resized()
{
    // The new origin must be stored before layoutPanel, which positions each child relative to it.
    const auto origin = PanelStyle::centredOrigin(getLocalBounds(), panelWidth, panelHeight);
    panelX = origin.x;
    panelY = origin.y;
    layoutPanel();
}

void AboutWindow::paint(juce::Graphics& g)
{
    PanelStyle::paintBackdrop(g, getPanelBounds());
}
