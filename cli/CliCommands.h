// tavimoro-cli's commands as one function, so the tests run them without a process:
//
//   info FILE                      one JSON object describing the animation
//   convert IN OUT [OPTIONS]       IN by the open rule (a name ending in "gif" is a GIF);
//                                  OUT by its extension: .tvm, .gif, .bmp or .png (numbered
//                                  files), .mp4, .webm or .webp (ConvertCommand.h)
//   new WIDTHxHEIGHT OUT.tvm       a new animation, one white frame
//   merge BASE.tvm OTHER.tvm AT OUT.tvm
//   import-gif BASE.tvm IN.gif AT OUT.tvm
//   thumbnail [-s SIZE] IN OUT.png the first frame as a PNG (ThumbnailCommand.h)
//   --help
//
// Every input is read once (pipes and FIFOs work as files do); every file is written through
// the safe writer, so an existing OUT is replaced only by a complete file, and an import
// that does not come in whole writes nothing. Errors go to err as the program's own message.
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum ECliExit {
    CLI_OK = 0,
    // A file could not be read or written, or the document refused the operation.
    CLI_FAILED = 1,
    // The command line itself is wrong.
    CLI_USAGE = 2,
};

// args are the words after the program name.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
