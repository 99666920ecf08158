// A PNG sequence the editor writes comes back through the picture import as the same frames:
// two colours, so without a conversion, in order, pixel for pixel.
#include "DC.h"
#include "NumberedSequence.h"
#include "PictureFiles.h"
#include "TavimoroDoc.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Every pixel of the frame, as 0 (black) or 1, row by row.
std::vector<int> Pixels(CTavimoroDoc& doc, int frame) {
    const CSize size = doc.GetAnimSize();
    std::vector<int> pixels;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            pixels.push_back(doc.GetFrameDC(frame)->GetPixel(x, y) == CR_BLACK ? 0 : 1);
    return pixels;
}

} // namespace

class CPngRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void exportedPngsComeBackAsTheSameFrames() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A width that is no whole number of bytes, and frames that differ.
        CTavimoroDoc doc;
        doc.SetAnimSize(37, 23);
        doc.OnNewDocument();
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                doc.AppendFrame();
            CDC* dc = doc.GetFrameDC(i);
            dc->MoveTo(i, 0);
            dc->LineTo(36, 22 - 5 * i);
            dc->SetPixel(36, i, CR_BLACK);
        }
        const std::string base = dir.filePath("walk.png").toStdString();
        QVERIFY(doc.ExportPngs(base).IsOk());

        // Any file of the run finds the whole run.
        const std::vector<std::string> run =
            FindNumberedSequence(dir.filePath("walk0001.png").toStdString());
        QCOMPARE(run.size(), std::size_t{3});
        std::vector<QByteArray> paths;
        for (const std::string& path : run)
            paths.push_back(QByteArray::fromStdString(path));
        CQtPictureFiles source(paths);

        CTavimoroDoc back;
        const CFileResult result = back.OpenPictures(source, nullptr, run.front());
        QVERIFY2(result.IsOk(), result.m_strMessage.c_str());
        QCOMPARE(back.GetFrameCount(), 3);
        QCOMPARE(back.GetAnimSize(), CSize(37, 23));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(Pixels(back, i) == Pixels(doc, i), qPrintable(QString("frame %1").arg(i)));
        QVERIFY(Pixels(back, 0) != Pixels(back, 1));
    }
};

QTEST_MAIN(CPngRoundTripTest)
#include "PngRoundTripTest.moc"
