#pragma once

#include "session/UnitRound.h"

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace zr {

class AppSettings;
class FlowLayout;
class JournalPanel;
class LinePort;
class LineRun;
class LineSettingsPanel;
class OperatorPrompts;
class PortTile;
class ShiftResultsModel;

namespace Ui {
class LineWindow;
}

// The production-line window (laid out in LineWindow.ui): its settings at the left, Start and
// Stop with one tile per port at the right, the shift's results and the journal below. Each port
// runs its units' rounds side by side with the others in this thread; the window only shows
// what they report.
class LineWindow final : public QWidget
{
    Q_OBJECT
public:
    // `settings` holds the line's values and the communication values (password, speed).
    LineWindow(AppSettings& settings, OperatorPrompts& prompts, QWidget* parent = nullptr);
    ~LineWindow() override;

    LineSettingsPanel* settingsPanel() const { return m_settingsPanel; }
    JournalPanel* journalPanel() const { return m_journalPanel; }
    ShiftResultsModel* results() const { return m_results; }
    LineRun& run() { return *m_run; }
    PortTile* tile(const QString& port) const { return m_tiles.value(port); }
    bool isRunning() const;

public Q_SLOTS:
    void start();
    void stop();

Q_SIGNALS:
    // Every port has ended after Start.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addPort(LinePort* port);
    void unitFinished(const session::UnitResult& result);
    void runEnded();
    void showCounts();
    void storeSettings();
    void setRunning(bool running);
    void fitScreen();
    void retranslate();

    std::unique_ptr<Ui::LineWindow> m_ui;
    AppSettings& m_settings;
    OperatorPrompts& m_prompts;
    LineSettingsPanel* m_settingsPanel = nullptr;
    JournalPanel* m_journalPanel = nullptr;
    ShiftResultsModel* m_results = nullptr;
    FlowLayout* m_tilesLayout = nullptr;
    LineRun* m_run = nullptr;
    QHash<QString, PortTile*> m_tiles;
    QTimer m_clock; // the tiles' seconds and the units an hour
    QString m_stateText;
    bool m_closeWhenStopped = false;
    bool m_fitted = false;
};

} // namespace zr
