#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The About overlay: dims the editor and shows a panel with the logo, the product name and
// version, credits, support and copyright notices. Any press on it hides it.
class AboutWindow : public juce::Component, public juce::Button::Listener
{
public:
    AboutWindow();
    ~AboutWindow() override;

    void loadImages();
    void layoutPanel();

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // "Version: <version> (<platform> <bits> Bits)".
    static juce::String makeVersionText(const juce::String& version, const juce::String& platform,
                                        int pointerBits);
    // The platform this build is for: "Win", "Linux" or "Mac".
    static juce::String buildPlatformName();

    const juce::String& getVersionText() const noexcept { return versionText; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return {panelX, panelY, panelWidth, panelHeight}; }
    const juce::ImageComponent& getLogoComponent() const noexcept { return logoComponent; }
    juce::ImageButton& getCloseButton() noexcept { return closeButton; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getCreditsLabel() const noexcept { return creditsLabel; }
    const juce::Label& getSupportLabel() const noexcept { return supportLabel; }
    const juce::Label& getCopyrightLabel() const noexcept { return copyrightLabel; }

    static const char* const creditsText;
    static const char* const supportText;
    static const char* const copyrightText;

private:
    juce::Image logoImage;
    juce::ImageComponent logoComponent;
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label copyrightLabel;
    juce::Label creditsLabel;
    juce::Label supportLabel;
    juce::Image closeImage;
    juce::ImageButton closeButton;
    juce::String versionText;
    int panelWidth = 266;
    int panelHeight = 320;
    int panelX = 1;
    int panelY = 1;
};
