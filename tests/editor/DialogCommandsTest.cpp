// The zoom and animation-properties dialogs through the fake host: preset, OK, Cancel.
#include "ViewFixture.h"

#include "CommandIds.h"

#include <optional>

namespace {

// Drives the zoom and animation-properties commands through answers queued on the fake host's
// dialog, then checks what the view, host and document end up with. The fixture opens a 16 × 4
// document and clears the recorded host calls and invalidation count, so expectations see only the
// command's own effects; the table-driven tests reopen the document for each case for the same
// reason.
class DialogCommands : public CViewTest {
protected:
    DialogCommands() {
        Open(16, 4);
        m_host.m_calls.clear();
        m_host.m_nInvalidations = 0;
    }
};

} // namespace

TEST_F(DialogCommands, ZoomDialogSetsTheZoomButNotTheToolbarField) {
    struct CCase {
        std::optional<int> answer; // nothing: Cancel
        int zoom;
    };
    // Answers from 1 to 30 become the zoom; Cancel, 0 and 31 leave the starting zoom of 2, so only
    // those cases expect no erasing invalidation.
    const CCase cases[] = {{5, 5}, {30, 30}, {1, 1}, {std::nullopt, 2}, {0, 2}, {31, 2}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.answer ? std::to_string(*c.answer) : "cancel");
        Open(16, 4);
        m_host.m_calls.clear();
        const CSize scrollBefore = m_host.m_scrollTotal;
        m_host.m_dialogAnswers.push_back(c.answer);
        EXPECT_TRUE(m_view.IsCommandEnabled(ID_VIEW_ZOOM));
        m_view.OnCommand(ID_VIEW_ZOOM);

        EXPECT_EQ(m_view.m_nZoom, c.zoom);
        const bool bChanged = c.zoom != 2;
        const std::vector<std::string> expected =
            bChanged ? std::vector<std::string>{"RunViewOptionDlg(2)", "Invalidate(erase)"}
                     : std::vector<std::string>{"RunViewOptionDlg(2)"};
        EXPECT_EQ(m_host.m_calls, expected) << "no SetZoomSpin, no scrolling";
        EXPECT_EQ(m_host.m_nZoomSpin, 2);
        // A changed zoom resizes the scroll area to the scaled picture plus both margins: at zoom
        // 5 that is 80 + 2 × marginX by 20 + 2 × marginY.
        EXPECT_EQ(m_host.m_scrollTotal, bChanged ? CSize(c.zoom * 16 + 2 * m_view.m_nMarginX,
                                                         c.zoom * 4 + 2 * m_view.m_nMarginY)
                                                 : scrollBefore);
        EXPECT_FALSE(m_doc.IsModified());
    }
}

TEST_F(DialogCommands, ZoomFromTheDialogMapsTheMouseAtTheNewScale) {
    m_host.m_dialogAnswers.push_back(7);
    m_view.OnCommand(ID_VIEW_ZOOM);
    // At zoom 7 the offsets 38 and 14 divide down to 5 and 2, so a point inside a scaled pixel
    // maps to that pixel.
    const CPoint client(m_view.m_nMarginX + 7 * 5 + 3, m_view.m_nMarginY + 7 * 2);
    EXPECT_EQ(m_view.ClientToImage(client, false), CPoint(5, 2));
}

TEST_F(DialogCommands, PropertiesSetTheDefaultTimeAndMarkTheDocument) {
    struct CCase {
        std::optional<int> answer;
        int defaultTime;
        bool bModified;
    };
    // The document starts with a default time of 10, so answering 10 still marks it modified,
    // while Cancel and 0 leave it clean.
    const CCase cases[] = {{25, 25, true},
                           {65535, 65535, true},
                           {10, 10, true},
                           {std::nullopt, 10, false},
                           {0, 10, false}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.answer ? std::to_string(*c.answer) : "cancel");
        Open(16, 4);
        m_host.m_calls.clear();
        m_host.m_dialogAnswers.push_back(c.answer);
        EXPECT_TRUE(m_view.IsCommandEnabled(ID_VIEW_PROPERTIES));
        m_view.OnCommand(ID_VIEW_PROPERTIES);
        EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"RunAnimPropertyDlg(10)"});
        EXPECT_EQ(m_doc.GetDefaultTime(), c.defaultTime);
        EXPECT_EQ(m_doc.IsModified(), c.bModified);
    }
}
