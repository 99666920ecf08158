// tavimoro-cli convert IN OUT [options]: the animation written as OUT's extension says, with
// the export options that kind of file takes (ink and paper colours, scale, lossless video,
// an optimised GIF, a sound for the video).
#pragma once

#include <ostream>
#include <string>
#include <vector>

// args are the words after the program name, "convert" first.
int RunConvert(const std::vector<std::string>& args, std::ostream& err);
