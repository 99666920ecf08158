/*
 * Lays out the New dialog. A free-dimensions box, holding a radio button and two size edits, sits
 * beside the OK and Cancel column, and below it is one group box per aspect ratio, built from
 * kColumns. Every radio button, the free one included, sits in one exclusive QButtonGroup keyed by
 * its id. The group's idClicked signal drives OnPredefinedSize, which copies a predefined size
 * into the edits. showEvent loads the edits from m_nWidth and m_nHeight, and accept reads them
 * back.
 */
#include "NewOptionDlg.h"

#include "IntegerField.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Id of the free-dimensions radio button; OnPredefinedSize tells it apart from the predefined
// sizes by this value.
constexpr int kFreeSizeId = 1035;
constexpr int kMinSide = 8;
constexpr int kMaxSide = 1024;

// One predefined size: its button id and a label of the form width x height, which
// OnPredefinedSize splits at the 'x'.
struct CSizeButton {
    int nId;
    const char* pszText;
};

struct CRatioColumn {
    const char* pszTitle;
    std::initializer_list<CSizeButton> buttons;
};

// Each entry becomes a titled column of radio buttons. The button ids are distinct from each other
// and from kFreeSizeId, because the button group looks buttons up by id.
const CRatioColumn kColumns[] = {
    {"4/3 (1.33)",
     {{1019, "160x120"},
      {1020, "200x150"},
      {1021, "240x180"},
      {1010, "320x240"},
      {1034, "360x270"}}},
    {"16/9 (1.66)", {{1028, "200x120"}, {1029, "250x150"}, {1030, "300x180"}}},
    {"16/9 (1.77)", {{1022, "230x130"}, {1023, "320x180"}}},
    {"16/9 (1.85)", {{1025, "222x120"}, {1026, "240x130"}, {1027, "259x140"}}},
    {"16/9 (2.35)", {{1031, "282x120"}, {1032, "329x140"}, {1033, "376x160"}}},
};

QLineEdit* CreateSideEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // Room for four digits, as narrow as the field the size needs.
    const QFontMetrics metrics(edit->font());
    edit->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("00000")) + 12);
    return edit;
}

} // namespace

CNewOptionDlg::CNewOptionDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("New"));

    m_pSizeGroup = new QButtonGroup(this);
    m_pSizeGroup->setExclusive(true);

    // Free dimensions: the radio button in front of the two edits it unlocks.
    auto* freeBox = new QGroupBox(QStringLiteral("Free Dimensions :"), this);
    auto* freeButton = new QRadioButton(freeBox);
    freeButton->setObjectName(QString::number(kFreeSizeId));
    freeButton->setAccessibleName(QStringLiteral("Free Dimensions"));
    m_pSizeGroup->addButton(freeButton, kFreeSizeId);
    m_pWidthEdit = CreateSideEdit(freeBox, 1000);
    m_pHeightEdit = CreateSideEdit(freeBox, 1001);
    auto* widthLabel = new QLabel(QStringLiteral("Width:"), freeBox);
    auto* heightLabel = new QLabel(QStringLiteral("Height:"), freeBox);
    widthLabel->setBuddy(m_pWidthEdit);
    heightLabel->setBuddy(m_pHeightEdit);
    auto* freeGrid = new QGridLayout(freeBox);
    // The radio button spans both rows, and column 3 takes the spare width, so the edits keep
    // their fixed size on the left.
    freeGrid->addWidget(freeButton, 0, 0, 2, 1, Qt::AlignVCenter);
    freeGrid->addWidget(widthLabel, 0, 1);
    freeGrid->addWidget(m_pWidthEdit, 0, 2);
    freeGrid->addWidget(heightLabel, 1, 1);
    freeGrid->addWidget(m_pHeightEdit, 1, 2);
    freeGrid->setColumnStretch(3, 1);

    // Predefined dimensions: one column per aspect ratio.
    auto* predefinedBox = new QGroupBox(QStringLiteral("Predefined Dimensions :"), this);
    auto* columns = new QHBoxLayout(predefinedBox);
    for (const CRatioColumn& column : kColumns) {
        auto* ratioBox = new QGroupBox(QString::fromLatin1(column.pszTitle), predefinedBox);
        auto* buttons = new QVBoxLayout(ratioBox);
        for (const CSizeButton& size : column.buttons) {
            auto* button = new QRadioButton(QString::fromLatin1(size.pszText), ratioBox);
            button->setObjectName(QString::number(size.nId));
            m_pSizeGroup->addButton(button, size.nId);
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        columns->addWidget(ratioBox, 0, Qt::AlignTop);
    }

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("1"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("2"));
    connect(okButton, &QPushButton::clicked, this, &CNewOptionDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CNewOptionDlg::reject);
    connect(m_pSizeGroup, &QButtonGroup::idClicked, this, &CNewOptionDlg::OnPredefinedSize);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(okButton);
    buttonColumn->addWidget(cancelButton);
    buttonColumn->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(freeBox, 1);
    top->addSpacing(24);
    top->addLayout(buttonColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(predefinedBox);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CNewOptionDlg::OnPredefinedSize(int id) {
    const bool bFree = id == kFreeSizeId;
    if (!bFree) {
        const QAbstractButton* button = m_pSizeGroup->button(id);
        if (!button)
            return;
        const QString text = button->text();
        // For "320x240", x is 3, so width gets "320" and height gets "240". A text without an 'x'
        // gives x = -1; left(-1) then returns the whole text, and the height is cleared.
        const qsizetype x = text.indexOf(QLatin1Char('x'));
        m_pWidthEdit->setText(text.left(x));
        m_pHeightEdit->setText(x < 0 ? QString() : text.mid(x + 1));
    }
    // A predefined size disables the edits, so the size shown stays the one picked. The free
    // button re-enables them with their last values kept.
    m_pWidthEdit->setEnabled(bFree);
    m_pHeightEdit->setEnabled(bFree);
}

void CNewOptionDlg::accept() {
    const std::optional<int> height = ReadIntegerField(*m_pHeightEdit, kMinSide, kMaxSide);
    // Returning without QDialog::accept keeps the dialog open so the value can be corrected.
    if (!height)
        return;
    const std::optional<int> width = ReadIntegerField(*m_pWidthEdit, kMinSide, kMaxSide);
    if (!width)
        return;
    m_nHeight = *height;
    m_nWidth = *width;
    QDialog::accept();
}

void CNewOptionDlg::showEvent(QShowEvent* event) {
    // The members as the caller set them, each time the dialog opens.
    if (!event->spontaneous()) {
        WriteIntegerField(*m_pWidthEdit, m_nWidth);
        WriteIntegerField(*m_pHeightEdit, m_nHeight);
    }
    QDialog::showEvent(event);
}
