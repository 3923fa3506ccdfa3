#pragma once
// The text master's queue as a test reads it.

#include <string>
#include <vector>

// The strings queued since the last call, in queue order, each described as
// "<text> at (<x>, <y>) <AARRGGBB>"; the queue is emptied.
std::vector<std::string> TakeQueuedTexts();
// The strings queued so far this frame, in queue order, as they stand; the
// queue is kept (for a whole-game test reading what a frame draws).
std::vector<std::string> PeekQueuedStrings();
// The description TakeQueuedTexts gives a string queued at (x, y) in `colour`.
std::string QueuedText(const std::string& text, float x, float y, unsigned colour);
// Appends to `seen` each string queued now that it does not hold yet,
// leaving the queue as it is: for a whole game, whose frame still draws it.
void GatherQueuedTexts(std::vector<std::string>& seen);
