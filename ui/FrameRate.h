// The animation's timing as frames per second, for the strip and the status bar: said only
// where every frame shows for the same time, since a rate means nothing otherwise.
#pragma once

#include <QString>

class CTavimoroDoc;

// The time (hundredths of a second) every frame shows for, its own or the default; 0 when
// the frames differ or there are none.
int GetUniformFrameTime(const CTavimoroDoc& doc);
// "10 fps", "12.5 fps", "33.3 fps" for a time in hundredths; empty for a time under 1.
QString FormatFrameRate(int time);
// Both: the rate where the time is uniform, else empty.
QString GetFrameRateText(const CTavimoroDoc& doc);
