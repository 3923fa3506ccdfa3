/*
 * Reads the text master's queue entry by entry and skips entries that have no prepared text.
 * TakeQueuedTexts formats each entry with its place and colour and then clears the prepared texts.
 * PeekQueuedStrings and GatherQueuedTexts read the raw strings and leave the queue as it is.
 */
#include "support/QueuedTexts.h"

#include <algorithm>
#include <cstdio>

#include "Display/TextMaster.h"

std::string QueuedText(const std::string& text, float x, float y, unsigned colour)
{
    char place[64];
    // %08X pads the colour to eight hex digits, so 0xFF00 prints as 0000FF00, and %.3g keeps three
    // significant figures, so 0.5083 prints as 0.508.
    std::snprintf(place, sizeof(place), " at (%.3g, %.3g) %08X", static_cast<double>(x), static_cast<double>(y),
                  colour);
    return text + place;
}

std::vector<std::string> TakeQueuedTexts()
{
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < g_TextMaster.GetQueueCount(); ++i) {
        const CQueuedText& queued = g_TextMaster.GetQueue()[i];
        if (queued.m_pPrepared != nullptr)
            texts.push_back(QueuedText(queued.m_pPrepared->m_Text, queued.m_X, queued.m_Y, queued.m_Colour));
    }
    g_TextMaster.Clear(CTextMaster::CLEAR_PREPARED);
    return texts;
}

std::vector<std::string> PeekQueuedStrings()
{
    std::vector<std::string> strings;
    for (uint32_t i = 0; i < g_TextMaster.GetQueueCount(); ++i) {
        const CQueuedText& queued = g_TextMaster.GetQueue()[i];
        if (queued.m_pPrepared != nullptr)
            strings.push_back(queued.m_pPrepared->m_Text);
    }
    return strings;
}

void GatherQueuedTexts(std::vector<std::string>& seen)
{
    for (const std::string& text : PeekQueuedStrings()) {
        if (std::find(seen.begin(), seen.end(), text) == seen.end())
            seen.push_back(text);
    }
}
