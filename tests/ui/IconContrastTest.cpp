// Every toolbar button, the frame strip's numbers and the Memory Viewer's buttons stand 3:1
// apart from their background under a dark and a light palette, also after the palette
// changes while the window is open; a theme icon that does not stand out gives way to ours.
#include "CommandTable.h"
#include "FrameStripMetrics.h"
#include "MemoryViewer.h"
#include "ShellFixture.h"
#include "ToolIcons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

QPalette DarkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53), base(42, 42, 42), text(Qt::white), faint(127, 127, 127);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
    dark.setColor(QPalette::Mid, QColor(40, 40, 40));
    dark.setColor(QPalette::Dark, QColor(35, 35, 35));
    dark.setColor(QPalette::Shadow, QColor(20, 20, 20));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, faint);
    return dark;
}

// A dark scheme whose highlight is itself dark, as some desktop colour schemes have it.
QPalette DeepHighlightPalette() {
    QPalette dark = DarkPalette();
    dark.setColor(QPalette::Button, QColor(66, 66, 69));
    dark.setColor(QPalette::Window, QColor(34, 32, 32));
    dark.setColor(QPalette::Base, QColor(61, 61, 61));
    dark.setColor(QPalette::Highlight, QColor(18, 96, 138));
    return dark;
}

QPalette LightPalette() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

double Luminance(QRgb rgb) {
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the pixels that differ from the background, the contrast the strongest tenth reach:
// a face's outlines carry it even where its fills are close to the background.
double ContrastOf(const QImage& seen, const QRect& area, const QColor& background) {
    const QRgb back = background.rgb();
    std::vector<double> contrasts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = seen.pixel(x, y);
            if ((pixel & 0xFFFFFF) != (back & 0xFFFFFF))
                contrasts.push_back(Contrast(pixel, back));
        }
    if (contrasts.empty())
        return 1.0;
    std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
    return contrasts[contrasts.size() / 10];
}

// The icon as a button shows it: at its size, laid on the background.
double FaceContrast(const QIcon& icon, const QSize& size, const QColor& background) {
    QImage seen(size, QImage::Format_RGB32);
    seen.fill(background);
    QPainter painter(&seen);
    painter.drawPixmap(0, 0, icon.pixmap(size, 1.0, QIcon::Normal, QIcon::Off));
    painter.end();
    return ContrastOf(seen, seen.rect(), background);
}

QString Describe(const QString& what, double contrast, const QColor& background) {
    return QString("%1: contrast %2 on %3")
        .arg(what)
        .arg(contrast, 0, 'f', 2)
        .arg(background.name());
}

// The application's palette and icon theme, put back when the test ends.
struct CPaletteScope {
    CPaletteScope()
        : m_palette(QApplication::palette()), m_strTheme(QIcon::themeName()),
          m_paths(QIcon::themeSearchPaths()) {}
    ~CPaletteScope() {
        QApplication::setPalette(m_palette);
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_strTheme);
    }
    QPalette m_palette;
    QString m_strTheme;
    QStringList m_paths;
};

} // namespace

class CIconContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create("Fusion")); }

    void everyFaceReadsOnItsBackground_data() {
        QTest::addColumn<QPalette>("before");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("theme");
        // The installed desktop theme where there is one (its icons must read too, or give
        // way), and none, where every face is painted here.
        QTest::newRow("dark") << DarkPalette() << DarkPalette() << QString();
        QTest::newRow("light") << LightPalette() << LightPalette() << QString();
        QTest::newRow("dark highlight")
            << DeepHighlightPalette() << DeepHighlightPalette() << QString();
        QTest::newRow("dark, Adwaita") << DarkPalette() << DarkPalette() << QString("Adwaita");
        QTest::newRow("light, Adwaita") << LightPalette() << LightPalette() << QString("Adwaita");
        // Built under one palette, shown under the other.
        QTest::newRow("light, then dark") << LightPalette() << DarkPalette() << QString("Adwaita");
        QTest::newRow("dark, then light") << DarkPalette() << LightPalette() << QString("Adwaita");
    }
    void everyFaceReadsOnItsBackground() {
        QFETCH(QPalette, before);
        QFETCH(QPalette, palette);
        QFETCH(QString, theme);
        CPaletteScope scope;
        if (!theme.isEmpty()) {
            // Where the desktop keeps its themes, as a desktop session tells the program.
            QIcon::setThemeSearchPaths(QStandardPaths::locateAll(
                QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory));
        }
        QIcon::setThemeName(theme);
        if (!theme.isEmpty() && !QIcon::hasThemeIcon("go-previous"))
            QSKIP("The icon theme is not installed");
        QApplication::setPalette(before);
        CShellFixture f(3);
        QVERIFY(f.Show());
        // Every face drawn once in the first palette.
        for (QToolBar* bar : f.m_frame.findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                action->icon().pixmap(bar->iconSize());
        QApplication::setPalette(palette);
        // Widgets take a new palette from the event loop.
        QTRY_COMPARE(f.Strip().palette().color(QPalette::Highlight),
                     palette.color(QPalette::Highlight));
        const QColor button = palette.color(QPalette::Button);

        int faces = 0;
        for (const CCommandInfo& info : GetCommandTable()) {
            QAction* action = f.m_frame.GetAction(info.nId);
            if (!action || action->icon().isNull())
                continue;
            for (QToolBar* bar : f.m_frame.findChildren<QToolBar*>()) {
                if (!bar->widgetForAction(action))
                    continue;
                ++faces;
                const double contrast = FaceContrast(action->icon(), bar->iconSize(), button);
                const QString what = QString("%1 %2").arg(info.nId).arg(action->toolTip());
                QVERIFY2(contrast >= 3.0, qPrintable(Describe(what, contrast, button)));
            }
        }
        QVERIFY(faces > 40);

        auto* memory = f.m_frame.findChild<CMemoryViewer*>();
        QVERIFY(memory);
        for (const char* id : {"1038", "1039", "1041"}) {
            auto* tool = memory->findChild<QToolButton*>(id);
            QVERIFY(tool);
            const double contrast = FaceContrast(tool->icon(), tool->iconSize(), button);
            QVERIFY2(contrast >= 3.0,
                     qPrintable(Describe(QString("memory ") + id, contrast, button)));
        }

        // The strip's numbers: on the ruler, under the active frame and under another one.
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QTRY_COMPARE(strip.GetVisibleRange().second, 2);
        const QImage seen = strip.viewport()->grab().toImage();
        auto below = [&](int index) {
            const QRect cell = strip.GetCellRect(index);
            return cell.adjusted(0, frame_strip::THUMB_BOX + 2 * frame_strip::PAD, 0, 0);
        };
        const QRect ruler = strip.GetRulerRect();
        const QRect cell = strip.GetCellRect(0);
        // In the colours of the window's state: an inactive window's highlight may differ.
        const QPalette::ColorGroup group = strip.palette().currentColorGroup();
        const struct {
            const char* what;
            QRect area;
            QColor background;
        } parts[] = {
            {"ruler", strip.GetRulerRect(), palette.color(group, QPalette::Button)},
            {"ruler at the active frame",
             ruler.intersected(QRect(cell.left(), ruler.top(), cell.width(), ruler.height())),
             palette.color(group, QPalette::Button)},
            {"active frame", below(0), palette.color(group, QPalette::Highlight)},
            {"other frame", below(1), palette.color(group, QPalette::Base)},
        };
        for (const auto& part : parts) {
            const double contrast = ContrastOf(seen, part.area, part.background);
            QVERIFY2(contrast >= 3.0, qPrintable(Describe(QString("strip ") + part.what, contrast,
                                                          part.background)));
        }
    }

    // A theme icon is kept where it reads on the button and replaced where it does not.
    void aThemeIconGivesWayWhereItDoesNotRead_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("bTheme");
        // The made-up theme has a dark "go-previous" and a light "go-next".
        QTest::newRow("dark on dark") << DarkPalette() << ID_FRAME_PREVIOUS << false;
        QTest::newRow("light on dark") << DarkPalette() << ID_FRAME_NEXT << true;
        QTest::newRow("dark on light") << LightPalette() << ID_FRAME_PREVIOUS << true;
        QTest::newRow("light on light") << LightPalette() << ID_FRAME_NEXT << false;
    }
    void aThemeIconGivesWayWhereItDoesNotRead() {
        QFETCH(QPalette, palette);
        QFETCH(int, id);
        QFETCH(bool, bTheme);
        CPaletteScope scope;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("probe/24x24/actions"));
        QFile index(dir.filePath("probe/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=probe\nDirectories=24x24/actions\n\n"
                    "[24x24/actions]\nSize=24\nType=Fixed\n");
        index.close();
        for (const auto& [name, shade] : {std::pair("go-previous", QColor(48, 48, 48)),
                                          std::pair("go-next", QColor(224, 224, 224))}) {
            QImage face(24, 24, QImage::Format_ARGB32);
            face.fill(Qt::transparent);
            QPainter(&face).fillRect(4, 4, 16, 16, shade);
            QVERIFY(face.save(dir.filePath(QString("probe/24x24/actions/%1.png").arg(name))));
        }
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName("probe");
        QApplication::setPalette(palette);

        const QIcon icon = GetCommandIcon(id);
        const QString name = id == ID_FRAME_PREVIOUS ? "go-previous" : "go-next";
        const QImage shown = icon.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage theme =
            QIcon::fromTheme(name).pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown == theme, bTheme);
        QVERIFY(FaceContrast(icon, {24, 24}, palette.color(QPalette::Button)) >= 3.0);
    }
};

QTEST_MAIN(CIconContrastTest)
#include "IconContrastTest.moc"
