// The shell's file dialogs, run for real: each kind opens in the folder it was last used in.
#include "ShellDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class ShellDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_files;

    // Runs the open dialog, records the folder it shows, and picks `pick` (or cancels).
    std::optional<QString> Open(const QString& ext, QString& shownFolder, const QString& pick) {
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shownFolder = dialog->directory().absolutePath();
            if (pick.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(pick);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        return ShellDialogs::GetOpenFileName(nullptr,
                                             ext + " Files (*." + ext + ")|*." + ext + "||", ext);
    }

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QCoreApplication::setOrganizationName("tavimoro");
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void eachKindOfDialogReturnsToItsLastFolder() {
        QDir(m_files.path()).mkpath("gifs");
        const QString gifs = m_files.filePath("gifs");
        QFile file(gifs + "/a.gif");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QString shown;
        QCOMPARE(Open("gif", shown, gifs + "/a.gif"), std::optional<QString>(gifs + "/a.gif"));
        QVERIFY(Open("gif", shown, {}) == std::nullopt);
        QCOMPARE(shown, gifs);
        // Another kind of dialog keeps its own folder.
        QVERIFY(Open("tvm", shown, {}) == std::nullopt);
        QVERIFY(shown != gifs);
    }
};

QTEST_MAIN(ShellDialogsTest)
#include "ShellDialogsTest.moc"
