// How tavimoro-cli says what went wrong, on err: "tavimoro-cli: " and the message, naming the
// file when the message does not, with a pointer to --help for a wrong command line. Each
// returns the exit status to end with.
#pragma once

#include "CliCommands.h"

#include <ostream>
#include <string>

int Report(std::ostream& err, const std::string& message, int status = CLI_FAILED);
// "walk.gif: Unexpected file format.", unless the message already names the file.
int ReportFile(std::ostream& err, const std::string& path, const std::string& message);
int ReportUsage(std::ostream& err, const std::string& message);
