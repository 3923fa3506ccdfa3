#pragma once
// What a whole-game test watches of the missions: the one that runs, and
// the texts the game showed. A mission's texts are queued in its update and
// drawn once the level has drawn, so they are gathered as the menus draw.

#include <string>
#include <vector>

class CMission;

// The running mission; null when none runs.
CMission* CurrentMission();
bool IsMissionRunning(const char* name);

// For g_StepTrace: at the menus' draw, each queued text not seen yet joins
// ShownTexts(), in the order it first showed.
void GatherShownTexts(const char* step);
// Emptied by the test at the start of its run.
std::vector<std::string>& ShownTexts();
bool WasShown(const std::string& text);
