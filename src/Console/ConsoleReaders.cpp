/*
 * Reads console arguments off the front of a string, erasing what each reader consumes so that
 * successive readers walk along one line. ParseInt picks the base from the text: "0X" means hex, a
 * leading 0 means octal, anything else is decimal. The ParseNumber overloads first check that the
 * text starts like a number, then hand off to ParseInt or ParseFloat. The vector, colour, time and
 * display-mode readers chain these together and stop at the first failure.
 */
#include "Console/ConsoleReaders.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const int HEX_BASE = 16;
const int OCTAL_BASE = 8;
const int DECIMAL_BASE = 10;
const char QUOTE = '"';
const char TIME_SEPARATOR = ':';
const char MODE_SEPARATOR = ',';
const int HOURS_PER_DAY = 24;
const int MINUTES_PER_HOUR = 60;
const uint8_t BYTE_MAX = std::numeric_limits<uint8_t>::max();
const uint16_t WORD_MAX = std::numeric_limits<uint16_t>::max();

bool IsRunCharacter(char c)
{
    // Only upper-case A to F count. In "0x1F" the lower-case x is neither a run character nor a
    // run end, so the whole word fails.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool EndsRun(char c)
{
    return c == '\0' || IsConsoleBlank(c) || c == MODE_SEPARATOR || c == TIME_SEPARATOR;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + DECIMAL_BASE;
    // 16 is at least every base, so any character that is not a digit stops ReadDigits.
    return HEX_BASE;
}

// The run's leading digits of `base`, saturated at `largest`.
uint32_t ReadDigits(const std::string& run, int base, uint32_t largest)
{
    uint64_t value = 0;
    for (char c : run) {
        const int digit = DigitValue(c);
        // In octal, 8 and 9 stop the reading: "09" passes the run check but reads as 0.
        if (digit >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Decimal saturates at the int32 maximum, so "99999999999" gives 2147483647. Hex and octal
        // saturate at all 32 bits, so "0XFFFFFFFF" comes back as -1 after the cast.
        if (value > largest)
            return largest;
    }
    return static_cast<uint32_t>(value);
}

// A reader that succeeds only when the comma follows the number at once.
bool TakeModeSeparator(std::string& text)
{
    // A blank before the comma fails the whole display mode.
    if (text.empty() || text[0] != MODE_SEPARATOR)
        return false;
    text.erase(0, 1);
    return true;
}

bool ParseBoundedInt(std::string& text, int32_t largest, int32_t& value)
{
    // Hex values with the top bit set come back negative from ParseInt and are refused here.
    return ParseInt(text, value) && value >= 0 && value <= largest;
}

} // namespace

bool IsConsoleBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string& text)
{
    size_t blanks = 0;
    while (blanks < text.size() && IsConsoleBlank(text[blanks]))
        ++blanks;
    text.erase(0, blanks);
}

bool ParseInt(std::string& text, int32_t& value)
{
    // On any failure the value is left at -1.
    value = -1;
    SkipBlanks(text);
    const bool hex = text.compare(0, 2, "0X") == 0;
    const size_t start = hex ? 2 : 0;
    size_t end = start;
    while (end < text.size() && IsRunCharacter(text[end]))
        ++end;
    // The run must be followed by the end of the text, a blank, a comma or a colon, so "12abc" and
    // a bare "0X" both fail.
    if (end == start || (end < text.size() && !EndsRun(text[end])))
        return false;

    const std::string run = text.substr(start, end - start);
    const uint32_t allBits = std::numeric_limits<uint32_t>::max();
    if (hex)
        value = static_cast<int32_t>(ReadDigits(run, HEX_BASE, allBits));
    else if (run[0] == '0')
        value = static_cast<int32_t>(ReadDigits(run, OCTAL_BASE, allBits));
    else
        value = static_cast<int32_t>(ReadDigits(run, DECIMAL_BASE, std::numeric_limits<int32_t>::max()));
    // Only the run is erased; the separator after it stays for TakeModeSeparator or ParseTime.
    text.erase(0, end);
    return true;
}

bool ParseFloat(std::string& text, float& value)
{
    SkipBlanks(text);
    if (text.empty()) {
        value = 0.0f;
        return false;
    }
    // atof reads as far as it can; the rest of the word is then dropped, so "1.5abc" gives 1.5 and
    // consumes the whole word.
    const double number = std::atof(text.c_str());
    // A variable holding NaN or an infinity never comes back to a number by
    // arithmetic (the game clock would stop for good), so such a word is no
    // float, as it is for a command's arguments.
    if (!std::isfinite(number)) {
        value = 0.0f;
        return false;
    }
    // The clamp keeps "1e300" at FLT_MAX instead of turning it into infinity in the cast.
    value = static_cast<float>(std::clamp<double>(number, -FLT_MAX, FLT_MAX));
    size_t end = 0;
    while (end < text.size() && !IsConsoleBlank(text[end]))
        ++end;
    text.erase(0, end);
    return true;
}

bool ParseNumber(std::string& text, int32_t& value)
{
    SkipBlanks(text);
    // A leading sign is refused, so negative integers cannot be typed here. "0X" forms still pass
    // because they start with 0.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        value = -1;
        return false;
    }
    return ParseInt(text, value);
}

bool ParseNumber(std::string& text, float& value)
{
    SkipBlanks(text);
    const char* start = text.c_str();
    char* end = nullptr;
    // This rejects words that do not start a number, which ParseFloat alone would read as 0.
    const double number = std::strtod(start, &end);
    if (end == start || !std::isfinite(number)) {
        value = 0.0f;
        return false;
    }
    return ParseFloat(text, value);
}

bool ParseVector3(std::string& text, D3DXVECTOR3& value)
{
    value = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Evaluation stops at the first failure: the remaining components stay 0, and the text stays
    // consumed up to that point.
    return ParseNumber(text, value.x) && ParseNumber(text, value.y) && ParseNumber(text, value.z);
}

bool ParseColour(std::string& text, D3DXCOLOR& value)
{
    value = D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f);
    return ParseNumber(text, value.r) && ParseNumber(text, value.g) && ParseNumber(text, value.b);
}

bool ParseTime(std::string& text, CConsoleTime& value)
{
    value = CConsoleTime();
    int32_t hours = -1;
    int32_t minutes = -1;
    const bool hoursRead = ParseInt(text, hours);
    // The colon is optional, so "7 30" reads as 7:30 too.
    if (!text.empty() && text[0] == TIME_SEPARATOR)
        text.erase(0, 1);
    if (!ParseInt(text, minutes) || !hoursRead)
        return false;
    // Out-of-range times such as "24:00" or "7:60" are refused.
    if (hours < 0 || hours >= HOURS_PER_DAY || minutes < 0 || minutes >= MINUTES_PER_HOUR)
        return false;
    value.m_Hour = hours;
    value.m_Minute = minutes;
    return true;
}

bool ParseDisplayMode(std::string& text, CDisplayMode& value)
{
    int32_t fullScreen = 0;
    int32_t vsync = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;
    int32_t refresh = 0;
    const bool read = ParseInt(text, fullScreen) && TakeModeSeparator(text) && ParseInt(text, vsync) &&
                      TakeModeSeparator(text) && ParseBoundedInt(text, WORD_MAX, width) &&
                      TakeModeSeparator(text) && ParseBoundedInt(text, WORD_MAX, height) &&
                      TakeModeSeparator(text) && ParseBoundedInt(text, BYTE_MAX, bpp) &&
                      TakeModeSeparator(text) && ParseBoundedInt(text, BYTE_MAX, refresh);
    if (!read)
        return false;
    // Any nonzero flag becomes 1.
    value.FullScreen = fullScreen != 0 ? 1 : 0;
    value.VSync = vsync != 0 ? 1 : 0;
    value.Width = static_cast<uint16_t>(width);
    value.Height = static_cast<uint16_t>(height);
    value.BPP = static_cast<uint8_t>(bpp);
    value.RefreshRate = static_cast<uint8_t>(refresh);
    return true;
}

// The closing quote goes with the token, so that the arguments after a
// quoted name read from where they begin.
bool NextToken(std::string& text, std::string& token)
{
    SkipBlanks(text);
    if (!text.empty() && text[0] == QUOTE) {
        // An unclosed quote takes the rest of the line. An empty pair of quotes is still consumed
        // but returns false.
        const size_t close = text.find(QUOTE, 1);
        const size_t end = close == std::string::npos ? text.size() : close;
        token = text.substr(1, end - 1);
        text.erase(0, close == std::string::npos ? end : end + 1);
        return !token.empty();
    }
    size_t end = 0;
    while (end < text.size() && !IsConsoleBlank(text[end]))
        ++end;
    token = text.substr(0, end);
    text.erase(0, end);
    return !token.empty();
}
