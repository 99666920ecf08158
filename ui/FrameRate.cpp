#include "FrameRate.h"

#include "TavimoroDoc.h"

int GetUniformFrameTime(const CTavimoroDoc& doc) {
    const int count = doc.GetFrameCount();
    if (count == 0)
        return 0;
    const auto shown = [&doc](int i) {
        const int t = doc.GetFrameTime(i);
        return t != 0 ? t : doc.GetDefaultTime();
    };
    const int first = shown(0);
    for (int i = 1; i < count; ++i)
        if (shown(i) != first)
            return 0;
    return first;
}

QString FormatFrameRate(int time) {
    if (time < 1)
        return {};
    // Tenths of a frame per second, rounded; whole rates lose the decimal.
    const int tenths = (1000 + time / 2) / time;
    // Slower than one frame in twenty seconds: two figures, rather than "0 fps".
    if (tenths == 0)
        return QStringLiteral("%1 fps").arg(QString::number(100.0 / time, 'g', 2));
    if (tenths % 10 == 0)
        return QStringLiteral("%1 fps").arg(tenths / 10);
    return QStringLiteral("%1.%2 fps").arg(tenths / 10).arg(tenths % 10);
}

QString GetFrameRateText(const CTavimoroDoc& doc) {
    return FormatFrameRate(GetUniformFrameTime(doc));
}
