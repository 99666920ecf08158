// Reading an animation file while the program is still starting: the file named on the
// command line is read on a thread of its own as the windows are built, and the document's
// OnOpenDocument for the same path takes what was read instead of reading it again.
#pragma once

#include <string>

// Starts reading path (made absolute as the file commands make it) as a document would open
// it. One read at a time: a second call waits for the first and drops it.
void PrefetchDocument(const std::string& path);
