// The tavimoro program: the Qt application, then the application object's start-up and the
// event loop.
#include "DocumentPrefetch.h"
#include "EndSignals.h"
#include "PictureFiles.h"
#include "TavimoroApp.h"

#include <QApplication>
#include <QClipboard>

#include <cstdio>
#include <cstdlib>

namespace {

// "tavimoro FILE" with an animation file: it is read while Qt starts and the windows are
// built, which take as long as reading a large one. Anything else (Qt's own options, GIFs,
// pictures) opens as usual once the windows are up.
void PrefetchNamedAnimation(int argc, char* argv[]) {
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0')
        return;
    const QByteArray file(argv[1]);
    if (!file.endsWith("gif") && !PictureFiles::IsPictureName(file))
        PrefetchDocument(file.toStdString());
}

} // namespace

int main(int argc, char* argv[]) {
    PrefetchNamedAnimation(argc, argv);
    QApplication application(argc, argv);
    CTavimoroApp app;
    CEndSignals ends;
    QObject::connect(&ends, &CEndSignals::EndAsked, &app, &CTavimoroApp::EndInOrder);
    // The arguments as given: QApplication has taken its own options out of argv, and the
    // bytes of a file name need not be UTF-8.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    if (!app.InitInstance(arguments))
        return 1;
    // A signal during start-up has ended the event loops before the first one runs.
    if (app.IsEnding())
        return 0;
    const int code = QApplication::exec();
    app.ExitInstance();
    // Settings and recovery files are on disk now. Tearing down a large document frame by
    // frame, and the windows, takes seconds nobody waits for: the process ends without it.
    // Only a clipboard we own needs Qt's orderly end, which hands it to the desktop's
    // clipboard keeper.
    if (QGuiApplication::clipboard()->ownsClipboard())
        return code;
    std::fflush(nullptr);
    std::_Exit(code);
}
