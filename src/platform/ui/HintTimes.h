#pragma once
// The program's hint (tool-tip) times: a hint appears when the mouse has rested on a control
// for HintPause milliseconds and disappears after HintHidePause milliseconds. While an
// object of this class lives it replaces the toolkit's own timing for every window.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class HintTimes : public QObject {
    Q_OBJECT
public:
    HintTimes(int hideMilliseconds, int pauseMilliseconds, QObject* parent = nullptr);
    ~HintTimes() override;

    int HintHidePause() const { return FHidePause; }
    int HintPause() const { return FPause; }

    // The hint of a widget: its own tool tip or the nearest parent's; empty when none.
    static QString HintOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHint();

    int FHidePause;
    int FPause;
    QTimer FTimer;
    QPointer<QWidget> FTarget;
};
