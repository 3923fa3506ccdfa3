#pragma once
// Writes a whole file so that a reader never finds it half written: the text
// goes to a temporary file beside the target ("<name>.new"), which is flushed
// to the disk and then renamed over it, and the folder is flushed after the
// rename, so that a power cut leaves the old file or the new one, never an
// empty one. A failure before the rename leaves the old file as it was.

#include <string>

// False when the temporary file cannot be written, flushed or renamed, or
// the folder cannot be flushed after the rename (the new text is in place
// then, but may not survive a power cut).
bool ReplaceFileText(const std::string& gamePath, const std::string& text);
