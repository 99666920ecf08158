// CTavimoroApp: the application object. It sets up the settings and the recent-file list,
// creates the document, the main frame and the canvas view, processes the command line,
// and runs the file commands (New, Open, Save, Save As, the recent files, dropped files,
// Quit) with the save prompt around them.
#pragma once

#include "MainFrame.h"
#include "TavimoroDoc.h"

#include <QApplication>
#include <QStringList>

#include <memory>

class CCanvasWidget;

class CTavimoroApp : public QApplication, public CDocumentHost, public CAppCommandTarget {
    Q_OBJECT

public:
    CTavimoroApp(int& argc, char** argv);
    ~CTavimoroApp() override;

    // Builds the windows and the first document; false when start-up must end.
    bool InitInstance();
    int Run();
};
