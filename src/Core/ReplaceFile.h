#pragma once
// Writes a whole file so that a reader never finds it half written: the text
// goes to a temporary file beside the target ("<name>.new"), which is flushed
// to the disk and then renamed over it, and the folder is flushed after the
// rename, so that a power cut leaves the old file or the new one, never an
// empty one. A failure before the rename leaves the old file as it was; a
// folder that cannot be flushed after it is logged.

#include <string>

// False when the temporary file cannot be written, flushed or renamed; true
// once the rename is done.
bool ReplaceFileText(const std::string& gamePath, const std::string& text);
