// MoveFrame: the frame strip's drag, one frame to another place in the animation.
#include "AnimationHistoryState.h"
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <numeric>

void CTavimoroDoc::MoveFrame(int from, int to) {
    const int count = GetFrameCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        throw CInvalidArgException();
    if (from == to)
        return;
    // A rotation moves the frames' owners only: pictures, drawing contexts and times travel
    // with their frames untouched.
    CAnimationHistory::CState& history = m_history.GetState();
    history.BeforeChange();
    auto rotate = [from, to](auto first) {
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    };
    rotate(m_frameList.begin());
    if (history.IsRecording()) {
        // The same rotation of the places tells the history the order: new[i] = old[order[i]].
        std::vector<int> order(static_cast<std::size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        rotate(order.begin());
        history.RecordOrder(order);
    }
    NoteContentChanged();
}
