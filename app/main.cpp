// The tavimoro program: the application object runs start-up and the message loop.
#include "TavimoroApp.h"

int main(int argc, char* argv[]) {
    CTavimoroApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.Run();
}
