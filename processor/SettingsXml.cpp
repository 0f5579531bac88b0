/*
 * Converts the settings element between its attribute list and two stored forms, a binary chunk
 * and a preset file, and turns attribute texts into numbers, switches and pages. Both readers
 * check their container and size first and then share parse, which validates all bytes before a
 * Cursor moves forward through them once. A failure at any step there gives an empty optional
 * instead of a partly filled object. Both writers pass values through escape, whose character
 * references readReference decodes again. The number readers work on the attribute text
 * afterwards, so a malformed number does not make the element itself unreadable.
 */
#include "SettingsXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
bool isXmlSpace(unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Looser than XML, since a digit, point or hyphen may also come first. Bytes from 0x80 up are
// accepted one by one, which keeps multi-byte characters whole because the text has already been
// checked as UTF-8.
bool isNameChar(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.' || c >= 0x80;
}

bool isValidUtf8(const unsigned char* s, size_t n) noexcept
{
    // Indexed by sequence length, this holds the lowest code that needs that many bytes. It
    // exposes overlong forms: C0 AF decodes to 0x2F, below the 0x80 required for two bytes, and is
    // refused.
    static constexpr juce::uint32 smallestCodeFor[] = {0, 0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < n)
    {
        const unsigned char lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint32 code = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            length = 2;
            code = lead & 0x1fu;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            length = 3;
            code = lead & 0x0fu;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            length = 4;
            code = lead & 0x07u;
        }
        else
            return false;

        // Subtracting keeps the test free of overflow, as i is below n here. A sequence cut off by
        // the end of the text is refused before its missing bytes are read.
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3fu);
        }
        if (code < smallestCodeFor[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

bool isUnicodeScalar(juce::uint32 code) noexcept
{
    return code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
}

// The code must be a Unicode scalar value, which readReference checks first. U+00E9, for example,
// becomes C3 A9: the top bits give 0xC0 | 3 and the low six bits 0x80 | 0x29.
void appendUtf8(std::string& out, juce::uint32 code)
{
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
    else
    {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

juce::String fromUtf8(const std::string& bytes)
{
    return juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
}

juce::uint32 readLittleEndian(const unsigned char* p) noexcept
{
    return static_cast<juce::uint32>(p[0]) | (static_cast<juce::uint32>(p[1]) << 8) |
           (static_cast<juce::uint32>(p[2]) << 16) | (static_cast<juce::uint32>(p[3]) << 24);
}

// Shifting makes the stored order independent of the host's byte order, and p needs no alignment.
void writeLittleEndian(unsigned char* p, juce::uint32 v) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xffu);
}

// A position in the text being parsed; reading past the end yields 0, which the text never
// holds (control characters are refused before parsing).
struct Cursor
{
    const char* pos;
    const char* end;

    bool atEnd() const noexcept { return pos == end; }
    size_t remaining() const noexcept { return static_cast<size_t>(end - pos); }
    // Because the end reads as 0, callers can compare against an expected character without
    // testing for the end first.
    unsigned char peek(size_t ahead = 0) const noexcept
    {
        return remaining() > ahead ? static_cast<unsigned char>(pos[ahead]) : 0;
    }
    bool startsWith(std::string_view s) const noexcept
    {
        return remaining() >= s.size() && std::memcmp(pos, s.data(), s.size()) == 0;
    }
    bool skipPast(std::string_view s) noexcept
    {
        const auto found = std::search(pos, end, s.begin(), s.end());
        // On failure the position stays where it was; on success it lies just behind the text
        // found.
        if (found == end)
            return false;
        pos = found + s.size();
        return true;
    }
    bool skipSpace() noexcept
    {
        const auto start = pos;
        while (!atEnd() && isXmlSpace(peek()))
            ++pos;
        return pos != start;
    }
};

// White space and comments, and before the element also the declaration.
bool skipMisc(Cursor& c, bool allowProcessingInstructions)
{
    for (;;)
    {
        c.skipSpace();
        if (c.startsWith("<!--"))
        {
            // The opening mark is stepped over first so that its own hyphens cannot serve as the
            // end: "<!-->" is an unclosed comment.
            c.pos += 4;
            if (!c.skipPast("-->"))
                return false;
        }
        else if (allowProcessingInstructions && c.startsWith("<?"))
        {
            // The content is skipped unread, so an encoding named in the declaration has no
            // effect; the text is taken as UTF-8 regardless.
            c.pos += 2;
            if (!c.skipPast("?>"))
                return false;
        }
        else
        {
            return true;
        }
    }
}

// Replaces the content of name, and fails when no name character stands at the position.
bool readName(Cursor& c, std::string& name)
{
    const auto start = c.pos;
    while (!c.atEnd() && isNameChar(c.peek()))
        ++c.pos;
    name.assign(start, c.pos);
    return !name.empty();
}

bool startsWithIgnoringCase(const Cursor& c, std::string_view s) noexcept
{
    if (c.remaining() < s.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        // Only the text is lowered, so s must be given in lower case. The conversion covers ASCII
        // letters alone and does not depend on the locale.
        auto ch = c.peek(i);
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<unsigned char>(ch + ('a' - 'A'));
        if (ch != static_cast<unsigned char>(s[i]))
            return false;
    }
    return true;
}

// One reference after its ampersand: a predefined entity (any letter case, as the framework
// reads them) or a character reference to a Unicode scalar value other than 0.
bool readReference(Cursor& c, std::string& out)
{
    static constexpr std::pair<std::string_view, char> predefined[] = {
        {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};
    for (const auto& [name, character] : predefined)
    {
        // The names include their semicolon, so "&amp" without one matches nothing here and then
        // fails the test for '#'.
        if (startsWithIgnoringCase(c, name))
        {
            c.pos += name.size();
            out += character;
            return true;
        }
    }

    if (c.peek() != '#')
        return false;
    ++c.pos;

    const bool hex = c.peek() == 'x' || c.peek() == 'X';
    if (hex)
        ++c.pos;

    juce::uint32 code = 0;
    int numDigits = 0;
    for (;; ++c.pos)
    {
        const auto ch = c.peek();
        const int digit = juce::CharacterFunctions::getHexDigitValue(ch);
        if (digit < 0 || (!hex && digit > 9))
            break;
        // Leading zeros count towards the eight digits, so "&#65;" gives "A" but the same number
        // padded to nine digits is refused.
        if (++numDigits > 8)
            return false;
        code = code * (hex ? 16u : 10u) + static_cast<juce::uint32>(digit);
        // Testing after each digit keeps the next multiplication far inside 32 bits.
        if (code > 0x10ffff)
            return false;
    }

    // This also catches a wrong digit: in "&#6A;" the loop stops at the A, which is not the
    // semicolon.
    if (numDigits == 0 || c.peek() != ';' || code == 0 || !isUnicodeScalar(code))
        return false;
    ++c.pos;
    appendUtf8(out, code);
    return true;
}

// Appends the decoded text to value, which the caller passes in empty. White space inside the
// quotes is kept as it stands, without the conversion to blanks that XML prescribes for
// attributes.
bool readQuotedValue(Cursor& c, std::string& value)
{
    const auto quote = c.peek();
    if (quote != '"' && quote != '\'')
        return false;
    ++c.pos;

    for (;;)
    {
        if (c.atEnd())
            return false;
        const auto ch = c.peek();
        if (ch == quote)
        {
            ++c.pos;
            return true;
        }
        if (ch == '<')
            return false;
        // The position moves on before the branch because readReference expects to start behind
        // the ampersand.
        ++c.pos;
        if (ch == '&')
        {
            if (!readReference(c, value))
                return false;
        }
        else
        {
            value += static_cast<char>(ch);
        }
    }
}

bool moveOver(const juce::File& source, const juce::File& target)
{
#if JUCE_WINDOWS
    return source.replaceFileIn(target);
#else
    // rename replaces the target in one step; the framework's move would fall back to deleting
    // the target and copying, which is neither atomic nor limited to files.
    return std::rename(source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
}

bool isRegularFile(const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    // A named pipe or a device under a preset's name would block or never end.
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a regular file is accepted; a missing file makes
    // the call fail and gives false.
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}
} // namespace

SettingsXml::SettingsXml(const juce::String& tagName) : tag(tagName) {}

// For example, "My Amp" becomes "MyAmp_SETTINGS"; the blank has to go because it would end the tag
// name when the element is read.
juce::String SettingsXml::tagFor(const juce::String& processorName)
{
    return processorName.removeCharacters(" ") + "_SETTINGS";
}

juce::String SettingsXml::getAttributeName(int index) const
{
    return juce::isPositiveAndBelow(index, getNumAttributes()) ? attributes[static_cast<size_t>(index)].first
                                                               : juce::String();
}

juce::String SettingsXml::getAttributeValue(int index) const
{
    return juce::isPositiveAndBelow(index, getNumAttributes()) ? attributes[static_cast<size_t>(index)].second
                                                               : juce::String();
}

std::optional<juce::String> SettingsXml::findAttribute(const juce::String& name) const
{
    // The comparison respects letter case, unlike hasTagName. addAttribute does not look for
    // duplicates, so with two equal names the first one counts.
    for (const auto& [attributeName, value] : attributes)
        if (attributeName == name)
            return value;
    return std::nullopt;
}

void SettingsXml::addAttribute(const juce::String& name, const juce::String& value)
{
    attributes.emplace_back(name, value);
}

juce::String SettingsXml::toSingleLineText() const
{
    // Tag and attribute names are written unescaped, so they must consist of characters that
    // isNameChar accepts or the text cannot be parsed again.
    std::string out = "<" + tag.toStdString();
    for (const auto& [name, value] : attributes)
        out += " " + name.toStdString() + "=\"" + escape(value).toStdString() + "\"";
    out += "/>";
    return fromUtf8(out);
}

void SettingsXml::writeChunk(juce::MemoryBlock& dest) const
{
    const auto text = toSingleLineText();
    const auto numTextBytes = text.getNumBytesAsUTF8();
    // Eight bytes of header and one closing zero surround the text. A text of 20 bytes makes a
    // block of 29 whose length field says 20, so the zero is not counted.
    dest.setSize(numTextBytes + 9);
    auto* bytes = static_cast<unsigned char*>(dest.getData());
    writeLittleEndian(bytes, chunkMagic);
    writeLittleEndian(bytes + 4, static_cast<juce::uint32>(numTextBytes));
    std::memcpy(bytes + 8, text.toRawUTF8(), numTextBytes);
    bytes[8 + numTextBytes] = 0;
}

juce::String SettingsXml::toPresetFileText() const
{
    const std::string tagText = tag.toStdString();
    // One blank for the "<" plus one for each tag character; with the blank that starts each
    // attribute, wrapped names line up beneath the first one.
    const std::string indent(static_cast<size_t>(tag.length()) + 1, ' ');
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + tagText;

    size_t lineLength = 0;
    for (const auto& [name, value] : attributes)
    {
        // The line is broken after it has passed the limit, not before. With attributes of 25
        // characters the count runs 25, 50, 75, so the fourth starts a new line. Tag and indent
        // are not counted.
        if (lineLength > static_cast<size_t>(presetLineWrapLength))
        {
            out += "\r\n" + indent;
            lineLength = 0;
        }
        const std::string attribute = " " + name.toStdString() + "=\"" + escape(value).toStdString() + "\"";
        out += attribute;
        lineLength += attribute.size();
    }
    out += "/>\r\n";
    return fromUtf8(out);
}

std::optional<SettingsXml> SettingsXml::fromChunk(const void* data, int sizeInBytes)
{
    // The header alone takes eight bytes, so a chunk needs at least one more to hold any text.
    // This test also keeps the subtraction further down from going negative.
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*>(data);
    if (readLittleEndian(bytes) != chunkMagic)
        return std::nullopt;

    // The length field is signed; beyond the bytes given it would have us parse a truncated text.
    const auto length = readLittleEndian(bytes + 4);
    if (length == 0 || length > static_cast<juce::uint32>(std::numeric_limits<juce::int32>::max()) ||
        length > static_cast<juce::uint32>(sizeInBytes - 8))
        return std::nullopt;

    const auto* text = reinterpret_cast<const char*>(bytes + 8);
    // The text ends at the first zero byte even when the length field reaches further, because
    // parse refuses zero bytes.
    const auto textEnd = std::find(text, text + length, '\0');
    const auto numBytes = static_cast<size_t>(textEnd - text);
    if (numBytes > maxChunkTextBytes)
        return std::nullopt;
    return parse(text, numBytes);
}

std::optional<SettingsXml> SettingsXml::parse(const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes > maxChunkTextBytes)
        return std::nullopt;

    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    // Names are cut and quotes are found byte by byte later on, which is right only for
    // well-formed UTF-8, so this check has to come first.
    if (!isValidUtf8(bytes, numBytes))
        return std::nullopt;
    // Refusing control characters, zero among them, is what lets Cursor use 0 as its sign for the
    // end of the text.
    for (size_t i = 0; i < numBytes; ++i)
        if (bytes[i] < 32 && !isXmlSpace(bytes[i]))
            return std::nullopt;

    Cursor c{utf8, utf8 + numBytes};
    if (c.startsWith("\xef\xbb\xbf"))
        c.pos += 3;

    // No document type declaration is read: its external parts could name any file.
    if (!skipMisc(c, true) || c.peek() != '<')
        return std::nullopt;
    // A document type declaration ends the parse just below, since its "!" cannot begin a name.
    ++c.pos;

    std::string tagName;
    if (!readName(c, tagName))
        return std::nullopt;

    // Any tag name is accepted here; comparing it with the expected one is left to the caller
    // through hasTagName.
    SettingsXml result(fromUtf8(tagName));
    // The names are kept as raw bytes as well, so that duplicates are found by exact comparison.
    // maxAttributes bounds the cost of the linear search.
    std::vector<std::string> names;
    for (;;)
    {
        // Remembered because white space is optional before the end of the tag but required before
        // an attribute: a="1"b="2" is refused.
        const bool spaceBefore = c.skipSpace();
        if (c.startsWith("/>"))
        {
            c.pos += 2;
            break;
        }
        if (c.peek() == '>')
        {
            // The element holds nothing, so only its closing tag may follow.
            ++c.pos;
            c.skipSpace();
            std::string closingName;
            if (!c.startsWith("</"))
                return std::nullopt;
            c.pos += 2;
            // Both names must agree in letter case too, as XML requires.
            if (!readName(c, closingName) || closingName != tagName)
                return std::nullopt;
            c.skipSpace();
            if (c.peek() != '>')
                return std::nullopt;
            ++c.pos;
            break;
        }

        std::string name;
        std::string value;
        if (!spaceBefore || !readName(c, name))
            return std::nullopt;
        c.skipSpace();
        if (c.peek() != '=')
            return std::nullopt;
        ++c.pos;
        c.skipSpace();
        if (!readQuotedValue(c, value))
            return std::nullopt;

        // Duplicate names make the element ambiguous: which value would count?
        if (result.getNumAttributes() >= maxAttributes ||
            std::find(names.begin(), names.end(), name) != names.end())
            return std::nullopt;
        names.push_back(name);
        result.addAttribute(fromUtf8(name), fromUtf8(value));
    }

    // Comments and white space may follow the element; a second element or any other text makes
    // the whole input invalid.
    if (!skipMisc(c, false) || !c.atEnd())
        return std::nullopt;
    return result;
}

std::optional<SettingsXml> SettingsXml::readPresetFile(const juce::File& file)
{
    // The file type is tested before the file is opened, since merely opening a pipe can block.
    if (!isRegularFile(file) || file.getSize() > maxPresetFileBytes)
        return std::nullopt;

    // Read as bytes and parsed from memory: nothing in the file can make us open another one.
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;
    juce::MemoryBlock block;
    // One byte more than allowed is requested, so a file that has grown since its size was taken
    // is noticed instead of being cut off silently.
    in.readIntoMemoryBlock(block, static_cast<ssize_t>(maxPresetFileBytes + 1));
    if (block.getSize() > static_cast<size_t>(maxPresetFileBytes))
        return std::nullopt;
    return parse(static_cast<const char*>(block.getData()), block.getSize());
}

juce::Result SettingsXml::writePresetFile(const juce::File& target, const SettingsXml& settings)
{
    const auto text = settings.toPresetFileText();
    const auto folder = target.getParentDirectory();

    // A short name of its own, so that a preset name near the file-name limit still fits.
    juce::Random random;
    juce::File temporary;
    // The empty File makes the loop run at least once, and it repeats while the name is taken, up
    // to 16 times. The file lies in the target's folder because a rename does not work across file
    // systems. Its ".tmp" ending keeps a leftover out of the preset list.
    for (int attempt = 0; attempt < 16 && (temporary == juce::File() || temporary.exists()); ++attempt)
        temporary = folder.getChildFile(".preset-" + juce::String::toHexString(random.nextInt64()) + ".tmp");

    bool written = false;
    // FileOutputStream appends to a file that exists, so writing begins only under a name that is
    // still free.
    if (temporary != juce::File() && !temporary.exists())
    {
        juce::FileOutputStream out(temporary);
        written = out.openedOk() && out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (written)
        {
            // Buffered data may fail to reach the disk only at this point, so the status is read
            // after the flush. The stream closes at the end of this block, before the file is
            // moved.
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (written && moveOver(temporary, target))
        return juce::Result::ok();

    // Reached after a failed write as well as a failed move; the target has not been touched in
    // the first case.
    temporary.deleteFile();
    return juce::Result::fail("The preset file could not be written: " + target.getFullPathName());
}

juce::String SettingsXml::numberText(double value)
{
    // Sign, 20 digits, point and exponent need fewer than 30 characters, so the conversion cannot
    // run out of room. A float of 0.7 widened to double gives "0.69999998807907104492"; 17 digits
    // are enough to get the same double back.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 20);
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

juce::String SettingsXml::escape(const juce::String& value)
{
    std::string out;
    // The text is walked by code point, not by byte, so a character outside ASCII becomes one
    // reference: U+00E9 turns into "&#233;".
    for (auto p = value.getCharPointer(); !p.isEmpty();)
    {
        auto code = static_cast<juce::uint32>(p.getAndAdvance());
        // A code point that is no Unicode scalar would make the text unreadable again.
        if (!isUnicodeScalar(code))
            code = 0xfffd;

        switch (code)
        {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // Line breaks and tabs are written as references too, so they survive readers that
            // turn raw white space in attributes into blanks. The apostrophe can stay as it is
            // because values are written in double quotes.
            if (code < 32 || code == 127 || code >= 128 || code == '^' || code == '`')
                out += "&#" + std::to_string(code) + ";";
            else
                out += static_cast<char>(code);
            break;
        }
    }
    return juce::String(out.data(), out.size());
}

double SettingsXml::readNumber(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    const auto lower = [](juce::juce_wchar c) { return juce::CharacterFunctions::toLowerCase(c); };
    // The characters are tested one after another, so a short text stops the check at its
    // terminating zero. What follows the three letters is ignored, and a sign before "nan" is
    // dropped.
    if (lower(p[0]) == 'n' && lower(p[1]) == 'a' && lower(p[2]) == 'n')
        return std::numeric_limits<double>::quiet_NaN();
    if (lower(p[0]) == 'i' && lower(p[1]) == 'n' && lower(p[2]) == 'f')
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // The digits are brought into the form d.ddd e x before conversion, so that no length of
    // mantissa or exponent can overflow anything.
    constexpr size_t maxSignificantDigits = 40;
    constexpr long exponentLimit = 100000;
    // Holds the digits from the first one that is not zero, without the point, whose place is kept
    // in decimalExponent.
    std::string significant;
    long decimalExponent = 0; // of the first significant digit
    bool anyDigit = false;
    bool afterPoint = false;
    for (;; ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
        {
            anyDigit = true;
            // Leading zeros are not stored; behind the point each one lowers the exponent. For
            // "0.05" the zero gives -1 and the 5 then gives -2, so the result is 5e-2.
            if (significant.empty() && c == '0')
            {
                if (afterPoint)
                    --decimalExponent;
                continue;
            }
            // The first digit before the point has exponent 0, and each further one there adds 1:
            // "123.4" ends with the digits 1234 and exponent 2, which is 1.234e2.
            if (significant.empty())
                decimalExponent += afterPoint ? -1 : 0;
            else if (!afterPoint)
                decimalExponent = std::min(decimalExponent + 1, exponentLimit);
            // Digits beyond the limit are dropped from the mantissa but have already been counted
            // in the exponent, so the size of the number stays right.
            if (significant.size() < maxSignificantDigits)
                significant += static_cast<char>(c);
        }
        else if (c == '.' && !afterPoint)
        {
            afterPoint = true;
        }
        else
        {
            break;
        }
    }

    if (!anyDigit)
        return 0.0;
    if (significant.empty())
        return negative ? -0.0 : 0.0;

    if (*p == 'e' || *p == 'E')
    {
        // A separate pointer looks ahead, because an "e" without digits behind it is no exponent:
        // "3e+" reads as 3.
        auto q = p + 1;
        bool negativeExponent = false;
        if (*q == '-' || *q == '+')
        {
            negativeExponent = *q == '-';
            ++q;
        }
        if (*q >= '0' && *q <= '9')
        {
            // The cap is applied at each digit, so even a very long exponent cannot overflow a
            // long.
            long exponent = 0;
            for (; *q >= '0' && *q <= '9'; ++q)
                exponent = std::min(exponent * 10 + static_cast<long>(*q - '0'), exponentLimit);
            decimalExponent += negativeExponent ? -exponent : exponent;
        }
    }

    const double huge = std::numeric_limits<double>::infinity();
    double magnitude = 0.0;
    // Finite doubles end near 1.8e308 and the smallest is about 5e-324, so beyond 400 either way
    // the outcome is known without converting. Below -400 the magnitude keeps its initial 0.
    if (decimalExponent > 400)
    {
        magnitude = huge;
    }
    else if (decimalExponent >= -400)
    {
        // A single digit gives a form such as "5.e-2", which from_chars accepts. Unlike strtod it
        // does not depend on the locale's decimal separator.
        std::string normalised =
            significant.substr(0, 1) + "." + significant.substr(1) + "e" + std::to_string(decimalExponent);
        const auto result =
            std::from_chars(normalised.data(), normalised.data() + normalised.size(), magnitude);
        // On a range error from_chars leaves the magnitude unchanged, so the sign of the exponent
        // tells overflow from underflow: "1e350" becomes infinity and "1e-350" becomes 0.
        if (result.ec == std::errc::result_out_of_range)
            magnitude = decimalExponent > 0 ? huge : 0.0;
    }
    return negative ? -magnitude : magnitude;
}

bool SettingsXml::readBool(const juce::String& text)
{
    // One character decides, so "true", "yes" and "10" are true, while "on", "0" and an empty text
    // are false.
    const auto c = *text.getCharPointer().findEndOfWhitespace();
    return c == '1' || c == 't' || c == 'y' || c == 'T' || c == 'Y';
}

std::optional<float> SettingsXml::readParameterValue(const juce::String& text)
{
    const double value = readNumber(text);
    if (!std::isfinite(value))
        return std::nullopt;
    // "1.5" gives 1 and "-0.2" gives 0. A text without a number also gives 0, not an empty result,
    // because readNumber returns 0 for it.
    const auto clamped = static_cast<float>(juce::jlimit(0.0, 1.0, value));
    // The clamp lets -0.0 through because it compares equal to 0.0; this comparison replaces it
    // with a positive zero.
    return clamped == 0.0f ? 0.0f : clamped; // no negative zero
}

std::optional<int> SettingsXml::readPage(const juce::String& text)
{
    const double value = readNumber(text);
    if (!std::isfinite(value))
        return std::nullopt;
    // The clamp must precede the cast, as converting a double outside the range of int is
    // undefined. "2.9" gives 2, "-1.5" gives -1 and "1e12" gives 2147483647.
    return static_cast<int>(juce::jlimit(static_cast<double>(std::numeric_limits<int>::min()),
                                         static_cast<double>(std::numeric_limits<int>::max()), value));
}
