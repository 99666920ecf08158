/*
 * Walks the main window's toolbars, spin fields and dock panels and sets each one's accessible
 * name and description. Toolbar buttons are named from their action's tooltip, or from the
 * action's text without mnemonic or key, and described by its status tip; labels name themselves
 * from their own text. Spin fields are handled in a loop of their own: the two segment fields by
 * the number in their object name, the others from the first line of their tooltip unless they
 * already have a name. Each dock and its inner panel share the dock's title.
 */
#include "AccessibleNames.h"

#include "CommandTable.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

namespace {

// "&Quit\tCtrl+Q" as a name: no mnemonic, no key.
QString PlainText(QString text) {
    // Only the part before the first tab is kept, so "&Quit\tCtrl+Q" becomes "&Quit", and removing
    // the ampersand gives "Quit".
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

void Name(QWidget& widget, const QString& name, const QString& description) {
    widget.setAccessibleName(name);
    // An empty description falls back to the name, so a widget is described whenever it has a
    // name.
    widget.setAccessibleDescription(description.isEmpty() ? name : description);
}

// The panels have no prompt of their own.
QString PanelDescription(const QDockWidget& dock) {
    // Docks are matched on their object name; every other dock is described by its title.
    if (dock.objectName() == QLatin1String("Memory Viewer"))
        return QObject::tr("Frame copies kept in memory: store the active frame, restore a copy "
                           "onto it, or delete a copy");
    if (dock.objectName() == QLatin1String("Frame strip"))
        return QObject::tr("The animation's frames in order: select, move, time and scrub them");
    return dock.windowTitle();
}

} // namespace

void NameWidgetsForAccessibility(QMainWindow& window) {
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        Name(*bar, bar->windowTitle(), bar->windowTitle());
        for (QAction* action : bar->actions()) {
            QWidget* button = bar->widgetForAction(action);
            if (button == nullptr || action->isSeparator())
                continue;
            // Skipped here so that the spin-field loop below names it only once.
            if (qobject_cast<QAbstractSpinBox*>(button))
                continue; // named below with the other fields
            if (auto* label = qobject_cast<QLabel*>(button)) {
                Name(*label, label->text(), label->text());
                continue;
            }
            // The tooltip wins when it is set; otherwise the action's menu text, cleaned up,
            // becomes the name.
            const QString name =
                action->toolTip().isEmpty() ? PlainText(action->text()) : action->toolTip();
            Name(*button, name, action->statusTip());
        }
    }
    for (QAbstractSpinBox* field : window.findChildren<QAbstractSpinBox*>()) {
        // The segment's two fields have no prompt of their own.
        const int id = field->objectName().toInt();
        if (id == IDC_SEGMENT_START)
            Name(*field, QObject::tr("Segment start"),
                 QObject::tr("The first frame the segment preview plays"));
        else if (id == IDC_SEGMENT_END)
            Name(*field, QObject::tr("Segment end"),
                 QObject::tr("The last frame the segment preview plays"));
        else if (field->accessibleName().isEmpty())
            Name(*field, field->toolTip().section(QLatin1Char('\n'), 0, 0), field->statusTip());
    }
    // A dock's own accessible gives its title only; its panel carries the description.
    for (QDockWidget* dock : window.findChildren<QDockWidget*>()) {
        Name(*dock, dock->windowTitle(), PanelDescription(*dock));
        if (QWidget* panel = dock->widget())
            Name(*panel, dock->windowTitle(), PanelDescription(*dock));
    }
}
