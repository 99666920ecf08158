// The tavimoro program: the Qt application, then the application object's start-up and the
// event loop.
#include "EndSignals.h"
#include "TavimoroApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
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
    return QApplication::exec();
}
