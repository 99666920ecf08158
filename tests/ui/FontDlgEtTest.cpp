// Lettering in the shell: the font dialog's text box follows the chosen font, the renderer
// draws a stem where the face puts it, measures lines and cells in frame pixels and shows
// every style, and the text command runs the dialog and floats the text, at any zoom, until it
// lands on the frame.
#include "FontDlgEt.h"
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "MainFrame.h"
#include "TextRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

// Gives DejaVu Sans at a whole point size; nPointSize10 holds tenths of a point, so 12 points is
// stored as 120. The default weight is 400, and 700 is used as bold.
CTextFont Font(int points, int weight = 400) {
    CTextFont font;
    font.strFaceName = "DejaVu Sans";
    font.nPointSize10 = points * 10;
    font.nWeight = weight;
    return font;
}

// Uses the same packing as the pixel loops in this file (eight pixels a byte, most significant bit
// first); a clear bit is black.
bool IsBlack(const CBitmap& image, int x, int y) {
    return ((image.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1) == 0;
}

int CountBlack(const CBitmap& image) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += (image.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
    return n;
}

// The smallest rectangle holding the black pixels of rows [top, bottom).
QRect InkBounds(const CBitmap& image, int top, int bottom) {
    // A default QRect is null, and |= with a null rectangle gives the other one, so the bounds
    // start at the first black pixel and stay empty when the rows hold no black.
    QRect bounds;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (IsBlack(image, x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Black pixels in rows [top, bottom).
int CountBlackRows(const CBitmap& image, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += (image.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
    return n;
}

bool SamePixels(const CBitmap& a, const CBitmap& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    // XORing the two bytes and shifting to the pixel's bit gives 1 exactly where the two pixels
    // differ.
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (((a.GetRow(y)[x >> 3] ^ b.GetRow(y)[x >> 3]) >> (7 - (x & 7))) & 1)
                return false;
    return true;
}

} // namespace

class CFontDlgEtTest : public QObject {
    Q_OBJECT

private slots:
    // A straight stem is drawn as exactly the box the face gives its glyph, standing on the
    // baseline of its line's cell.
    void aStemFillsTheFacesBoxOnTheBaseline() {
        for (const int points : {8, 12, 20, 48}) {
            for (const char* glyph : {"I", "l"}) {
                const CTextFont font = Font(points);
                const QFontMetrics metrics(MakeTextFont(font));
                // tightBoundingRect is measured from the baseline, with y negative above it;
                // moving it down by the ascent puts it in cell coordinates, where the cell's top
                // row is y 0.
                const QRect box = metrics.tightBoundingRect(glyph).translated(0, metrics.ascent());
                QVERIFY(!box.isEmpty());
                const QString twoLines = QString(glyph) + "\n" + glyph;
                const CBitmap image = RenderTextBitmap(twoLines, font);
                // Each line is one cell tall, and a cell is as many frame pixels as the font has
                // points: two lines at 20 points make 40 rows.
                QCOMPARE(image.GetHeight(), 2 * points);
                for (int y = 0; y < image.GetHeight(); ++y)
                    for (int x = 0; x < image.GetWidth(); ++x) {
                        // The second line's box is the first one moved down one cell, so y -
                        // points tests it. Every pixel outside both boxes must be white.
                        const bool bInk = box.contains(x, y) || box.contains(x, y - points);
                        QVERIFY2(IsBlack(image, x, y) == bInk,
                                 qPrintable(QString("%1 at %2: (%3, %4)")
                                                .arg(glyph)
                                                .arg(points)
                                                .arg(x)
                                                .arg(y)));
                    }
            }
        }
    }

    void linesAndCellsAreMeasuredInFramePixels() {
        const CBitmap longer = RenderTextBitmap("Lettering", Font(12));
        QCOMPARE(longer.GetHeight(), 12);
        const CBitmap twoLines = RenderTextBitmap("Tea\nLettering", Font(12));
        // The widest line sets the width; "Lettering" is wider than "Tea".
        QCOMPARE(twoLines.GetWidth(), longer.GetWidth());
        QCOMPARE(twoLines.GetHeight(), 24);
        // CR LF counts as one line break, not as an extra line.
        QCOMPARE(RenderTextBitmap("Tea\r\nLettering", Font(12)).GetHeight(), 24);
        // The second line is the first one's picture, one cell down.
        QCOMPARE(CountBlackRows(twoLines, 12, 24), CountBlack(longer));
        for (const int points : {8, 20, 48}) {
            const CBitmap line = RenderTextBitmap("Hg", Font(points));
            QCOMPARE(line.GetHeight(), points);
            QVERIFY(CountBlack(line) > 0);
        }
        // Empty text gives a null bitmap rather than an empty cell.
        QVERIFY(RenderTextBitmap("", Font(12)).IsNull());
    }

    void everyStyleShows() {
        const CBitmap plain = RenderTextBitmap("Hamburg", Font(24));
        const CBitmap bold = RenderTextBitmap("Hamburg", Font(24, 700));
        // Bold must add more than a quarter: with 400 black pixels plain, bold needs more than
        // 500.
        QVERIFY(CountBlack(bold) > CountBlack(plain) * 5 / 4);

        CTextFont italic = Font(24);
        italic.bItalic = true;
        QVERIFY(!SamePixels(RenderTextBitmap("Hamburg", italic), plain));

        // Underline adds ink below the middle, strike-out around it; both keep the cell.
        CTextFont underline = Font(24);
        underline.bUnderline = true;
        const CBitmap underlined = RenderTextBitmap("Hamburg", underline);
        QCOMPARE(underlined.GetSize(), plain.GetSize());
        // At 24 points, rows 12..23 are the lower half of the cell. Underline must add more than
        // 40 black pixels there and leave the upper half unchanged.
        QVERIFY(CountBlackRows(underlined, 12, 24) > CountBlackRows(plain, 12, 24) + 40);
        QCOMPARE(CountBlackRows(underlined, 0, 12), CountBlackRows(plain, 0, 12));

        CTextFont strike = Font(24);
        strike.bStrikeOut = true;
        const CBitmap struck = RenderTextBitmap("Hamburg", strike);
        QVERIFY(CountBlack(struck) > CountBlack(plain) + 40);
        // Strike-out adds more than 40 black pixels overall but none in rows 20..23, so its line
        // lies above the bottom of the cell.
        QVERIFY(CountBlackRows(struck, 20, 24) == CountBlackRows(plain, 20, 24));
    }

    void textBoxFollowsTheChosenFont() {
        CFontDlgEt dialog;
        QVERIFY(dialog.findChild<QLabel*>() != nullptr);
        bool bLabel = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            bLabel = bLabel || label->text() == "Texte à insérer :";
        QVERIFY(bLabel);
        QPlainTextEdit* edit = dialog.GetTextEdit();
        QVERIFY(edit);
        // It opens on the desktop's font, and the text box shows it.
        QCOMPARE(dialog.currentFont().pointSize(), QApplication::font().pointSize());
        QCOMPARE(edit->font().family(), dialog.currentFont().family());
        QFont chosen("DejaVu Serif", 17);
        dialog.setCurrentFont(chosen);
        QCOMPARE(edit->font().family(), QString("DejaVu Serif"));
        QCOMPARE(edit->font().pointSize(), 17);
        // The dialog's own effect boxes.
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text().remove('&') == "Underline")
                box->click();
        QVERIFY(edit->font().underline());
        QVERIFY(dialog.currentFont().underline());
    }

    void theCommandFloatsTheTextAtAnyZoom() {
        for (const int zoom : {1, 4}) {
            CTavimoroDoc doc;
            doc.OnNewDocument();
            CMainFrame frame;
            auto* canvas = new CCanvasWidget(doc, frame, &frame);
            frame.setCentralWidget(canvas);
            frame.AttachView(&canvas->GetView());
            CTavimoroView& v = canvas->GetView();
            v.OnInitialUpdate();
            v.SetZoom(zoom);
            bool bAnswered = false;
            CTextFont chosen;
            // The timer fires once the dialog started by OnCommand runs its own event loop;
            // without it OnCommand would wait for a user. The cast returns null, and nothing is
            // done, when no such dialog is active.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<CFontDlgEt*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                dialog->setCurrentFont(QFont("DejaVu Sans", 8));
                QTest::keyClicks(dialog->GetTextEdit(), "Hi");
                QTest::keyClick(dialog->GetTextEdit(), Qt::Key_Return);
                QTest::keyClicks(dialog->GetTextEdit(), "there");
                bAnswered = true;
                dialog->accept();
                chosen = CFontDlgEt::ToTextFont(dialog->selectedFont());
            });
            v.OnCommand(ID_TEXT_TOOL);
            QVERIFY(bAnswered);
            QCOMPARE(v.m_nTool, TOOL_FLOATING);
            // Two 8-point lines give 16 rows at zoom 1 and at zoom 4 alike, so the floating text
            // is sized in frame pixels and not scaled by the zoom.
            QCOMPARE(v.m_rcSelOrig.Height(), 16);
            QCOMPARE(v.m_rcSelOrig.TopLeft(), CPoint(0, 0));
            QCOMPARE(chosen.nPointSize10, 80);
            // One cell a line: the longer second line sets the width and reaches further
            // right than the first.
            const CBitmap text = *v.m_pSelBitmap;
            // The width equals the advance of "there", the longer of the two lines.
            QCOMPARE(v.m_rcSelOrig.Width(),
                     QFontMetrics(MakeTextFont(chosen)).horizontalAdvance("there"));
            // At 8 points the first line's cell is rows 0..7 and the second's rows 8..15.
            const QRect first = InkBounds(text, 0, 8);
            const QRect second = InkBounds(text, 8, 16);
            QVERIFY(!first.isEmpty() && !second.isEmpty());
            QVERIFY(second.right() > first.right() + 5);
            // The next tool command lands it on the frame's top-left corner, black on white.
            v.OnCommand(ID_TOOL_SELECTION + TOOL_PEN);
            CDC& landed = *doc.GetFrameDC(0);
            const CSize size = doc.GetAnimSize();
            for (int y = 0; y < size.cy; ++y)
                for (int x = 0; x < size.cx; ++x) {
                    const bool bInk =
                        x < text.GetWidth() && y < text.GetHeight() && IsBlack(text, x, y);
                    QCOMPARE(landed.GetPixel(x, y), bInk ? CR_BLACK : CR_WHITE);
                }
        }
    }

    void cancellingTheDialogPlacesNothing() {
        CTavimoroDoc doc;
        doc.OnNewDocument();
        CMainFrame frame;
        auto* canvas = new CCanvasWidget(doc, frame, &frame);
        frame.setCentralWidget(canvas);
        frame.AttachView(&canvas->GetView());
        CTavimoroView& v = canvas->GetView();
        v.OnInitialUpdate();
        // Types some text and then cancels, so nothing may be placed.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<CFontDlgEt*>(QApplication::activeModalWidget())) {
                QTest::keyClicks(dialog->GetTextEdit(), "Hi");
                dialog->reject();
            }
        });
        v.OnCommand(ID_TEXT_TOOL);
        // A cancelled dialog leaves no floating tool and no selection bitmap.
        QVERIFY(v.m_nTool != TOOL_FLOATING);
        QVERIFY(!v.m_pSelBitmap);
    }
};

QTEST_MAIN(CFontDlgEtTest)
#include "FontDlgEtTest.moc"
