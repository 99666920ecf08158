/*
 * Prints each error on err as one line that begins "tavimoro-cli: ", and hands back the exit
 * status the caller should return.
 */
#include "CliReport.h"

int Report(std::ostream& err, const std::string& message, int status) {
    err << "tavimoro-cli: " << message << '\n';
    return status;
}

int ReportFile(std::ostream& err, const std::string& path, const std::string& message) {
    // The path is added only when the message does not already contain it as text, so "walk.gif:
    // Bad header." and "Bad header in walk.gif." both print as given. The status is always
    // CLI_FAILED, through Report's default.
    return Report(err, message.find(path) == std::string::npos ? path + ": " + message : message);
}

int ReportUsage(std::ostream& err, const std::string& message) {
    // The pointer to --help goes on a second line after the message, and the status is CLI_USAGE.
    return Report(err, message + "\nTry 'tavimoro-cli --help'.", CLI_USAGE);
}
