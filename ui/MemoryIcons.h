// The memory panel's button faces, painted in the palette's text colour so they read on light
// and dark themes: a film strip's edge with an arrow down (store) or up (restore), and a
// film frame with a cross (delete).
#pragma once

#include <QIcon>
#include <QPalette>

enum class EMemoryIcon { Store, Restore, Delete };

QIcon MakeMemoryIcon(EMemoryIcon kind, const QPalette& palette);
