// CSoundPlayer: plays a stretch of the animation's sound through the default audio output
// (Qt Multimedia, in the module AudioOutput.h loads on the first Play), pulled from the decoded
// samples as the device asks for them, and reports how far the device has played, the clock the
// preview's pictures follow. Without a device, or when one fails, it says why in a line for the
// status bar and stays silent; it never stops the pictures.
#pragma once

#include <QIODevice>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

struct CSoundPcm;
class CAudioOutput;

// The samples of a stretch of the sound, at the volume, as a device to read: positions
// before the sound's start or past its end read as silence, and a looping stretch starts
// over without a gap.
class CPcmStretchDevice : public QIODevice {
    Q_OBJECT

public:
    // first and length in sample frames of the sound (first may be negative); volume in
    // percent.
    CPcmStretchDevice(std::shared_ptr<const CSoundPcm> pcm, std::int64_t first, std::int64_t length,
                      int volume, bool bLoop, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::shared_ptr<const CSoundPcm> m_pPcm;
    std::int64_t m_nFirst;
    std::int64_t m_nLength;
    int m_nVolume;
    bool m_bLoop;
    std::int64_t m_nPosition = 0; // sample frames handed out
};

class CSoundPlayer : public QObject {
    Q_OBJECT

public:
    explicit CSoundPlayer(QObject* parent = nullptr);
    ~CSoundPlayer() override;

    // Plays lengthHundredths of the sound from startHundredths (counted from the sound's
    // start, negative for silence before it) at volume percent, cutting off what played
    // before; bLoop repeats the stretch until Stop. False when nothing plays: GetProblem
    // then says why, or is empty when there was nothing to play.
    bool Play(std::shared_ptr<const CSoundPcm> pcm, int startHundredths, int lengthHundredths,
              int volume, bool bLoop);
    void Stop();
    bool IsPlaying() const { return m_pOutput != nullptr; }
    // Microseconds of the stretch the device has played since Play, loops included; -1 when
    // nothing plays.
    qint64 GetClockUSecs() const;
    // The stretch the last Play asked for, heard or not: its start and length in hundredths.
    std::pair<int, int> GetStretch() const { return m_stretch; }
    // Why the last Play or the playing since is silent; empty when it is not.
    QString GetProblem() const { return m_strProblem; }

signals:
    // The device failed while playing; the player has stopped.
    void Failed(const QString& problem);

private:
    void OnStateChanged();

    std::unique_ptr<CPcmStretchDevice> m_pDevice;
    std::unique_ptr<CAudioOutput> m_pOutput;
    QString m_strProblem;
    std::pair<int, int> m_stretch{0, 0};
    // Counts the Plays, so a late stop meant for one stretch leaves the next alone.
    unsigned m_nPlays = 0;
};
