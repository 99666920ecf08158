// The application object with real windows, offscreen: start-up, the caption, the file
// commands and their messages, the recent-file list, and drawing with real mouse events.
#include "TavimoroApp.h"
#include "CanvasWidget.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "PictureFiles.h"
#include "ShellDialogs.h"
#include "ViewHost.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolBar>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Answers the shell's dialogs from a script and records what was asked.
struct CDialogScript {
    std::vector<QString> messages;
    std::vector<QString> captions;
    std::vector<QString> proposedNames;
    std::vector<bool> saveForms;
    std::vector<int> answers;                  // IDCANCEL once they run out
    std::vector<std::optional<QString>> files; // cancelled once they run out
    int newDialogs = 0;
    CSize newSize{200, 150};
    bool bCancelNew = false;
    // Called while the new-animation dialog is up.
    std::function<void()> onNewDialog;

    void Install(CTavimoroApp& app) {
        ShellDialogs::SetHooks({[this](const QString& text, const QString& caption, unsigned) {
                                    messages.push_back(text);
                                    captions.push_back(caption);
                                    if (answers.empty())
                                        return IDCANCEL;
                                    const int answer = answers.front();
                                    answers.erase(answers.begin());
                                    return answer;
                                },
                                [this](bool bSave, const QString&, const QString&,
                                       const QString& name) -> std::optional<QString> {
                                    saveForms.push_back(bSave);
                                    proposedNames.push_back(name);
                                    if (files.empty())
                                        return std::nullopt;
                                    auto file = files.front();
                                    files.erase(files.begin());
                                    return file;
                                }});
        app.m_fnNewOptionDlg = [this](int& width, int& height) {
            ++newDialogs;
            if (onNewDialog)
                onNewDialog();
            if (bCancelNew)
                return false;
            width = newSize.cx;
            height = newSize.cy;
            return true;
        };
    }
};

bool IsBlack(CTavimoroDoc& doc, int frame, int x, int y) {
    CDC* dc = doc.GetFrameDC(frame);
    return dc->GetPixel(x, y) == CR_BLACK;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Where picture pixel (x, y) lies in the canvas's viewport: the middle of its zoom block.
QPoint ClientOf(CTavimoroView& view, int x, int y) {
    const CRect r = view.ImageToClient({x, y, x + 1, y + 1});
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A 3 x 1 GIF whose screen has a four-colour table; its pixels are black, white and the grey
// 0x808080, so it opens only through the conversion.
const QByteArray GREY_GIF("GIF89a\x03\x00\x01\x00\x81\x00\x00"
                          "\x00\x00\x00\xff\xff\xff\x80\x80\x80\x40\x40\x40"
                          "\x2c\x00\x00\x00\x00\x03\x00\x01\x00\x00"
                          "\x02\x03\x44\xa8\x02\x00\x3b",
                          6 + 7 + 12 + 10 + 7);

} // namespace

class CTavimoroAppTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_files;
    std::unique_ptr<CTavimoroApp> m_pApp;
    CDialogScript m_script;

    CTavimoroApp& Start(const QList<QByteArray>& arguments = {}) {
        m_pApp = std::make_unique<CTavimoroApp>();
        m_script = CDialogScript();
        m_script.Install(*m_pApp);
        started = m_pApp->InitInstance(arguments);
        return *m_pApp;
    }
    CTavimoroApp& Start(const QString& file) {
        return Start(QList<QByteArray>{QFile::encodeName(file)});
    }
    QString FilePath(const QString& name) const { return m_files.filePath(name); }
    bool started = false;

private slots:
    void initTestCase() {
        // The settings of the run go to a folder of their own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Recovery copies too, so none left by a real session is offered here.
        qputenv("XDG_STATE_HOME", (m_config.path() + "/state").toUtf8());
    }
    void cleanup() {
        m_pApp.reset();
        ShellDialogs::SetHooks({});
        PictureFiles::SetConversionHook({});
        QSettings().remove("Recent File List");
    }

    void StartsWithAnUntitledAnimationWithoutAsking() {
        CTavimoroApp& app = Start();
        QVERIFY(started);
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("Untitled[*] - Tavimoro 1.9.9 EN"));
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 160);
        QCOMPARE(app.GetDocument().GetAnimSize().cy, 120);
        QCOMPARE(app.GetDocument().GetFrameCount(), 1);
        QCOMPARE(m_script.newDialogs, 0);
        QVERIFY(!IsBlack(app.GetDocument(), 0, 80, 60));

        // The first File New asks for the size.
        app.OnAppCommand(57600);
        QCOMPARE(m_script.newDialogs, 1);
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 200);
        QCOMPARE(app.GetDocument().GetAnimSize().cy, 150);
    }

    void DrawsOnTheCanvasWithRealMouseEvents() {
        CTavimoroApp& app = Start();
        app.GetMainFrame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.GetMainFrame()));
        CTavimoroView& view = app.GetView();
        QWidget* viewport = app.GetCanvas().viewport();

        // A pen stroke from (10, 20) to (30, 20) with the left button.
        SendMouse(viewport, QEvent::MouseButtonPress, ClientOf(view, 10, 20), Qt::LeftButton,
                  Qt::LeftButton);
        for (int x = 12; x <= 30; x += 2)
            SendMouse(viewport, QEvent::MouseMove, ClientOf(view, x, 20), Qt::NoButton,
                      Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, ClientOf(view, 30, 20), Qt::LeftButton,
                  Qt::NoButton);

        for (int x = 10; x < 30; ++x)
            QVERIFY2(IsBlack(app.GetDocument(), 0, x, 20), qPrintable(QString::number(x)));
        QVERIFY(!IsBlack(app.GetDocument(), 0, 20, 22));
        QVERIFY(app.GetDocument().IsModified());
        app.GetMainFrame().UpdateCommandUI(); // what the idle time does
        QVERIFY(app.GetMainFrame().isWindowModified());
        QVERIFY(!app.GetCanvas().HasCapture());
        // The status bar followed the mouse.
        QCOMPARE(app.GetMainFrame().GetStatusPaneText(0), QString("30,20"));
    }

    void SavesReopensAndComparesThePicture() {
        CTavimoroApp& app = Start();
        CTavimoroDoc& doc = app.GetDocument();
        doc.GetFrameDC(0)->SetPixel(5, 7, CR_BLACK);
        doc.AppendFrame();
        doc.SetFrameTime(1, 33);
        doc.SetModifiedFlag(true);
        const QString path = FilePath("saved.tvm");
        m_script.files = {path};

        QVERIFY(app.OnFileSave());
        QCOMPARE(m_script.saveForms, std::vector<bool>{true});
        QCOMPARE(m_script.proposedNames.front(), QString("Untitled.tvm"));
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("saved.tvm[*] - Tavimoro 1.9.9 EN"));
        QVERIFY(!doc.IsModified());
        app.GetMainFrame().UpdateCommandUI();
        QVERIFY(!app.GetMainFrame().isWindowModified());

        // Change the picture, reopen without saving (answer No), and the file wins.
        doc.GetFrameDC(0)->SetPixel(6, 7, CR_BLACK);
        doc.SetModifiedFlag(true);
        m_script.answers = {IDNO};
        QVERIFY(app.OpenDocumentFile(path));
        QCOMPARE(m_script.messages.back(), QString("Save changes to %1?").arg(path));
        QCOMPARE(doc.GetFrameCount(), 2);
        QCOMPARE(doc.GetFrameTime(1), 33);
        QVERIFY(IsBlack(doc, 0, 5, 7));
        QVERIFY(!IsBlack(doc, 0, 6, 7));
        QCOMPARE(app.GetRecentFiles(), QStringList{path});
    }

    // A lifted selection leaves white behind it until it lands; a save must not keep the hole.
    void SaveLandsAFloatingSelection() {
        CTavimoroApp& app = Start();
        const std::uint8_t black[2] = {0, 0};
        CBitmap ink;
        QVERIFY(ink.CreateBitmap(2, 1, 1, 1, black));
        app.GetView().FloatSelection(std::move(ink), CRect(5, 7, 7, 8));
        app.GetDocument().SetModifiedFlag(true);
        const QString path = FilePath("landed.tvm");
        m_script.files = {path};
        QVERIFY(app.OnFileSave());

        CTavimoroDoc saved;
        QVERIFY(saved.OnOpenDocument(QFile::encodeName(path).toStdString()).IsOk());
        QVERIFY(IsBlack(saved, 0, 5, 7));
        QVERIFY(IsBlack(saved, 0, 6, 7));
        QVERIFY(!app.GetDocument().IsModified());
    }

    void SavePromptCancelKeepsTheDocument() {
        CTavimoroApp& app = Start();
        app.GetDocument().AppendFrame();
        app.GetDocument().SetModifiedFlag(true);
        m_script.answers = {IDCANCEL};
        app.OnAppCommand(57600);
        QCOMPARE(m_script.messages, std::vector<QString>{"Save changes to Untitled?"});
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QCOMPARE(m_script.newDialogs, 0);
    }

    // A refused file leaves the open animation as it was, whatever the refusal, and the
    // program's own refusal of a many-coloured GIF comes under the caption "Error". The
    // message names the file first ("%1").
    void ARefusedFileIsReportedAndTheAnimationStays_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("bad animation file")
            << QByteArray("bad.tvm") << QByteArray("\x0bTAVIMORO003\x02\x00", 14)
            << "%1: Unexpected file format."
            << "";
        QTest::newRow("GIF cut after its header")
            << QByteArray("cut.gif") << QByteArray("GIF89a\x01\x00", 8)
            << "%1: Unexpected file format.\nThe GIF file is cut short."
            << "";
    }
    void ARefusedFileIsReportedAndTheAnimationStays() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        CTavimoroApp& app = Start();
        const QString kept = FilePath("kept.tvm");
        app.GetDocument().AppendFrame();
        QVERIFY(app.GetDocument().OnSaveDocument(kept.toStdString()).IsOk());
        QVERIFY(app.OpenDocumentFile(kept));
        app.GetDocument().GetFrameDC(1)->SetPixel(3, 4, CR_BLACK);
        app.GetDocument().SetModifiedFlag(true);
        const QString path = FilePath(QString::fromLatin1(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        m_script.answers = {IDNO}; // do not save the changes first
        QVERIFY(!app.OpenDocumentFile(path));
        QCOMPARE(m_script.messages.back(), message.arg(path));
        QCOMPARE(m_script.captions.back(), caption);
        QCOMPARE(m_script.newDialogs, 0);
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QVERIFY(IsBlack(app.GetDocument(), 1, 3, 4));
        QVERIFY(app.GetDocument().IsModified());
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("kept.tvm[*] - Tavimoro 1.9.9 EN"));
    }

    // A picture of more colours opens only through the conversion the user accepts; one of
    // two colours, and a numbered sequence of them, opens as it is. Neither is saved over.
    void PicturesOpenThroughTheConversionOrAsTheyAre() {
        CTavimoroApp& app = Start();
        const QString gif = FilePath("four.gif");
        QFile file(gif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(GREY_GIF);
        file.close();
        QImage colour(3, 2, QImage::Format_RGB32);
        colour.fill(qRgb(200, 30, 30)); // luminance 81
        colour.setPixel(2, 1, qRgb(250, 250, 250));
        colour.setPixel(1, 1, qRgb(0, 0, 250));
        QVERIFY(colour.save(FilePath("photo.png")));
        QImage mono(3, 2, QImage::Format_RGB32);
        mono.fill(Qt::white);
        mono.setPixel(0, 0, qRgb(0, 0, 0));
        QVERIFY(mono.save(FilePath("walk0000.png")));
        mono.setPixel(1, 1, qRgb(0, 0, 0));
        QVERIFY(mono.save(FilePath("walk0001.png")));

        std::vector<int> dialogs;
        std::optional<CTwoColourSettings> answer;
        PictureFiles::SetConversionHook([&](CPictureSource& source, CTwoColourSettings& settings) {
            dialogs.push_back(source.GetWidth());
            if (answer)
                settings = *answer;
            return answer.has_value();
        });

        // Cancelled: the animation stays, nothing is said.
        QVERIFY(!app.OpenDocumentFile(gif));
        QCOMPARE(dialogs.size(), std::size_t{1});
        QVERIFY(m_script.messages.empty());
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 160);

        answer = CTwoColourSettings{129, false};
        QVERIFY(app.OpenDocumentFile(gif));
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 3);
        QVERIFY(IsBlack(app.GetDocument(), 0, 0, 0));
        QVERIFY(!IsBlack(app.GetDocument(), 0, 1, 0));
        QVERIFY(IsBlack(app.GetDocument(), 0, 2, 0));
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("four.gif[*] - Tavimoro 1.9.9 EN"));

        answer = CTwoColourSettings{81, false};
        QVERIFY(app.OpenDocumentFile(FilePath("photo.png")));
        QCOMPARE(dialogs.size(), std::size_t{3});
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 3);
        QVERIFY(!IsBlack(app.GetDocument(), 0, 0, 0));
        answer = CTwoColourSettings{82, false};
        QVERIFY(app.OpenDocumentFile(FilePath("photo.png")));
        QVERIFY(IsBlack(app.GetDocument(), 0, 0, 0));
        QVERIFY(!IsBlack(app.GetDocument(), 0, 2, 1));

        // The sequence: asked whether to take the run, then taken without a conversion.
        m_script.answers = {IDYES};
        QVERIFY(app.OpenDocumentFile(FilePath("walk0001.png")));
        QCOMPARE(dialogs.size(), std::size_t{4});
        QCOMPARE(m_script.messages.size(), std::size_t{1});
        QVERIFY(m_script.messages[0].contains("walk0000.png to walk0001.png"));
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QVERIFY(IsBlack(app.GetDocument(), 0, 0, 0));
        QVERIFY(!IsBlack(app.GetDocument(), 0, 1, 1));
        QVERIFY(IsBlack(app.GetDocument(), 1, 1, 1));

        // Save goes to Save As: the picture is never replaced by an animation file.
        m_script.files = {std::nullopt};
        QVERIFY(!app.OnFileSave());
        QCOMPARE(m_script.saveForms, std::vector<bool>{true});
        QCOMPARE(QImage(FilePath("walk0001.png")).size(), QSize(3, 2));
    }

    // The size is asked before anything changes: Cancel keeps the animation, and the status
    // bar never counts an animation without frames while the dialog is up.
    void CancelInTheNewDialogKeepsTheAnimation() {
        CTavimoroApp& app = Start();
        app.OnAppCommand(57600); // the first File New takes 200 x 150
        app.GetDocument().AppendFrame();
        app.GetDocument().SetModifiedFlag(false);
        app.GetView().m_nFrame = 1;
        app.GetMainFrame().UpdateCommandUI();
        QString frameText;
        m_script.onNewDialog = [&] {
            app.GetMainFrame().UpdateCommandUI();
            frameText = app.GetMainFrame().GetStatusPaneText(4);
        };
        m_script.bCancelNew = true;
        app.OnAppCommand(57600);
        QCOMPARE(m_script.newDialogs, 2);
        QCOMPARE(frameText, QString("Frame: 2/2"));
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 200);

        m_script.bCancelNew = false;
        m_script.newSize = {64, 32};
        app.OnAppCommand(57600);
        QCOMPARE(app.GetDocument().GetFrameCount(), 1);
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 64);
        QCOMPARE(app.GetDocument().GetAnimSize().cy, 32);
    }

    // A name that is not UTF-8 opens from the command line, saves back to the same bytes,
    // and reopens from the recent-file list after a restart.
    void ANameThatIsNotUtf8OpensAndSaves() {
        const QByteArray path = QFile::encodeName(m_files.path()) + "/caf\xff.tvm";
        {
            CTavimoroDoc maker;
            maker.OnNewDocument();
            QVERIFY(maker.OnSaveDocument(path.toStdString()).IsOk());
        }
        CTavimoroApp& app = Start(QList<QByteArray>{path});
        QVERIFY(started);
        QCOMPARE(app.GetDocument().GetPathName(), path.toStdString());
        app.GetDocument().GetFrameDC(0)->SetPixel(9, 9, CR_BLACK);
        app.GetDocument().SetModifiedFlag(true);
        QVERIFY(app.OnFileSave());
        QCOMPARE(m_script.saveForms.size(), std::size_t{0}); // saved in place, no dialog

        Start();
        m_pApp->OnAppCommand(57616);
        QCOMPARE(m_script.messages, std::vector<QString>{});
        QCOMPARE(m_pApp->GetDocument().GetPathName(), path.toStdString());
        QVERIFY(IsBlack(m_pApp->GetDocument(), 0, 9, 9));
        // The temporary folder cannot name this file to remove it.
        ::unlink(path.constData());
    }

    // The picture opens at its top-left corner even when the pointer sits over the middle of
    // where the window will be.
    void AStartUpFileOpensAtTheTopLeftWhereverThePointerIs() {
        const QString path = FilePath("large.tvm");
        {
            CTavimoroDoc maker;
            maker.OnNewDocument();
            maker.SetAnimSize(1024, 1024);
            maker.DeleteContents();
            maker.AppendFrame();
            QVERIFY(maker.OnSaveDocument(path.toStdString()).IsOk());
        }
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center() + QPoint(200, 200));
        CTavimoroApp& app = Start(path);
        QVERIFY(started);
        app.GetMainFrame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.GetMainFrame()));
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 1024);
        QVERIFY(app.GetCanvas().horizontalScrollBar()->maximum() > 0);
        QCOMPARE(app.GetCanvas().horizontalScrollBar()->value(), 0);
        QCOMPARE(app.GetCanvas().verticalScrollBar()->value(), 0);
    }

    void AMissingFileIsReportedAndTheDocumentStays() {
        CTavimoroApp& app = Start();
        app.GetDocument().AppendFrame();
        app.GetDocument().SetModifiedFlag(false);
        const QString path = FilePath("nowhere.tvm");
        QVERIFY(!app.OpenDocumentFile(path));
        QCOMPARE(m_script.messages, std::vector<QString>{QString("%1 was not found.").arg(path)});
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QCOMPARE(m_script.newDialogs, 0);
    }

    void AGifIsNeverSavedOverInTheAnimationFormat() {
        CTavimoroApp& app = Start();
        const QString gif = FilePath("anim.gif");
        QVERIFY(app.GetDocument().ExportGif(gif.toStdString()).IsOk());
        QVERIFY(app.OpenDocumentFile(gif));
        QFile original(gif);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray gifBytes = original.readAll();
        original.close();

        m_script.files = {std::nullopt};
        QVERIFY(!app.OnFileSave());
        QCOMPARE(m_script.saveForms, std::vector<bool>{true});
        QCOMPARE(m_script.proposedNames.front(), FilePath("anim.tvm"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), gifBytes);
    }

    void TheRecentFileListKeepsFourNewestFirst() {
        CTavimoroApp& app = Start();
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            paths << FilePath(QString("r%1.tvm").arg(i));
            QVERIFY(app.GetDocument().OnSaveDocument(paths.back().toStdString()).IsOk());
        }
        for (const QString& path : paths)
            QVERIFY(app.OpenDocumentFile(path));
        const QStringList expected{paths[4], paths[3], paths[2], paths[1]};
        QCOMPARE(app.GetRecentFiles(), expected);
        QSettings settings;
        QCOMPARE(settings.value("Recent File List/File1").toString(), paths[4]);
        QCOMPARE(settings.value("Recent File List/File4").toString(), paths[1]);
        QVERIFY(!settings.contains("Recent File List/File5"));

        // The list survives a restart, and its second entry opens from the menu command.
        Start();
        QCOMPARE(m_pApp->GetRecentFiles(), expected);
        m_pApp->OnAppCommand(57617);
        QCOMPARE(m_pApp->GetMainFrame().windowTitle(), QString("r3.tvm[*] - Tavimoro 1.9.9 EN"));
    }

    // The window's place, the bars' layout and the onion counts come back at the next start,
    // from the desktop's config folder.
    void TheWindowAndTheOnionCountsComeBack() {
        {
            CTavimoroApp& app = Start();
            app.GetMainFrame().setGeometry(40, 50, 900, 700);
            QToolBar* navigator = app.GetMainFrame().findChild<QToolBar*>("Navigator");
            QVERIFY(navigator);
            app.GetMainFrame().addToolBar(Qt::LeftToolBarArea, navigator);
            app.GetMainFrame().GetField(IDC_PREV_OVERLAYS)->setValue(3);
            app.GetMainFrame().GetField(IDC_NEXT_OVERLAYS)->setValue(0);
            m_pApp.reset();
        }
        QVERIFY(QFileInfo::exists(m_config.filePath("tavimoro/Tavimoro.conf")));
        CTavimoroApp& app = Start();
        QCOMPARE(app.GetMainFrame().size(), QSize(900, 700));
        QToolBar* navigator = app.GetMainFrame().findChild<QToolBar*>("Navigator");
        QCOMPARE(app.GetMainFrame().toolBarArea(navigator), Qt::LeftToolBarArea);
        QCOMPARE(app.GetDocument().GetPrevOverlays(), 3);
        QCOMPARE(app.GetDocument().GetNextOverlays(), 0);
        QSettings().remove("Window");
    }

    // Two editors running at once: what the other one added to the recent files since this
    // one started stays in the list when this one adds a file.
    void TheRecentListKeepsWhatAnotherInstanceAdded() {
        const QString mine = FilePath("mine.tvm");
        const QString theirs = FilePath("theirs.tvm");
        const QString opened = FilePath("opened.tvm");
        for (const QString& path : {mine, theirs, opened}) {
            CTavimoroDoc doc;
            doc.OnNewDocument();
            QVERIFY(doc.OnSaveDocument(path.toStdString()).IsOk());
        }
        CTavimoroApp& app = Start();
        QVERIFY(app.OpenDocumentFile(mine));
        // The other instance writes the file on disk, behind this process's back.
        const QString conf = m_config.filePath("tavimoro/Tavimoro.conf");
        QTest::qWait(1100); // a newer modification time than the last write
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QString("[Recent%20File%20List]\nFile1=%1\nFile2=%2\n").arg(theirs, mine).toUtf8());
        file.close();
        QVERIFY(app.OpenDocumentFile(opened));
        QCOMPARE(app.GetRecentFiles(), (QStringList{opened, theirs, mine}));
    }

    void StartsWithTheFileOnTheCommandLine() {
        {
            CTavimoroApp& maker = Start();
            maker.GetDocument().SetAnimSize(64, 48);
            QVERIFY(maker.GetDocument().OnSaveDocument(FilePath("start.tvm").toStdString()).IsOk());
        }
        CTavimoroApp& app = Start(FilePath("start.tvm"));
        QVERIFY(started);
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("start.tvm[*] - Tavimoro 1.9.9 EN"));
        // The first File New after that asks nothing and keeps the size.
        app.OnAppCommand(57600);
        QCOMPARE(m_script.newDialogs, 0);
        QCOMPARE(app.GetDocument().GetAnimSize().cx, 64);
    }

    // The file named at start joins the recent list once the window is up, and, when the
    // program ends before that, at the end: either way it is in the settings.
    void TheFileNamedAtStartJoinsTheRecentList() {
        const QString path = FilePath("recent.tvm");
        {
            CTavimoroDoc maker;
            maker.OnNewDocument();
            QVERIFY(maker.OnSaveDocument(path.toStdString()).IsOk());
        }
        for (const bool bShown : {true, false}) {
            QSettings().remove("Recent File List");
            CTavimoroApp& app = Start(path);
            QVERIFY(started);
            if (bShown)
                QTRY_COMPARE(app.GetRecentFiles(), QStringList{path});
            else
                app.ExitInstance();
            QCOMPARE(app.GetRecentFiles(), QStringList{path});
            QCOMPARE(QSettings().value("Recent File List/File1").toString(), path);
        }
    }

    // A file that cannot be opened, or a conversion cancelled, at start leaves the editor
    // open on a new animation, with the reason shown over the window.
    void AFailedStartKeepsTheEditorOnANewAnimation() {
        QFile bad(FilePath("bad.tvm"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("TAVIMORO003 and then nothing");
        bad.close();
        QFile grey(FilePath("grey.gif"));
        QVERIFY(grey.open(QIODevice::WriteOnly));
        grey.write(GREY_GIF);
        grey.close();
        PictureFiles::SetConversionHook([](CPictureSource&, CTwoColourSettings&) { return false; });
        const struct {
            QString m_file;
            QString m_message; // empty: nothing is said
        } cases[] = {
            {FilePath("missing.tvm"), QString("%1 was not found.").arg(FilePath("missing.tvm"))},
            {FilePath("bad.tvm"), FilePath("bad.tvm") + ": Unexpected file format."},
            {FilePath("grey.gif"), {}},
        };
        for (const auto& c : cases) {
            bool bShownFirst = false;
            ShellDialogs::SetHooks({[&](const QString& text, const QString&, unsigned) {
                                        m_script.messages.push_back(text);
                                        bShownFirst = m_pApp->GetMainFrame().isVisible();
                                        return IDOK;
                                    },
                                    {}});
            m_pApp.reset();
            m_pApp = std::make_unique<CTavimoroApp>();
            m_script.messages.clear();
            started = m_pApp->InitInstance({QFile::encodeName(c.m_file)});
            QVERIFY2(started, qPrintable(c.m_file));
            CTavimoroApp& app = *m_pApp;
            QVERIFY(app.GetMainFrame().isVisible());
            QCOMPARE(app.GetDocument().GetFrameCount(), 1);
            QCOMPARE(app.GetDocument().GetAnimSize(), (CSize{160, 120}));
            QVERIFY(!app.GetDocument().IsModified());
            QCOMPARE(app.GetMainFrame().windowTitle(), QString("Untitled[*] - Tavimoro 1.9.9 EN"));
            if (c.m_message.isEmpty()) {
                QCOMPARE(m_script.messages, std::vector<QString>{});
            } else {
                QCOMPARE(m_script.messages, std::vector<QString>{c.m_message});
                QVERIFY2(bShownFirst, "the reason came before the window");
            }
        }
    }

    // A GIF on a FIFO is read once: a coloured one through the conversion, a two-colour one
    // as it is. (Read twice, the second open would wait for a writer; the writer opens it
    // once more after a while, so such a fault ends in a message rather than a hang.)
    void AGifOnAFifoIsReadOnce() {
        CTavimoroApp& app = Start();
        const QString twoColour = FilePath("two.gif");
        {
            CTavimoroDoc maker;
            maker.OnNewDocument();
            maker.SetAnimSize(16, 8);
            maker.DeleteContents();
            maker.AppendFrame();
            maker.GetFrameDC(0)->SetPixel(3, 2, CR_BLACK);
            QVERIFY(maker.ExportGif(twoColour.toStdString()).IsOk());
        }
        QFile exported(twoColour);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const struct {
            QByteArray m_bytes;
            int m_nWidth;
            int m_nConversions;
        } cases[] = {{GREY_GIF, 3, 1}, {exported.readAll(), 16, 0}};
        int conversions = 0;
        PictureFiles::SetConversionHook([&](CPictureSource&, CTwoColourSettings& settings) {
            ++conversions;
            settings = CTwoColourSettings{129, false};
            return true;
        });
        for (const auto& c : cases) {
            const QString fifo = FilePath(QString("pipe%1.gif").arg(&c - cases));
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
            std::thread writer([&] {
                QFile out(fifo);
                if (out.open(QIODevice::WriteOnly))
                    out.write(c.m_bytes);
                out.close();
                QThread::msleep(1000);
                // Lets a second open, if any, go on to find nothing.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            });
            conversions = 0;
            m_script.messages.clear();
            const bool bOpened = app.OpenDocumentFile(fifo);
            writer.join();
            QCOMPARE(m_script.messages, std::vector<QString>{});
            QVERIFY(bOpened);
            QCOMPARE(conversions, c.m_nConversions);
            QCOMPARE(app.GetDocument().GetAnimSize().cx, c.m_nWidth);
            QVERIFY(
                IsBlack(app.GetDocument(), 0, c.m_nWidth == 3 ? 2 : 3, c.m_nWidth == 3 ? 0 : 2));
        }
    }

    // Every error of the file commands names the file, whatever its cause.
    void EveryFileErrorNamesTheFile() {
        CTavimoroApp& app = Start();
        QFile png(FilePath("cut.png"));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write("\x89PNG\r\n\x1a\n");
        png.close();
        QFile gif(FilePath("empty.gif"));
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.close();

        for (const QString& path : {FilePath("cut.png"), FilePath("empty.gif")}) {
            m_script.messages.clear();
            QVERIFY(!app.OpenDocumentFile(path));
            QCOMPARE(m_script.messages.size(), std::size_t{1});
            QVERIFY2(m_script.messages[0].contains(path), qPrintable(m_script.messages[0]));
        }
        // A save into a folder that is not there names the file, not only its folder.
        const QString lost = FilePath("gone/lost.tvm");
        m_script.messages.clear();
        m_script.files = {lost};
        QVERIFY(!app.OnFileSaveAs());
        QCOMPARE(m_script.messages.size(), std::size_t{1});
        QVERIFY2(m_script.messages[0].startsWith(lost + ": "), qPrintable(m_script.messages[0]));
    }
};

QTEST_MAIN(CTavimoroAppTest)
#include "TavimoroAppTest.moc"
