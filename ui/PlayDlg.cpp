#include "PlayDlg.h"

#include "ImageBridge.h"
#include "SoundPlayer.h"
#include "TavimoroDoc.h"

#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>

// The picture control: a black 1-pixel frame with the frame on show inside it, each
// animation pixel a zoom × zoom block. It keeps its picture until it is given another.
class CPlayPicture : public QWidget {
public:
    CPlayPicture(QWidget* parent, int zoom) : QWidget(parent), m_nZoom(zoom) {}

    void SetFrameImage(QImage image, QSize animSize) {
        m_image = std::move(image);
        m_animSize = animSize;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (m_image.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(1, 1, m_nZoom * m_animSize.width(), m_nZoom * m_animSize.height()),
                          m_image);
    }

private:
    int m_nZoom;
    QImage m_image;
    QSize m_animSize;
};

namespace {

constexpr int kTimerPeriodMs = 1;
constexpr int kCloseWidth = 92;

std::uint32_t SteadyTickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

CPlayDlg::CPlayDlg(QWidget* parent, CTavimoroDoc& doc, int zoom, int first, int last)
    : QDialog(parent), m_doc(doc), m_nZoom(zoom), m_nFirst(first), m_nLast(last),
      m_tickSource(SteadyTickCount) {
    setWindowTitle(QStringLiteral("Preview"));
    setModal(true);

    m_pPicture = new CPlayPicture(this, zoom);
    m_pPicture->setObjectName(QStringLiteral("1005"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1007"));
    m_pProgress->setTextVisible(false);
    m_pCloseButton = new QPushButton(QStringLiteral("Close"), this);
    m_pCloseButton->setObjectName(QStringLiteral("1004"));
    m_pCloseButton->setDefault(true);
    // The Close button is the only control that takes the focus, so Space closes too.
    m_pPicture->setFocusPolicy(Qt::NoFocus);
    m_pProgress->setFocusPolicy(Qt::NoFocus);
    connect(m_pCloseButton, &QPushButton::clicked, this, &CPlayDlg::OnClose);

    m_pTimer = new QTimer(this);
    m_pTimer->setTimerType(Qt::PreciseTimer);
    m_pTimer->setInterval(kTimerPeriodMs);
    connect(m_pTimer, &QTimer::timeout, this, &CPlayDlg::OnTimer);
}

CPlayDlg::~CPlayDlg() = default;

void CPlayDlg::SetTickSource(std::function<std::uint32_t()> source) {
    m_tickSource = source ? std::move(source) : std::function<std::uint32_t()>(SteadyTickCount);
}

void CPlayDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialized && !event->spontaneous()) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CPlayDlg::OnInitDialog() {
    m_nFrame = m_nFirst;
    m_pTimer->start();
    m_nFrameTime = GetShowTime(m_nFirst);
    m_dwLastChange = m_tickSource();
    StartSound();

    const CSize anim = m_doc.GetAnimSize();
    const int pictureWidth = m_nZoom * anim.cx + 2;
    const int pictureHeight = m_nZoom * anim.cy + 2;
    // The client area; the window manager adds the frame and the caption around it.
    setFixedSize(pictureWidth, pictureHeight + 60);
    m_pPicture->setGeometry(0, 0, pictureWidth, pictureHeight);
    m_pProgress->setGeometry(0, pictureHeight + 8, pictureWidth, 14);
    m_pCloseButton->setGeometry((pictureWidth - kCloseWidth) / 2, pictureHeight + 28, kCloseWidth,
                                24);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        const QSize window = frameGeometry().size();
        move(area.x() + (area.width() - window.width()) / 2,
             area.y() + (area.height() - window.height()) / 2);
    }

    // The bar counts upwards from first. A backward segment gets the range the other way
    // round and so stands still at first; a single frame gets one step of room, because
    // a 0..0 range turns Qt's bar into a busy indicator.
    const int low = std::min(m_nFirst, m_nLast);
    const int high = std::max(m_nFirst, m_nLast);
    m_pProgress->setRange(low, std::max(high, low + 1));
    m_pProgress->setValue(m_nFirst);

    m_pCloseButton->setFocus(Qt::OtherFocusReason);
    DrawFrame();
}

int CPlayDlg::GetShowTime(int frame) const {
    const int time = m_doc.GetFrameTime(frame);
    return time != 0 ? time : m_doc.GetDefaultTime();
}

qint64 CPlayDlg::GetSoundClockUSecs() const {
    return m_segmentEnds.empty() || !m_pSound ? -1 : m_pSound->GetClockUSecs();
}

bool CPlayDlg::StartSound() {
    const CSoundTrack* sound = m_doc.GetSound();
    const int count = m_doc.GetFrameCount();
    // A backward segment has no sound to follow: it would run against the pictures.
    if (!sound || !sound->m_pPcm || m_nFirst > m_nLast || m_nFirst < 0 || m_nLast >= count)
        return false;
    int start = 0;
    for (int i = 0; i < m_nFirst; ++i)
        start += GetShowTime(i);
    std::vector<int> ends;
    int end = 0;
    for (int i = m_nFirst; i <= m_nLast; ++i)
        ends.push_back(end += std::max(1, GetShowTime(i)));
    if (!m_pSound) {
        m_pSound = new CSoundPlayer(this);
        connect(m_pSound, &CSoundPlayer::Failed, this, &CPlayDlg::OnSoundLost);
    }
    if (!m_pSound->Play(sound->m_pPcm, start - m_doc.GetSoundStartHundredths(), end,
                        sound->m_nVolume, true)) {
        OnSoundLost(m_pSound->GetProblem());
        return false;
    }
    m_segmentEnds = std::move(ends);
    return true;
}

void CPlayDlg::OnSoundLost(const QString& problem) {
    const bool bWasFollowing = !m_segmentEnds.empty();
    m_segmentEnds.clear();
    if (bWasFollowing) {
        // The frame on show keeps its whole time from now.
        m_nFrameTime = GetShowTime(m_nFrame);
        m_dwLastChange = m_tickSource();
    }
    m_strSoundProblem = problem;
    if (problem.isEmpty())
        return;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(owner))
        main->statusBar()->showMessage(problem);
}

void CPlayDlg::FollowSound() {
    const qint64 clock = std::max<qint64>(0, m_pSound->GetClockUSecs());
    const int into = static_cast<int>(clock / 10000 % m_segmentEnds.back());
    const auto it = std::upper_bound(m_segmentEnds.begin(), m_segmentEnds.end(), into);
    const int frame = m_nFirst + static_cast<int>(it - m_segmentEnds.begin());
    if (frame != m_nFrame)
        ShowFrame(frame);
}

void CPlayDlg::ShowFrame(int frame) {
    m_nFrame = frame;
    m_pProgress->setValue(frame);
    DrawFrame();
}

void CPlayDlg::OnTimer() {
    if (!m_segmentEnds.empty()) {
        FollowSound();
        return;
    }
    // Unsigned, so the difference survives the wrap-around of the tick count.
    const std::uint32_t elapsed = m_tickSource() - m_dwLastChange;
    if (elapsed <= static_cast<std::uint32_t>(m_nFrameTime) * 10u)
        return;
    if (m_nFirst < m_nLast) {
        ++m_nFrame;
        m_pProgress->setValue(m_pProgress->value() + 1);
        if (m_nFrame > m_nLast) {
            m_nFrame = m_nFirst;
            m_pProgress->setValue(m_nFirst);
        }
    } else if (m_nFirst > m_nLast) {
        --m_nFrame;
        if (m_nFrame < m_nLast) {
            m_nFrame = m_nFirst;
            m_pProgress->setValue(m_nFirst);
        }
    }
    m_nFrameTime = GetShowTime(m_nFrame);
    m_dwLastChange = m_tickSource();
    DrawFrame();
}

void CPlayDlg::DrawFrame() {
    // An index without a frame leaves the previous picture up.
    const CDC* dc = m_doc.GetFrameDC(m_nFrame);
    const CBitmap* bitmap = dc ? dc->GetSelectedBitmap() : nullptr;
    if (!bitmap || bitmap->IsNull())
        return;
    const CSize anim = m_doc.GetAnimSize();
    m_pPicture->SetFrameImage(MonoToImage(*bitmap), QSize(anim.cx, anim.cy));
}

void CPlayDlg::OnClose() {
    done(0);
}

void CPlayDlg::done(int result) {
    // Escape ends the dialog here as well as Close; the loop and the sound stop with it.
    m_pTimer->stop();
    if (m_pSound)
        m_pSound->Stop();
    m_segmentEnds.clear();
    QDialog::done(result);
}
