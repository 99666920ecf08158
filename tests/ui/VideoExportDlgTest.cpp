// The video export dialog: it shows the options it is given and returns what was chosen, and
// the last choice is kept in the settings for the next export, clamped when edited by hand.
#include "VideoExportDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

class CVideoExportDlgTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QCoreApplication::setOrganizationName("tavimoro");
    }

    void choiceIsShownReturnedAndKeptForTheNextExport() {
        const CVideoOptions given{EVideoFormat::Webm, 1, CExportColours{0x102030, 0xFFFFFF}, false};
        CVideoOptions options = given;
        LoadVideoChoice(options);
        QCOMPARE(options.m_nScale, 1);
        QVERIFY(!options.m_bLossless);

        CVideoExportDlg dialog(nullptr, options);
        dialog.GetScaleSpin()->setValue(4);
        dialog.GetLosslessBox()->setChecked(true);
        const CVideoOptions chosen = dialog.GetOptions();
        QCOMPARE(chosen.m_nScale, 4);
        QVERIFY(chosen.m_bLossless);
        QVERIFY(chosen.m_colours == given.m_colours);
        SaveVideoChoice(chosen);

        CVideoOptions next = given;
        LoadVideoChoice(next);
        QCOMPARE(next.m_nScale, 4);
        QVERIFY(next.m_bLossless);
        QCOMPARE(CVideoExportDlg(nullptr, next).GetScaleSpin()->value(), 4);

        QSettings().setValue("ExportVideoScale", 99);
        LoadVideoChoice(next);
        QCOMPARE(next.m_nScale, 8);
    }
};

QTEST_MAIN(CVideoExportDlgTest)
#include "VideoExportDlgTest.moc"
