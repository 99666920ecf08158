// Progress of long file work (loading, saving, exporting), reported frame by frame so that
// the shell can show it and the user can stop it.
#pragma once

class CProgress {
public:
    virtual ~CProgress() = default;
    // done of total steps are finished; total is 0 when the number of steps is not known
    // beforehand. False when the user asked to stop: the work then ends without leaving a
    // partial file behind and reports ECANCELED.
    virtual bool Step(int done, int total) = 0;
};
