// Names and descriptions for screen readers: every toolbar button, field and panel of the
// main window says what it is (its short tip) and what it does (its prompt).
#pragma once

class QMainWindow;

// Run once the bars, fields and panels are in place.
void NameWidgetsForAccessibility(QMainWindow& window);
