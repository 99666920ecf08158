// The memory panel's button faces, painted in the palette's text colour so they read on light
// and dark themes: a film strip's edge with an arrow down (store) or up (restore), and a
// film frame with a cross (delete). They follow the application's palette when it changes.
#pragma once

#include <QIcon>

enum class EMemoryIcon { Store, Restore, Delete };

QIcon MakeMemoryIcon(EMemoryIcon kind);
