// The memory panel's delete button: which entry goes, and which one the buttons act on next.
#include "MemoryViewer.h"
#include "ShellFixture.h"

#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Entry j of the store is a white picture with one black pixel at (10 j, 5).
constexpr int ENTRIES = 3;
CPoint Mark(int entry) {
    return {10 * entry, 5};
}

// The entries whose marks the pictures of the store carry, in order.
std::vector<int> Marks(CTavimoroDoc& doc) {
    std::vector<int> marks;
    for (const auto& entry : doc.GetMemoryList()) {
        CDC dc;
        dc.SelectObject(entry.get());
        for (int j = 0; j < ENTRIES; ++j)
            if (dc.GetPixel(Mark(j).x, Mark(j).y) == CR_BLACK)
                marks.push_back(j);
        dc.SelectObject(static_cast<CBitmap*>(nullptr));
    }
    return marks;
}

} // namespace

class CMemoryViewerTest : public QObject {
    Q_OBJECT

private slots:
    // After deleting entry k the one before it counts as selected, so Restore stamps entry
    // k - 1; after entry 0 nothing is selected and Restore does nothing.
    void deleteLeavesTheEntryBeforeSelected_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("restored");
        QTest::newRow("first") << 0 << QList<int>{1, 2} << -1;
        QTest::newRow("second") << 1 << QList<int>{0, 2} << 0;
        QTest::newRow("last") << 2 << QList<int>{0, 1} << 1;
    }

    void deleteLeavesTheEntryBeforeSelected() {
        QFETCH(int, deleted);
        QFETCH(QList<int>, left);
        QFETCH(int, restored);
        CShellFixture f;
        QVERIFY(f.Show());
        CMemoryViewer* panel = f.m_frame.GetMemoryViewer();
        QListWidget* list = panel->GetList();
        auto button = [&](int id) { return panel->findChild<QToolButton*>(QString::number(id)); };
        CDC& frame = *f.m_doc.GetFrameDC(0);
        const CRect whole(0, 0, 160, 120);
        for (int j = 0; j < ENTRIES; ++j) {
            frame.FillSolidRect(whole, CR_WHITE);
            frame.SetPixel(Mark(j).x, Mark(j).y, CR_BLACK);
            QTest::mouseClick(button(1038), Qt::LeftButton);
        }
        QCOMPARE(list->count(), ENTRIES);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(deleted)).center());
        QCOMPARE(panel->GetSelected(), deleted);
        QTest::mouseClick(button(1041), Qt::LeftButton);
        QCOMPARE(panel->GetSelected(), deleted - 1);
        QCOMPARE(list->count(), ENTRIES - 1);
        QCOMPARE(list->item(1)->text(), QString("2"));
        QVERIFY(list->selectedItems().isEmpty());
        const std::vector<int> marks = Marks(f.m_doc);
        QCOMPARE(QList<int>(marks.begin(), marks.end()), left);

        frame.FillSolidRect(whole, CR_WHITE);
        QTest::mouseClick(button(1039), Qt::LeftButton);
        for (int j = 0; j < ENTRIES; ++j)
            QCOMPARE(frame.GetPixel(Mark(j).x, Mark(j).y), j == restored ? CR_BLACK : CR_WHITE);
    }
};

QTEST_MAIN(CMemoryViewerTest)
#include "MemoryViewerTest.moc"
