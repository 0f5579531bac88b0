#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// The settings element: a tag and its attributes in document order, no children and no text.
// Host state chunks and preset files are stored interfaces that live on in projects and
// folders, so this class writes their bytes itself (juce::XmlElement would add a declaration
// to the chunk and print numbers differently), and reads them with a strict, non-recursive
// parser, because the bytes come from files anyone may have written.
class SettingsXml
{
public:
    static constexpr juce::uint32 chunkMagic = 0x21324356;
    // Far above anything we write; bounds the memory and time an untrusted input can cost.
    static constexpr size_t maxChunkTextBytes = 1 << 20;
    static constexpr juce::int64 maxPresetFileBytes = 64 * 1024;
    static constexpr int maxAttributes = 256;
    static constexpr int presetLineWrapLength = 60;

    SettingsXml() = default;
    explicit SettingsXml(const juce::String& tagName);

    // The tag for a processor name: the name without blanks, then "_SETTINGS".
    static juce::String tagFor(const juce::String& processorName);

    const juce::String& getTagName() const noexcept { return tag; }
    bool hasTagName(const juce::String& name) const { return tag.equalsIgnoreCase(name); }

    int getNumAttributes() const noexcept { return static_cast<int>(attributes.size()); }
    juce::String getAttributeName(int index) const;
    juce::String getAttributeValue(int index) const;
    // The value of the attribute with exactly this name, if there is one.
    std::optional<juce::String> findAttribute(const juce::String& name) const;
    void addAttribute(const juce::String& name, const juce::String& value);

    // The element alone on one line: "<tag a="v" .../>".
    juce::String toSingleLineText() const;
    // Magic, text length, the single-line text and a zero byte; replaces the block's content.
    void writeChunk(juce::MemoryBlock& dest) const;
    // Declaration, an empty line, the element with its attributes wrapped; CR LF line ends.
    juce::String toPresetFileText() const;

    // Nothing when the chunk is short, has another magic, a length field of 0 or less or
    // beyond the bytes given, or text that is not one well-formed settings element.
    static std::optional<SettingsXml> fromChunk(const void* data, int sizeInBytes);
    // Parses UTF-8 text holding one element without children (an optional declaration,
    // comments and white space around it); anything else gives nothing.
    static std::optional<SettingsXml> parse(const char* utf8, size_t numBytes);

    // Reads a preset file as text from a regular file of bounded size and parses it.
    static std::optional<SettingsXml> readPresetFile(const juce::File& file);
    // Writes the preset file text to a temporary file beside the target and moves it over the
    // target, so that a failed save leaves neither an empty nor a partial preset behind.
    static juce::Result writePresetFile(const juce::File& target, const SettingsXml& settings);

    // A number as the settings element stores it: 20 significant digits, general form, a point
    // as the decimal separator in every locale.
    static juce::String numberText(double value);
    // An attribute value escaped for the element text, which is therefore pure ASCII.
    static juce::String escape(const juce::String& value);

    // The leading decimal number of a text (white space, sign, digits, point, exponent; also
    // "nan" and "inf"); 0 when the text starts with none.
    static double readNumber(const juce::String& text);
    // True when the first character that is not white space is 1, t, y, T or Y.
    static bool readBool(const juce::String& text);
    // A parameter value from its text: non-finite values give nothing, others are clamped to
    // the normalised range.
    static std::optional<float> readParameterValue(const juce::String& text);
    // The editor page from its text: non-finite values give nothing, others are truncated
    // toward zero within the range of int.
    static std::optional<int> readPage(const juce::String& text);

private:
    juce::String tag;
    std::vector<std::pair<juce::String, juce::String>> attributes;
};
