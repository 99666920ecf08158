// tavimoro-cli thumbnail [-s SIZE] IN OUT.png: the file's first frame, shrunk to fit SIZE
// (128 unless given, 1 to 1024) with black winning, as a 1-bit PNG — what file managers
// show for animation files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// args are the words after the program name, "thumbnail" first.
int RunThumbnail(const std::vector<std::string>& args, std::ostream& err);
