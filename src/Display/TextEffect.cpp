/*
 * Timed text effects that are read from script blocks, advanced by the frame time, and applied to
 * a string's colour or position. Each ReadProperty tries its own keywords first, then hands the
 * word to its base: fade or scroll, then CTimedTextEffect, then CTextEffect. CTimedTextEffect
 * turns elapsed time into a progress fraction from 0 to 1. During the delay it gives no progress,
 * so the Apply methods leave the caller's value as it was. Once finished, they write the end value
 * exactly.
 */
#include "Display/TextEffect.h"

#include <algorithm>
#include <cmath>

#include "Core/Clock.h"
#include "Core/DataBuffer.h"

namespace {

// Load passes the block names to ReadBlock; the ReadProperty chain matches the keywords.
const char* const BLOCK_FADE = "TextEffectFade";
const char* const BLOCK_SCROLL = "TextEffectScroll";
const char* const KEYWORD_START_COLOR = "StartColor";
const char* const KEYWORD_END_COLOR = "EndColor";
const char* const KEYWORD_START_POSITION = "StartPosition";
const char* const KEYWORD_END_POSITION = "EndPosition";
const char* const KEYWORD_DELAY = "Delay";
const char* const KEYWORD_DURATION = "Duration";

const uint32_t CHANNEL_MASK = 0xFF;
const int CHANNEL_MAX = 255;
// ReadTextColour and ApplyColour walk the channels in this order, so a script lists a colour as
// alpha, red, green, blue.
const int CHANNEL_SHIFTS[] = {24, 16, 8, 0}; // alpha, red, green, blue

int Channel(D3DCOLOR colour, int shift)
{
    return static_cast<int>((colour >> shift) & CHANNEL_MASK);
}

float Lerp(float start, float end, float progress)
{
    return start + (end - start) * progress;
}

} // namespace

// Each integer keeps only its low eight bits before it is shifted into place: 255 0 128 0 gives
// 0xFF008000, and 256 would give a zero channel.
D3DCOLOR ReadTextColour(CDataBuffer& reader)
{
    D3DCOLOR colour = 0;
    for (int shift : CHANNEL_SHIFTS)
        colour |= (static_cast<uint32_t>(reader.GetInteger()) & CHANNEL_MASK) << shift;
    return colour;
}

// Delay and Duration are read here for both the fade and the scroll.
bool CTimedTextEffect::ReadProperty(CDataBuffer& reader)
{
    if (reader.Match(KEYWORD_DELAY)) {
        m_fDelay = reader.GetFloat();
        return true;
    }
    if (reader.Match(KEYWORD_DURATION)) {
        m_fDuration = reader.GetFloat();
        return true;
    }
    return CTextEffect::ReadProperty(reader);
}

void CTimedTextEffect::Reset()
{
    m_fElapsed = 0.0f;
    m_bFinished = false;
}

void CTimedTextEffect::Update()
{
    Advance(g_FrameTimer.GetFrameTime());
}

// Elapsed time stops at delay plus duration, and later calls do nothing until Reset. The effect
// finishes only once the time passes that end, not when it reaches it exactly.
void CTimedTextEffect::Advance(float seconds)
{
    if (m_bFinished)
        return;
    m_fElapsed += seconds;
    const float end = m_fDelay + m_fDuration;
    if (m_fElapsed > end) {
        m_bFinished = true;
        m_fElapsed = end;
    }
}

// Worked example: with delay 1, duration 2 and elapsed 2, progress is (2 - 1) / 2 = 0.5. A zero or
// negative duration gives 1 as soon as the delay is over.
bool CTimedTextEffect::GetProgress(float& progress) const
{
    if (m_bFinished) {
        progress = 1.0f;
        return true;
    }
    if (m_fElapsed < m_fDelay)
        return false;
    progress = m_fDuration > 0.0f ? (m_fElapsed - m_fDelay) / m_fDuration : 1.0f;
    // A script's delay or duration may be anything: far outside the change
    // (or not a number) the text holds the nearer end rather than running
    // past it.
    progress = progress > 0.0f ? std::min(progress, 1.0f) : 0.0f;
    return true;
}

bool CTextEffectFade::Load(CDataBuffer& reader)
{
    return ReadBlock(reader, BLOCK_FADE);
}

bool CTextEffectFade::ReadProperty(CDataBuffer& reader)
{
    if (reader.Match(KEYWORD_START_COLOR)) {
        m_StartColour = ReadTextColour(reader);
        return true;
    }
    if (reader.Match(KEYWORD_END_COLOR)) {
        m_EndColour = ReadTextColour(reader);
        return true;
    }
    return CTimedTextEffect::ReadProperty(reader);
}

// Reset restarts the timing, so an effect set up again runs from its delay.
void CTextEffectFade::Setup(D3DCOLOR startColour, D3DCOLOR endColour, float delay, float duration)
{
    m_StartColour = startColour;
    m_EndColour = endColour;
    m_fDelay = delay;
    m_fDuration = duration;
    Reset();
}

// Each channel on its own, computed signed (a channel may fade down) and
// truncated toward zero.
void CTextEffectFade::ApplyColour(D3DCOLOR* colour)
{
    float progress = 0.0f;
    if (colour == nullptr || !GetProgress(progress))
        return;
    // A finished fade writes the end colour itself rather than an interpolated one.
    if (m_bFinished) {
        *colour = m_EndColour;
        return;
    }
    D3DCOLOR faded = 0;
    for (int shift : CHANNEL_SHIFTS) {
        const float start = static_cast<float>(Channel(m_StartColour, shift));
        const float end = static_cast<float>(Channel(m_EndColour, shift));
        // Worked example: alpha fading from 255 to 0 at progress 0.3 gives 255 - 255 * 0.3 =
        // 178.5, which truncates to 178.
        const int value = static_cast<int>(std::trunc(Lerp(start, end, progress)));
        faded |= static_cast<uint32_t>(std::clamp(value, 0, CHANNEL_MAX)) << shift;
    }
    *colour = faded;
}

std::unique_ptr<CTextEffect> CTextEffectFade::Clone() const
{
    return std::make_unique<CTextEffectFade>(*this);
}

bool CTextEffectScroll::Load(CDataBuffer& reader)
{
    return ReadBlock(reader, BLOCK_SCROLL);
}

bool CTextEffectScroll::ReadProperty(CDataBuffer& reader)
{
    if (reader.Match(KEYWORD_START_POSITION)) {
        m_fStartX = reader.GetFloat();
        m_fStartY = reader.GetFloat();
        return true;
    }
    if (reader.Match(KEYWORD_END_POSITION)) {
        m_fEndX = reader.GetFloat();
        m_fEndY = reader.GetFloat();
        return true;
    }
    return CTimedTextEffect::ReadProperty(reader);
}

// Applies the same rules as ApplyColour: a null pointer or an unfinished delay leaves both
// coordinates as they were.
void CTextEffectScroll::ApplyPosition(float* x, float* y)
{
    float progress = 0.0f;
    if (x == nullptr || y == nullptr || !GetProgress(progress))
        return;
    if (m_bFinished) {
        *x = m_fEndX;
        *y = m_fEndY;
        return;
    }
    *x = Lerp(m_fStartX, m_fEndX, progress);
    *y = Lerp(m_fStartY, m_fEndY, progress);
}

std::unique_ptr<CTextEffect> CTextEffectScroll::Clone() const
{
    return std::make_unique<CTextEffectScroll>(*this);
}
