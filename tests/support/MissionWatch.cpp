/*
 * Looks up the running mission through the mission manager and keeps a single list of shown texts
 * in a function-local static; GatherShownTexts adds to it only on the menus' draw step, and
 * WasShown searches it by exact match.
 */
#include "support/MissionWatch.h"

#include <algorithm>
#include <cstring>

#include "Game/Mission.h"
#include "Game/MissionManager.h"
#include "support/QueuedTexts.h"

CMission* CurrentMission()
{
    return g_MissionManager.GetCurrentMission();
}

bool IsMissionRunning(const char* name)
{
    const CMission* current = CurrentMission();
    return current != nullptr && current->GetName() == name;
}

void GatherShownTexts(const char* step)
{
    if (std::strcmp(step, "CMenuManager::Draw") == 0)
        GatherQueuedTexts(ShownTexts());
}

std::vector<std::string>& ShownTexts()
{
    static std::vector<std::string> s_Texts;
    return s_Texts;
}

bool WasShown(const std::string& text)
{
    const std::vector<std::string>& texts = ShownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
