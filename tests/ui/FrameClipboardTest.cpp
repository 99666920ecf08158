// Frames between two editors in one process through the system clipboard, the way two
// running programs exchange them: copy in one, paste in the other, with their pictures and
// times; pictures of another size and damaged data refused with the reason; and the time
// dialog for several frames.
#include "ShellFixture.h"

#include "ClipboardBridge.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "FrameClip.h"
#include "FrameTimeDlg.h"
#include "ShellDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTimer>

namespace {

// Each frame gets a mark of its own: frame i has a black pixel at (i, i + 1).
void MarkFrames(CTavimoroDoc& doc) {
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        doc.GetFrameDC(i)->SetPixel(i, i + 1, CR_BLACK);
}

bool HasMarkOf(CTavimoroDoc& doc, int frame, int mark) {
    CDC* dc = doc.GetFrameDC(frame);
    for (int i = 0; i < 4; ++i)
        if ((dc->GetPixel(i, i + 1) == CR_BLACK) != (i == mark))
            return false;
    return true;
}

const QString FRAME_TYPE = QString::fromLatin1(FRAME_CLIP_MIME_TYPE);

} // namespace

class CFrameClipboardTest : public QObject {
    Q_OBJECT

    std::vector<QString> m_messages;

private slots:
    void init() {
        m_messages.clear();
        ShellDialogs::SetHooks({[this](const QString& text, const QString&, unsigned) {
                                    m_messages.push_back(text);
                                    return IDOK;
                                },
                                {}});
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { ShellDialogs::SetHooks({}); }

    void framesTravelToTheOtherEditorWithTheirTimes() {
        CShellFixture a(4);
        MarkFrames(a.m_doc);
        a.m_doc.SetFrameTime(1, 25);
        a.m_doc.SetFrameTime(2, 7);
        a.m_doc.SetModifiedFlag(false);
        a.View().SelectFrames({1, 2}, 1);
        a.m_frame.OnCommand(ID_FRAME_COPY);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(FRAME_TYPE));
        // A copy changes nothing in its own animation.
        QCOMPARE(a.m_doc.GetFrameCount(), 4);
        QVERIFY(!a.m_doc.IsModified());

        CShellFixture b(2);
        b.m_frame.OnCommand(ID_FRAME_PASTE);
        QVERIFY(m_messages.empty());
        // After the active frame, in their order, with their own times.
        QCOMPARE(b.m_doc.GetFrameCount(), 4);
        QVERIFY(HasMarkOf(b.m_doc, 1, 1));
        QVERIFY(HasMarkOf(b.m_doc, 2, 2));
        QCOMPARE(b.m_doc.GetFrameTime(1), 25);
        QCOMPARE(b.m_doc.GetFrameTime(2), 7);
        QCOMPARE(b.m_doc.GetFrameTime(3), 0);
        QVERIFY(b.m_doc.IsModified());
        QCOMPARE(b.View().m_nFrame, 1);
        b.m_frame.UpdateCommandUI();
        QCOMPARE(b.m_frame.GetStatusPaneText(4), QString("Frame: 2/4"));

        // A cut takes them out of the first editor and they paste the same.
        a.View().SelectFrames({0, 3}, 3);
        a.m_frame.OnCommand(ID_FRAME_CUT);
        QCOMPARE(a.m_doc.GetFrameCount(), 2);
        QVERIFY(a.m_doc.IsModified());
        b.View().SelectFrames({3}, 3);
        b.m_frame.OnCommand(ID_FRAME_PASTE);
        QCOMPARE(b.m_doc.GetFrameCount(), 6);
        QVERIFY(HasMarkOf(b.m_doc, 4, 0));
        QVERIFY(HasMarkOf(b.m_doc, 5, 3));
    }

    // The last copy wins, whichever editor made it.
    void theNewestCopyIsPasted() {
        CShellFixture a(2);
        CShellFixture b(4);
        MarkFrames(a.m_doc);
        MarkFrames(b.m_doc);
        a.m_frame.OnCommand(ID_FRAME_COPY); // a's frame 0
        b.View().SelectFrames({3}, 3);
        b.m_frame.OnCommand(ID_FRAME_COPY); // b's frame 3
        a.m_frame.OnCommand(ID_FRAME_PASTE);
        QCOMPARE(a.m_doc.GetFrameCount(), 3);
        QVERIFY(HasMarkOf(a.m_doc, 1, 3));
    }

    void framesOfAnotherSizeAreRefusedWithTheReason() {
        CShellFixture a(2, {100, 80});
        a.m_frame.OnCommand(ID_FRAME_COPY);
        CShellFixture b(2);
        b.m_frame.OnCommand(ID_FRAME_PASTE);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY2(m_messages[0].contains("100 x 80") && m_messages[0].contains("160 x 120"),
                 qPrintable(m_messages[0]));
        QCOMPARE(b.m_doc.GetFrameCount(), 2);
        QVERIFY(!b.m_doc.IsModified());
    }

    // Another program can put anything under our type: it is checked, never trusted.
    void damagedClipboardFramesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not frames") << QByteArray("GIF89a and then some");
        CFrameClip clip;
        clip.nWidth = 160;
        clip.nHeight = 120;
        clip.frames.push_back({std::vector<std::uint8_t>(20 * 120), 5});
        const std::vector<std::uint8_t> whole = clip.ToBytes();
        QTest::newRow("cut short") << QByteArray(reinterpret_cast<const char*>(whole.data()),
                                                 static_cast<qsizetype>(whole.size() - 7));
    }
    void damagedClipboardFramesAreRefused() {
        QFETCH(QByteArray, bytes);
        auto* mime = new QMimeData;
        mime->setData(FRAME_TYPE, bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        CShellFixture b(2);
        b.m_frame.OnCommand(ID_FRAME_PASTE);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].startsWith("The frames on the clipboard cannot be pasted"));
        QCOMPARE(b.m_doc.GetFrameCount(), 2);
        QVERIFY(!b.m_doc.IsModified());
    }

    // A picture copied after the frames takes the clipboard as before, and the frames
    // command finds none.
    void aPictureCopyStillPublishesThePicture() {
        CShellFixture a(2);
        a.m_frame.OnCommand(ID_FRAME_COPY);
        a.m_frame.OnCommand(ID_EDIT_COPY);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasImage());
        QVERIFY(!mime->hasFormat(FRAME_TYPE));
        CShellFixture b(1);
        b.m_frame.OnCommand(ID_FRAME_PASTE);
        QCOMPARE(b.m_doc.GetFrameCount(), 1);
        QCOMPARE(m_messages.size(), size_t{1});
    }

    // One time for the whole selection from the canvas's dialog, which names how many frames
    // it sets; Cancel changes nothing, and 0 gives back the default time.
    void setTimeAsksOnceForTheSelection() {
        CShellFixture f(4);
        f.View().SelectFrames({0, 1, 3}, 1);
        QString label;
        const auto answer = [&](const QString& text, bool bAccept) {
            QTimer::singleShot(0, [&label, text, bAccept] {
                auto* dialog = qobject_cast<CFrameTimeDlg*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                label = dialog->findChild<QLabel*>()->text();
                QLineEdit* edit = dialog->findChild<QLineEdit*>();
                edit->setText(text);
                bAccept ? dialog->accept() : dialog->reject();
            });
        };
        answer("40", true);
        f.m_frame.OnCommand(ID_FRAME_SET_TIME);
        QCOMPARE(label, QString("Time exposure for 3 frames:"));
        for (int i : {0, 1, 3})
            QCOMPARE(f.m_doc.GetFrameTime(i), 40);
        QCOMPARE(f.m_doc.GetFrameTime(2), 0);
        QVERIFY(f.m_doc.IsModified());
        QCOMPARE(f.m_frame.GetField(IDC_DURATION)->value(), 40);

        answer("12", false);
        f.m_frame.OnCommand(ID_FRAME_SET_TIME);
        QCOMPARE(f.m_doc.GetFrameTime(0), 40);

        answer("0", true);
        f.m_frame.OnCommand(ID_FRAME_SET_TIME);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(f.m_doc.GetFrameTime(i), 0);

        // A value past the Duration field's range is refused and the dialog stays.
        f.View().SelectFrames({2}, 2);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CFrameTimeDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            label = dialog->findChild<QLabel*>()->text();
            dialog->findChild<QLineEdit*>()->setText("40000");
            dialog->accept();
            const bool bStillOpen = dialog->isVisible();
            dialog->reject();
            QVERIFY(bStillOpen);
        });
        f.m_frame.OnCommand(ID_FRAME_SET_TIME);
        QCOMPARE(label, QString("Time exposure for 1 frame:"));
        QCOMPARE(f.m_doc.GetFrameTime(2), 0);
        QCOMPARE(m_messages.size(), size_t{1});
    }
};

QTEST_MAIN(CFrameClipboardTest)
#include "FrameClipboardTest.moc"
