// Numbered picture files, as the sequence exports write them: a base name, a number of at
// least four digits (walk0000.png, walk0001.png, ...) and an extension.
#pragma once

#include <string>
#include <vector>

// The run of consecutively numbered files that path belongs to, in number order: from the
// lowest number below path's that still exists to the highest above it. Numbers keep the
// width of path's own (with leading zeros), growing past it as "%04d" does. A name without
// a number before its extension is a run of its own: just path.
std::vector<std::string> FindNumberedSequence(const std::string& path);
