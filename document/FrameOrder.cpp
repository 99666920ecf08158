// MoveFrame: the frame strip's drag, one frame to another place in the animation.
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <algorithm>

void CTavimoroDoc::MoveFrame(int from, int to) {
    const int count = GetFrameCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        throw CInvalidArgException();
    if (from == to)
        return;
    // A rotation moves the frames' owners only: pictures, drawing contexts and times travel
    // with their frames untouched.
    const auto first = m_frameList.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    NoteContentChanged();
}
