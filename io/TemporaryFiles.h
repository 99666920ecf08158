// Named temporary files that must not outlive the program: while one is registered, SIGINT,
// SIGTERM and SIGHUP remove it before the signal takes its usual course. (A file without a
// name needs none of this; SIGKILL cannot be caught at all.)
#pragma once

// Registers path for removal on those signals, installing the handlers the first time; the
// slot to pass to ForgetTemporaryFile, or -1 when there is no room (the file is then only
// removed the usual way).
int RegisterTemporaryFile(const char* path);
// The file was removed or renamed into place: nothing to remove any more.
void ForgetTemporaryFile(int slot);
