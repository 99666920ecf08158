/*
 * Builds the modal About dialog: a picture, an icon with name and summary, a column of link
 * buttons, credits, an OK button and a read-only shortcut list. Every size is given in dialog
 * units of the dialog's font and converted to pixels. Filling the shortcut text and loading the
 * picture wait until the first non-spontaneous show. Each link button passes its id to OnLink,
 * which looks the file up beside the program and then in the document directory. It opens the file
 * with the desktop's handler, adding a fragment where one is set, and shows a warning if the file
 * is missing or nothing opens it.
 */
#include "AboutDlg.h"

#include "PaletteBitmap.h"
#include "ShellDialogs.h"
#include "ViewHost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

namespace {

// One row per link button. nId serves as the button's object name and as the key that OnLink
// searches for.
struct CLink {
    int nId;
    const char* pszText;
    const char* pszFile;     // a document shipping with the program
    const char* pszFragment; // the place in it, or empty
    const char* pszWhat;     // for the message when nothing opens it
};

// The project has no web address of its own yet: its page is the guide's introduction.
const CLink kLinks[] = {
    {CAboutDlg::IDC_LINK_GUIDE, "User guide", "tavimoro.html", "", "the user guide"},
    {CAboutDlg::IDC_LINK_KEYS, "Keyboard reference", "tavimoro.html", "keys",
     "the keyboard reference"},
    {CAboutDlg::IDC_LINK_LICENCE, "Licence", "licence.txt", "", "the licence"},
    {CAboutDlg::IDC_LINK_PROJECT, "The Tavimoro project", "tavimoro.html", "about",
     "the project's page"},
};

// Beside the program (a build tree), else where the installation put the documents.
QString FindShippedFile(const QString& name) {
    // The file beside the program wins. If neither place has it, the empty result tells OnLink
    // that the file was not found.
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString installed = QDir(QStringLiteral(TAVIMORO_DOC_DIR)).filePath(name);
    return QFileInfo::exists(installed) ? installed : QString();
}

// Dialog units of the dialog's font: a quarter of the average letter width across, an
// eighth of the line height down.
QSize DialogUnitsToPixels(const QFontMetrics& metrics, int cx, int cy) {
    // The average advance over these 52 letters sets the horizontal unit. For example, a total of
    // 364 px gives 7 px per letter, so 256 units across become 448 px, and a 16 px line height
    // makes 81 units down become 162 px.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double baseX = metrics.horizontalAdvance(letters) / double(letters.size());
    return {qRound(cx * baseX / 4.0), qRound(cy * metrics.height() / 8.0)};
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Tavimoro"));
    setModal(true);
    const QFontMetrics metrics(font());

    m_pPicture = new CPaletteBitmap(this);
    m_pPicture->setObjectName(QString::number(IDC_PICTURE));
    m_pPicture->setFixedSize(DialogUnitsToPixels(metrics, 256, 81));
    m_pPicture->setToolTip(QStringLiteral("Double-click to start the bounce again"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/tavimoro-32.png")));
    auto* name = new QLabel(QStringLiteral("<b>Tavimoro %1</b>").arg(TAVIMORO_VERSION), this);
    auto* summary =
        new QLabel(QStringLiteral("Frame-by-frame animation\ndrawn in two colours."), this);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(icon);
    leftColumn->addWidget(name);
    leftColumn->addWidget(summary);
    leftColumn->addStretch();

    auto* buttons = new QVBoxLayout;
    // Every link button gets the same fixed width of 120 dialog units.
    const int buttonWidth = DialogUnitsToPixels(metrics, 120, 14).width();
    for (const CLink& link : kLinks) {
        auto* button = new QPushButton(QString::fromLatin1(link.pszText), this);
        button->setObjectName(QString::number(link.nId));
        // Without auto-default, a focused link button does not take Enter away from OK, which is
        // the default button.
        button->setAutoDefault(false);
        button->setFixedWidth(buttonWidth);
        // The id is copied into the lambda, so each button reports its own link.
        const int id = link.nId;
        connect(button, &QPushButton::clicked, this, [this, id] { OnLink(id); });
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* credits = new QLabel(QStringLiteral("Written and drawn by\nthe Tavimoro developers.\n\n"
                                              "Built with Qt %1.")
                                   .arg(QString::fromLatin1(qVersion())),
                               this);
    credits->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* middle = new QHBoxLayout;
    middle->addLayout(leftColumn, 1);
    middle->addLayout(buttons);
    middle->addWidget(credits, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    m_pShortcuts = new QPlainTextEdit(this);
    m_pShortcuts->setObjectName(QString::number(IDC_SHORTCUTS));
    m_pShortcuts->setReadOnly(true);
    m_pShortcuts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Half-inch tab stops keep the descriptions in one column.
    m_pShortcuts->setTabStopDistance(logicalDpiX() / 2.0);
    // The text box keeps at least 373 × 145 dialog units.
    m_pShortcuts->setMinimumSize(DialogUnitsToPixels(metrics, 373, 145));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPicture, 0, Qt::AlignHCenter);
    layout->addLayout(middle);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Stretch factor 1 gives the shortcut list all the extra height when the dialog grows.
    layout->addWidget(m_pShortcuts, 1);
}

CAboutDlg::~CAboutDlg() = default;

QByteArray CAboutDlg::LoadShortcutText() {
    QFile file(QStringLiteral(":/about/shortcuts.txt"));
    // If the resource cannot be opened, the result is empty and the shortcut box stays blank.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CAboutDlg::SetTickSource(std::function<std::uint32_t()> source) {
    // m_pPicture is created in the constructor, so this may be called any time after construction.
    m_pPicture->SetTickSource(std::move(source));
}

void CAboutDlg::showEvent(QShowEvent* event) {
    // Runs once. Shows that come from the window system are skipped, and the first show requested
    // by the program does the setup.
    if (!m_bInitialized && !event->spontaneous()) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CAboutDlg::OnInitDialog() {
    // Plain text, CR LF read as one line break.
    m_pShortcuts->setPlainText(QString::fromLatin1(LoadShortcutText()));
    m_pPicture->Load(CPaletteBitmap::IDB_ABOUT_PICTURE);
}

void CAboutDlg::OnLink(int id) {
    const CLink* link = nullptr;
    // The ids in kLinks are distinct, so at most one row matches. An unknown id does nothing.
    for (const CLink& candidate : kLinks)
        if (candidate.nId == id)
            link = &candidate;
    if (!link)
        return;
    const QString name = QString::fromLatin1(link->pszFile);
    const QString path = FindShippedFile(name);
    if (path.isEmpty()) {
        // The warning names the path beside the program, even though the document directory was
        // searched as well.
        const QString expected = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        ShellDialogs::MessageBox(
            this, QString("%1 was not found.").arg(QDir::toNativeSeparators(expected)), QString(),
            MB_OK | MB_ICONWARNING);
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    // A link with an empty fragment opens the document at its start.
    if (*link->pszFragment)
        url.setFragment(QString::fromLatin1(link->pszFragment));
    // If no handler opens the URL, the warning names the file so the user can open it by hand.
    if (!QDesktopServices::openUrl(url))
        ShellDialogs::MessageBox(
            this,
            QString("No program could open %1. It is the file %2; open it "
                    "with a web browser.")
                .arg(QString::fromLatin1(link->pszWhat), QDir::toNativeSeparators(path)),
            QString(), MB_OK | MB_ICONWARNING);
}
