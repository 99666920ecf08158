// A CViewHost for driving the view without a window: it records what the view asks for,
// answers dialogs from a script, and can stand in for the screen — a colour surface into
// which each presented rectangle is stretched from the compose surface, as the canvas
// widget would paint it.
#pragma once

#include "PictureSource.h"
#include "TavimoroView.h"
#include "TwoColourConversion.h"
#include "ViewHost.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class CFakeViewHost : public CViewHost {
public:
    // --- script --------------------------------------------------------------------------
    CSize m_screenSize{1920, 1080};
    CSize m_clientSize;
    CPoint m_ptCursor;
    CPoint m_ptScroll;
    int m_nScrollLimit[2] = {0, 0};
    bool m_bShift = false;
    bool m_bCapture = false;
    int m_nSegmentStart = 1;
    int m_nSegmentEnd = 1;
    std::deque<int> m_messageBoxAnswers;                  // IDCANCEL once they run out
    std::deque<std::optional<std::string>> m_fileAnswers; // cancelled once they run out
    std::deque<std::optional<int>> m_dialogAnswers;       // value on OK; cancelled after
    // Like the zoom field: a changed value comes straight back into the view's SetZoom.
    CTavimoroView* m_pZoomEcho = nullptr;
    // Benchmarks turn this off so that presenting does not grow a list.
    bool m_bRecordPresents = true;
    // Progress displays: none at all, or ones that stop at this step, counted across
    // displays from the first (0: never).
    bool m_bProgressNull = false;
    int m_nCancelAtStep = 0;

    // Presentations show this view's own selection outline (GetSelOutline).
    const CTavimoroView* m_pOutlineView = nullptr;

    // --- record --------------------------------------------------------------------------
    // The outlines on the window: an inversion adds one or erases the same one again, a
    // presentation leaves only the view's own.
    std::vector<CSelOutline> m_outlines;
    int m_nInversions = 0;
    std::vector<std::string> m_calls;
    std::vector<CRect> m_presented;
    int m_nInvalidations = 0;
    int m_nErasingInvalidations = 0;
    CSize m_scrollTotal, m_scrollPage;
    int m_nScrollPos[2] = {0, 0};
    int m_nZoomSpin = 0;
    int m_nDurationSpin = -1;
    int m_nSegmentRange = -1;
    std::string m_strCursorText;
    struct CMessage {
        std::string text, caption;
        unsigned type;
    };
    std::vector<CMessage> m_messages;
    struct CFileDialog {
        bool bSave;
        std::string filter, defaultExt;
    };
    std::vector<CFileDialog> m_fileDialogs;
    // (done, total) of every progress step, across displays.
    std::vector<std::pair<int, int>> m_progressSteps;

    // --- the screen ----------------------------------------------------------------------
    // A client area of the given size; PresentRect paints into it from the view's compose
    // surface.
    void AttachScreen(CTavimoroView& view, int width, int height) {
        m_pView = &view;
        m_screen.CreateCompatibleBitmap(width, height);
        m_dcScreen.SelectObject(&m_screen);
    }
    const CBitmap& GetScreen() const { return m_screen; }

    void PresentRect(const CRect& rcClient) override {
        if (m_bRecordPresents)
            m_presented.push_back(rcClient);
        if (m_pOutlineView) {
            m_outlines.clear();
            CSelOutline outline;
            if (m_pOutlineView->GetSelOutline(outline))
                m_outlines.push_back(outline);
        }
        if (!m_pView)
            return;
        const CTavimoroView& v = *m_pView;
        const int z = v.m_nZoom;
        const int x = (rcClient.left + m_ptScroll.x - v.m_nMarginX) / z;
        const int y = (rcClient.top + m_ptScroll.y - v.m_nMarginY) / z;
        m_dcScreen.StretchBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
                              &v.m_dcCompose, x, y, rcClient.Width() / z, rcClient.Height() / z,
                              SRCCOPY);
    }
    void InvertOutline(const CSelOutline& outline) override {
        ++m_nInversions;
        const auto it = std::find(m_outlines.begin(), m_outlines.end(), outline);
        if (it != m_outlines.end())
            m_outlines.erase(it);
        else
            m_outlines.push_back(outline);
    }
    void Invalidate(bool bErase) override {
        ++m_nInvalidations;
        m_nErasingInvalidations += bErase ? 1 : 0;
        Log(bErase ? "Invalidate(erase)" : "Invalidate");
    }

    void SetCapture() override { m_bCapture = true; }
    void ReleaseCapture() override { m_bCapture = false; }
    bool HasCapture() const override { return m_bCapture; }
    bool IsShiftDown() const override { return m_bShift; }
    CPoint GetCursorPos() const override { return m_ptCursor; }
    void SetCanvasCursor(int cursorId) override {
        Log("SetCanvasCursor(" + std::to_string(cursorId) + ")");
    }

    CSize GetScreenSize() const override { return m_screenSize; }
    CSize GetClientSize() const override { return m_clientSize; }
    void SetScrollSizes(CSize total, CSize page, CSize /*line*/) override {
        m_scrollTotal = total;
        m_scrollPage = page;
    }
    CPoint GetScrollPosition() const override { return m_ptScroll; }
    int GetScrollLimit(int bar) const override { return m_nScrollLimit[bar]; }
    void SetScrollPos(int bar, int pos) override {
        m_nScrollPos[bar] = pos;
        Log((bar == SB_HORZ ? "SetScrollPos(h," : "SetScrollPos(v,") + std::to_string(pos) + ")");
    }

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
        m_messages.push_back({text, caption, type});
        if (m_messageBoxAnswers.empty())
            return IDCANCEL;
        const int answer = m_messageBoxAnswers.front();
        m_messageBoxAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> GetOpenFileName(const std::string& filter,
                                               const std::string& defaultExt) override {
        m_fileDialogs.push_back({false, filter, defaultExt});
        Log("GetOpenFileName");
        return NextFile();
    }
    std::optional<std::string> GetSaveFileName(const std::string& filter,
                                               const std::string& defaultExt,
                                               const std::string&) override {
        m_fileDialogs.push_back({true, filter, defaultExt});
        Log("GetSaveFileName");
        return NextFile();
    }

    bool RunAnimPropertyDlg(int& defaultTime) override {
        Log("RunAnimPropertyDlg(" + std::to_string(defaultTime) + ")");
        return NextDialogAnswer(defaultTime);
    }
    bool RunViewOptionDlg(int& zoom) override {
        Log("RunViewOptionDlg(" + std::to_string(zoom) + ")");
        return NextDialogAnswer(zoom);
    }
    std::unique_ptr<CProgress> BeginProgress(const std::string& text) override {
        Log("BeginProgress(" + text + ")");
        if (m_bProgressNull)
            return nullptr;
        return std::make_unique<CHostProgress>(*this);
    }

    void SetDurationSpin(int t) override {
        m_nDurationSpin = t;
        Log("SetDurationSpin(" + std::to_string(t) + ")");
    }
    void SetPenWidthSpin(int n) override { Log("SetPenWidthSpin(" + std::to_string(n) + ")"); }
    void SetEraserSpin(int n) override { Log("SetEraserSpin(" + std::to_string(n) + ")"); }
    void SetZoomSpin(int n) override {
        Log("SetZoomSpin(" + std::to_string(n) + ")");
        const bool bChanged = n != m_nZoomSpin;
        m_nZoomSpin = n;
        if (bChanged && m_pZoomEcho)
            m_pZoomEcho->SetZoom(n);
    }
    void SetSegmentRange(int n) override {
        m_nSegmentRange = n;
        Log("SetSegmentRange(" + std::to_string(n) + ")");
    }
    void SetSegmentSpins(int start, int end) override {
        m_nSegmentStart = start;
        m_nSegmentEnd = end;
        Log("SetSegmentSpins(" + std::to_string(start) + "," + std::to_string(end) + ")");
    }
    int GetSegmentStart() const override { return m_nSegmentStart; }
    int GetSegmentEnd() const override { return m_nSegmentEnd; }
    void ChangeTonePage(bool bNext) override {
        Log(bNext ? "ChangeTonePage(next)" : "ChangeTonePage(previous)");
    }
    void RefreshMemoryPanel() override { Log("RefreshMemoryPanel"); }
    void AttachMemoryPanel() override { Log("AttachMemoryPanel"); }
    void ShowCursorText(const std::string& text) override { m_strCursorText = text; }
    void RunPlayDlg(int zoom, int first, int last) override {
        Log("RunPlayDlg(" + std::to_string(zoom) + "," + std::to_string(first) + "," +
            std::to_string(last) + ")");
    }

    // --- clipboard and lettering ---------------------------------------------------------
    // The clipboard's picture: what copy and cut put there, what paste finds. Nothing is an
    // empty clipboard. A status other than DIB_OK is what reading it meets instead.
    std::optional<std::vector<std::uint8_t>> m_clipboardDib;
    EDibStatus m_nClipboardReadStatus = DIB_OK;
    bool m_bClipboardRefuses = false;
    int m_nClipboardWrites = 0;
    // The font dialog's answers: text and font on OK, nothing for Cancel (also once they run
    // out). RenderText stands in for the shell's renderer: each line one cell high, each
    // character a black box half a cell wide (one pixel at least).
    std::deque<std::optional<std::pair<std::string, CTextFont>>> m_fontAnswers;
    std::vector<std::pair<std::string, CTextFont>> m_renderedTexts;

    bool SetClipboardDib(const std::vector<std::uint8_t>& dib) override {
        ++m_nClipboardWrites;
        if (m_bClipboardRefuses)
            return false;
        m_clipboardDib = dib;
        return true;
    }
    EDibStatus GetClipboardDib(std::vector<std::uint8_t>& dib) override {
        if (m_nClipboardReadStatus != DIB_OK)
            return m_nClipboardReadStatus;
        if (!m_clipboardDib)
            return DIB_NO_DATA;
        dib = *m_clipboardDib;
        return DIB_OK;
    }
    bool RunFontDlgEt(std::string& text, CTextFont& font) override {
        Log("RunFontDlgEt");
        if (m_fontAnswers.empty())
            return false;
        const auto answer = m_fontAnswers.front();
        m_fontAnswers.pop_front();
        if (!answer)
            return false;
        text = answer->first;
        font = answer->second;
        return true;
    }
    CBitmap RenderText(const std::string& text, const CTextFont& font) override {
        m_renderedTexts.emplace_back(text, font);
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back() += c;
        }
        const int cell = font.nPointSize10 / 10;
        const int advance = std::max(1, cell / 2);
        std::size_t longest = 0;
        for (const auto& line : lines)
            longest = std::max(longest, line.size());
        CBitmap image;
        if (longest == 0 || cell <= 0)
            return image;
        const int width = static_cast<int>(longest) * advance;
        const int height = static_cast<int>(lines.size()) * cell;
        image.CreateBitmap(width, height, 1, 1, nullptr);
        CDC dc;
        dc.SelectObject(&image);
        dc.FillSolidRect({0, 0, width, height}, CR_WHITE);
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t j = 0; j < lines[i].size(); ++j)
                if (lines[i][j] != ' ')
                    dc.FillSolidRect({static_cast<int>(j) * advance, static_cast<int>(i) * cell,
                                      static_cast<int>(j + 1) * advance,
                                      static_cast<int>(i + 1) * cell},
                                     CR_BLACK);
        dc.SelectObject(static_cast<CBitmap*>(nullptr));
        return image;
    }

    // The frame clipboard: the bytes copy and cut offered (nothing: none there), whether the
    // clipboard takes them, and the frame-time dialog's answers (value on OK; cancelled once
    // they run out), logged with the preset time and the count.
    std::optional<std::vector<std::uint8_t>> m_clipboardFrames;
    bool m_bClipboardFramesRefused = false;
    std::deque<std::optional<int>> m_frameTimeAnswers;
    // Start frame and volume given on OK; cancelled once they run out.
    std::deque<std::pair<int, int>> m_soundAnswers;
    bool RunSoundImportDlg(int& startFrame, int& volume, int frameCount) override {
        Log("RunSoundImportDlg(" + std::to_string(startFrame) + "," + std::to_string(volume) + "," +
            std::to_string(frameCount) + ")");
        if (m_soundAnswers.empty())
            return false;
        std::tie(startFrame, volume) = m_soundAnswers.front();
        m_soundAnswers.pop_front();
        return true;
    }
    void SoundChanged() override { Log("SoundChanged"); }
    // Ink and paper given on OK; cancelled once they run out. Logged with the preset.
    std::deque<CExportColours> m_exportColoursAnswers;
    bool RunExportColoursDlg(CExportColours& colours) override {
        Log("RunExportColoursDlg(" + FormatRgbHex(colours.m_ink) + "," +
            FormatRgbHex(colours.m_paper) + ")");
        if (m_exportColoursAnswers.empty())
            return false;
        colours = m_exportColoursAnswers.front();
        m_exportColoursAnswers.pop_front();
        return true;
    }

    bool RunFrameTimeDlg(int& time, int count) override {
        Log("RunFrameTimeDlg(" + std::to_string(time) + "," + std::to_string(count) + ")");
        if (m_frameTimeAnswers.empty())
            return false;
        const auto answer = m_frameTimeAnswers.front();
        m_frameTimeAnswers.pop_front();
        if (!answer)
            return false;
        time = *answer;
        return true;
    }
    bool SetClipboardFrames(const std::vector<std::uint8_t>& bytes) override {
        Log("SetClipboardFrames");
        if (m_bClipboardFramesRefused)
            return false;
        m_clipboardFrames = bytes;
        return true;
    }
    bool GetClipboardFrames(std::vector<std::uint8_t>& bytes) override {
        if (!m_clipboardFrames)
            return false;
        bytes = *m_clipboardFrames;
        return true;
    }

    // Pictures: what OpenPictureFiles hands out (or the error it gives), and the answer to
    // the conversion dialog (nothing: cancelled), with the settings it was preset with.
    std::function<std::unique_ptr<CPictureSource>(const std::string&, std::string&)>
        m_fnOpenPictures;
    std::optional<CTwoColourSettings> m_conversionAnswer;
    std::vector<int> m_conversionFrameCounts; // frames of the source, per dialog shown
    std::unique_ptr<CPictureSource> OpenPictureFiles(const std::string& path,
                                                     std::string& error) override {
        Log("OpenPictureFiles(" + path + ")");
        return m_fnOpenPictures ? m_fnOpenPictures(path, error) : nullptr;
    }
    bool RunConvertPictureDlg(CPictureSource& source, const std::string& path,
                              CTwoColourSettings& settings) override {
        Log("RunConvertPictureDlg(" + path + ")");
        m_conversionFrameCounts.push_back(source.GetFrameCount());
        if (!m_conversionAnswer)
            return false;
        settings = *m_conversionAnswer;
        return true;
    }

    // The answer to the choice for pictures of another size, logged with both sizes, and
    // the files handed over to be opened as new animations.
    EImportFit m_importFit = EImportFit::Refuse;
    EImportFit RunImportSizeDlg(CSize pictures, CSize animation) override {
        Log("RunImportSizeDlg(" + std::to_string(pictures.cx) + "x" + std::to_string(pictures.cy) +
            "," + std::to_string(animation.cx) + "x" + std::to_string(animation.cy) + ")");
        return m_importFit;
    }
    void OpenAsNewAnimation(const std::string& path) override {
        Log("OpenAsNewAnimation(" + path + ")");
    }

    // The recorded calls that start with prefix, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& call : m_calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

private:
    // Steps go to the host's record, so a test sees them after the display has closed.
    class CHostProgress : public CProgress {
    public:
        explicit CHostProgress(CFakeViewHost& host) : m_host(host) {}
        ~CHostProgress() override { m_host.Log("EndProgress"); }
        bool Step(int done, int total) override {
            m_host.m_progressSteps.emplace_back(done, total);
            return static_cast<int>(m_host.m_progressSteps.size()) != m_host.m_nCancelAtStep;
        }

    private:
        CFakeViewHost& m_host;
    };

    void Log(std::string call) { m_calls.push_back(std::move(call)); }
    bool NextDialogAnswer(int& value) {
        if (m_dialogAnswers.empty() || !m_dialogAnswers.front()) {
            if (!m_dialogAnswers.empty())
                m_dialogAnswers.pop_front();
            return false;
        }
        value = *m_dialogAnswers.front();
        m_dialogAnswers.pop_front();
        return true;
    }
    std::optional<std::string> NextFile() {
        if (m_fileAnswers.empty())
            return std::nullopt;
        auto answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        return answer;
    }

    CTavimoroView* m_pView = nullptr;
    CBitmap m_screen;
    CDC m_dcScreen;
};
