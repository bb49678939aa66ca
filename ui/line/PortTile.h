#pragma once

#include "session/UnitRound.h"
#include "ui/line/ResultColours.h"

#include <QElapsedTimer>
#include <QFrame>
#include <functional>
#include <memory>

namespace zr {

namespace Ui {
class PortTile;
}

// One port of the line window (laid out in PortTile.ui): what the port is doing, the progress of
// the step, the unit's IMEI and model and the seconds its round has taken; green after ok, red
// after any other result, with the reason and the ids not confirmed in its tooltip.
class PortTile final : public QFrame
{
    Q_OBJECT
public:
    explicit PortTile(const QString& port, QWidget* parent = nullptr);
    ~PortTile() override;

    QString port() const { return m_port; }
    UnitSeverity severity() const { return m_severity; }
    QString activityText() const;

    void showWaiting();
    void showPhase(session::UnitPhase phase);
    void showProgress(int done, int total);
    void showIdentified(const QString& imei, const QString& model);
    void showResult(const session::UnitResult& result);
    void showSkipped(const QString& imei);
    void showStopped();
    // The running round's seconds, called by the window's clock.
    void tick();

private:
    void setSeverity(UnitSeverity severity);
    void showActivity();
    void startUnit();
    void setFacts(const QString& imei, const QString& model);
    void retranslate();

    std::unique_ptr<Ui::PortTile> m_ui;
    QString m_port;
    UnitSeverity m_severity = UnitSeverity::Idle;
    session::UnitPhase m_phase = session::UnitPhase::WaitingForDevice;
    int m_percent = 0;
    QElapsedTimer m_clock;
    // What the activity line says, made again when the language changes.
    std::function<QString()> m_activity;
};

} // namespace zr
