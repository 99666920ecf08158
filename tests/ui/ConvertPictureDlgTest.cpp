// The conversion dialog: its preview follows the threshold, the dither option and the
// frame chosen, its settings are what the user set, and a picture that cannot be read is
// said in the dialog.
#include "ConvertPictureDlg.h"
#include "DocumentErrors.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {

// Frames of 8 x 8 in one grey each; frame `broken` cannot be read.
class CGreySource : public CPictureSource {
public:
    std::vector<int> m_greys;
    int m_nBroken = -1;
    int GetWidth() const override { return 8; }
    int GetHeight() const override { return 8; }
    int GetFrameCount() const override { return static_cast<int>(m_greys.size()); }
    void ReadPicture(int i, CRgbPicture& picture, int& time) override {
        if (i == m_nBroken)
            throw CArchiveException(CArchiveException::badFormat, "Picture 2 is damaged.");
        picture.Create(8, 8);
        std::fill(picture.m_rgb.begin(), picture.m_rgb.end(),
                  static_cast<std::uint8_t>(m_greys[static_cast<std::size_t>(i)]));
        time = 0;
    }
    std::optional<std::uint64_t> GetInputBytes() const override { return std::nullopt; }
};

int CountWhite(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) == 255 ? 1 : 0;
    return count;
}

} // namespace

class CConvertPictureDlgTest : public QObject {
    Q_OBJECT

private slots:
    void ThePreviewFollowsTheSettingsAndTheFrame() {
        CGreySource source;
        source.m_greys = {100, 200};
        CConvertPictureDlg dialog(source, "walk.gif");
        QCOMPARE(dialog.GetSettings(), CTwoColourSettings{});
        QCOMPARE(dialog.GetConvertedPreview().size(), QSize(8, 8));
        QCOMPARE(CountWhite(dialog.GetConvertedPreview()), 0); // 100 is below 128

        // The slider and the field are one setting.
        auto* slider = dialog.findChild<QSlider*>();
        auto* field = dialog.findChildren<QSpinBox*>().at(0);
        slider->setValue(100);
        QCOMPARE(field->value(), 100);
        QCOMPARE(CountWhite(dialog.GetConvertedPreview()), 64);
        field->setValue(101);
        QCOMPARE(slider->value(), 101);
        QCOMPARE(CountWhite(dialog.GetConvertedPreview()), 0);

        // Dithering a mid tone gives a pattern, not a solid colour.
        dialog.findChild<QCheckBox*>()->setChecked(true);
        const int dithered = CountWhite(dialog.GetConvertedPreview());
        QVERIFY(dithered > 10 && dithered < 54);
        QCOMPARE(dialog.GetSettings(), (CTwoColourSettings{101, true}));

        dialog.SetPreviewFrame(1);
        QVERIFY(CountWhite(dialog.GetConvertedPreview()) > dithered);
    }

    void APictureThatCannotBeReadIsSaidInTheDialog() {
        CGreySource source;
        source.m_greys = {100, 200};
        source.m_nBroken = 1;
        CConvertPictureDlg dialog(source, "walk.gif");
        dialog.SetPreviewFrame(1);
        QVERIFY(dialog.GetConvertedPreview().isNull());
        bool bShown = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            bShown = bShown || label->text() == "Picture 2 is damaged.";
        QVERIFY(bShown);
        dialog.SetPreviewFrame(0);
        QVERIFY(!dialog.GetConvertedPreview().isNull());
    }
};

QTEST_MAIN(CConvertPictureDlgTest)
#include "ConvertPictureDlgTest.moc"
