// What the frame commands share about the strip's selection, beside the view's class.
#pragma once

#include <vector>

class CTavimoroView;

// The selection as a command takes it: indices that name a frame, sorted, without repeats;
// the active frame alone when the selection does not hold it (the active frame was changed
// without the strip), none when the active frame names no frame.
std::vector<int> ValidFrameSelection(const std::vector<int>& selection, int active, int count);

// The frames taken out as one step (a blank frame stays when none would), then the frame at
// the first of their places, or the new last one, shown alone.
void DeleteFramesShown(CTavimoroView& view, const std::vector<int>& frames);
