// The tavimoro program: the Qt application, then the application object's start-up and the
// event loop.
#include "TavimoroApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    CTavimoroApp app;
    // The arguments as given: QApplication has taken its own options out of argv, and the
    // bytes of a file name need not be UTF-8.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    if (!app.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}
