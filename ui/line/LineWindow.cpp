/*
 * Ties the settings form, the run, the port tiles, the shift's results and the journal page
 * together in one window. Start stores the form, has the run check it, then lets the run announce
 * its ports, each of which gets a tile wired to its station loop. Finished units flow from the run
 * into the results table and the counts. Stop and closing are requests: controls come back, and a
 * waiting close is carried out, when the run reports its end.
 */
#include "ui/line/LineWindow.h"

#include "settings/AppSettings.h"
#include "ui/FlowLayout.h"
#include "ui/OperatorPrompts.h"
#include "ui/Retranslation.h"
#include "ui/line/CsvExport.h"
#include "ui/line/JournalPanel.h"
#include "ui/line/LinePort.h"
#include "ui/line/LineRun.h"
#include "ui/line/LineSettingsPanel.h"
#include "ui/line/PortTile.h"
#include "ui/line/ShiftResultsModel.h"
#include "ui/panels/PortStrip.h"
#include "ui_LineWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScreen>
#include <algorithm>

namespace zr {

LineWindow::LineWindow(AppSettings& settings, OperatorPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::LineWindow>()), m_settings(settings), m_prompts(prompts)
{
    m_ui->setupUi(this);
    // Closing hides the window and keeps the object, so the shift's results and the running time
    // are there when it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_settingsPanel = new LineSettingsPanel(prompts, &PortStrip::listPorts, m_ui->LineSettingsContents);
    auto* settingsLayout = new QVBoxLayout(m_ui->LineSettingsContents);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(m_settingsPanel);
    m_settingsPanel->setValues(m_settings.lineSettings());
    m_ui->LineSettingsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Start, Stop and the state take further rows in a narrow window.
    auto* buttons = new FlowLayout(m_ui->LineButtons);
    buttons->setRowsLeftAligned(true);
    buttons->addWidget(m_ui->LineStart);
    buttons->addWidget(m_ui->LineStop);
    buttons->addWidget(m_ui->LineState, 1);
    m_tilesLayout = new FlowLayout(m_ui->LineTiles);
    m_tilesLayout->setRowsLeftAligned(true);

    m_results = new ShiftResultsModel(this);
    m_ui->ShiftTable->setModel(m_results);
    m_ui->ShiftTable->verticalHeader()->hide();
    m_ui->ShiftTable->horizontalHeader()->setStretchLastSection(true);
    auto* footer = new FlowLayout(m_ui->ShiftFooter);
    footer->setRowsLeftAligned(true);
    footer->addWidget(m_ui->ShiftCounts, 1);
    footer->addWidget(m_ui->ShiftExport);

    m_journalPanel = new JournalPanel(prompts, m_ui->LineJournalPage);
    m_ui->journalLayout->addWidget(m_journalPanel);
    m_journalPanel->setLocation(m_settings.lineSettings().journal);

    m_ui->LineSplitter->setStretchFactor(0, 1);
    m_ui->LineSplitter->setStretchFactor(1, 2);
    // A line not set up yet opens at its settings; one that is, at the shift's results.
    const LineSettings stored = m_settings.lineSettings();
    m_ui->LineTabs->setCurrentWidget(stored.configFile.isEmpty() || stored.ports.isEmpty() ? m_ui->LineSettingsPage
                                                                                           : m_ui->LineResultsPage);

    m_run = new LineRun(this);
    connect(m_run, &LineRun::portAdded, this, &LineWindow::addPort);
    connect(m_run, &LineRun::unitFinished, this, &LineWindow::unitFinished);
    connect(m_run, &LineRun::journalFailed, this, [this](const session::UnitResult& result, const QString& why) {
        m_stateText = tr("Строка журнала для %1 не записана: %2").arg(result.port, why);
        m_ui->LineState->setText(m_stateText);
    });
    connect(m_run, &LineRun::finished, this, &LineWindow::runEnded);
    connect(m_ui->LineStart, &QPushButton::clicked, this, &LineWindow::start);
    connect(m_ui->LineStop, &QPushButton::clicked, this, &LineWindow::stop);
    connect(m_ui->ShiftExport, &QPushButton::clicked, this, [this] {
        exportCsv(m_prompts, this, tr("Сохранить результаты смены"), QStringLiteral("shift.csv"), m_results->csv());
    });
    // The journal is read when its page comes to the front; while the page is hidden, finished
    // units do not cause a read.
    connect(m_ui->LineTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_ui->LineTabs->widget(index) == m_ui->LineJournalPage)
            m_journalPanel->refresh();
    });

    m_clock.setInterval(1000);
    // One timer serves all tiles and runs during a run only. The counts are redrawn too, because
    // the hourly rate changes with time even when no unit finishes.
    connect(&m_clock, &QTimer::timeout, this, [this] {
        for (PortTile* tile : std::as_const(m_tiles))
            tile->tick();
        showCounts();
    });
    keepTranslated(this, [this] { retranslate(); });
}

LineWindow::~LineWindow()
{
    // The ports close before the tiles they report to go.
    delete m_run;
    // isRunning() and showCounts() test this pointer, so it may not be left dangling for the rest
    // of the destruction.
    m_run = nullptr;
}

void LineWindow::retranslate()
{
    m_ui->retranslateUi(this);
    // retranslateUi() puts the form's own text back into the label, so the current state is
    // written over it.
    m_ui->LineState->setText(m_stateText);
    showCounts();
}

bool LineWindow::isRunning() const
{
    return m_run && m_run->isRunning();
}

void LineWindow::start()
{
    if (isRunning())
        return;
    const LineSettings values = m_settingsPanel->values();
    // Stored before the check, so a refused start still keeps what the operator entered.
    storeSettings();
    // A stored password that cannot be recovered was said by the main window; the value in use
    // is what a write sends there too.
    const CommunicationSettings communication = m_settings.communication().value();
    if (const Outcome ready = m_run->prepare(values, communication); !ready) {
        m_prompts.warning(this, ready.error());
        return;
    }
    m_journalPanel->setLocation(values.journal);
    // Done after prepare() has succeeded: a refused start leaves the last run's tiles in view.
    // They must go before the new run's ports are announced, as addPort() fills the same
    // container.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // Leaves the settings page, which is about to be disabled, but does not pull the operator away
    // from the journal.
    if (m_ui->LineTabs->currentWidget() == m_ui->LineSettingsPage)
        m_ui->LineTabs->setCurrentWidget(m_ui->LineResultsPage);
    m_stateText = tr("Линия работает");
    m_ui->LineState->setText(m_stateText);
    // Must come before the start. If no port can be opened, the run may end within start(), and
    // runEnded() has then already set the controls back; the other order would leave the window
    // looking as if it ran.
    setRunning(true);
    m_run->start();
}

// The label and the button change before the run is told, so that if the ports end within the
// call, the text set by runEnded() is the one that stays. Disabling the button prevents a second
// request.
void LineWindow::stop()
{
    if (!isRunning())
        return;
    m_stateText = tr("Остановка…");
    m_ui->LineState->setText(m_stateText);
    m_ui->LineStop->setEnabled(false);
    m_run->stop();
}

// The one place that switches the controls, so Start, Stop, the form and the timer agree.
// runEnded() calls it, not stop(), since the ports may still be working after a stop request.
void LineWindow::setRunning(bool running)
{
    m_ui->LineStart->setEnabled(!running);
    m_ui->LineStop->setEnabled(running);
    m_settingsPanel->setEditable(!running);
    if (running)
        m_clock.start();
    else
        m_clock.stop();
}

// Called by the run for each port before any of them starts, so the tile misses none of its loop's
// signals.
void LineWindow::addPort(LinePort* port)
{
    auto* tile = new PortTile(port->port(), m_ui->LineTiles);
    m_tilesLayout->addWidget(tile);
    // A row of tiles shows whole; more rows scroll.
    const QMargins margins = m_tilesLayout->contentsMargins();
    // For a tile of 120, margins of 9 above and below and a frame of 1, the row needs 120 + 18 + 2
    // = 140 pixels. The minimum height can grow with a taller tile but never shrinks.
    const int row =
        tile->sizeHint().height() + margins.top() + margins.bottom() + 2 * m_ui->LineTilesArea->frameWidth();
    m_ui->LineTilesArea->setMinimumHeight(std::max(m_ui->LineTilesArea->minimumHeight(), row));
    m_tiles.insert(port->port(), tile);
    // The tile is the receiver, so deleting it at the next start also cuts these connections.
    connect(port->loop(), &session::StationLoop::phaseChanged, tile, &PortTile::showPhase);
    connect(port->loop(), &session::StationLoop::identified, tile, &PortTile::showIdentified);
    connect(port->loop(), &session::StationLoop::progress, tile, &PortTile::showProgress);
    connect(port->loop(), &session::StationLoop::unitFinished, tile, &PortTile::showResult);
    connect(port->loop(), &session::StationLoop::alreadyDone, tile, &PortTile::showSkipped);
    connect(port->loop(), &session::StationLoop::waiting, tile, &PortTile::showWaiting);
    // A tile that shows a unit's outcome keeps it when the port ends; a busy or idle one is
    // changed to stopped.
    connect(port->loop(), &session::StationLoop::finished, tile, [tile] {
        if (tile->severity() == UnitSeverity::Busy || tile->severity() == UnitSeverity::Idle)
            tile->showStopped();
    });
}

void LineWindow::unitFinished(const session::UnitResult& result)
{
    m_results->add(result);
    m_ui->ShiftTable->resizeColumnsToContents();
    showCounts();
    // Reads the journal again just for a page in view; otherwise the tab change does it.
    if (m_ui->LineTabs->currentWidget() == m_ui->LineJournalPage)
        m_journalPanel->refresh();
}

void LineWindow::runEnded()
{
    setRunning(false);
    m_stateText = tr("Линия остановлена");
    m_ui->LineState->setText(m_stateText);
    showCounts();
    m_journalPanel->refresh();
    Q_EMIT runFinished();
    // Comes last, with the run already marked as ended, so closeEvent() accepts this second close.
    // The flag is cleared first, so a later run does not close the window by itself.
    if (m_closeWhenStopped) {
        m_closeWhenStopped = false;
        close();
    }
}

void LineWindow::showCounts()
{
    // The rate covers the line's running time over all starts, not the time since the window
    // opened, and is shown rounded: 41.6 appears as 42.
    const double rate = m_results->unitsPerHour(m_run ? m_run->runningMs() : 0);
    m_ui->ShiftCounts->setText(tr("ok: %1   не ok: %2   устройств в час: %3")
                                   .arg(m_results->okCount())
                                   .arg(m_results->failedCount())
                                   .arg(qRound(rate)));
}

void LineWindow::storeSettings()
{
    m_settings.setLineSettings(m_settingsPanel->values());
    if (const Outcome saved = m_settings.sync(); !saved)
        m_stateText = tr("Настройки не сохранены: %1").arg(saved.error());
}

void LineWindow::closeEvent(QCloseEvent* event)
{
    // A round in flight ends as stopped, its row and journal entry written; the window closes then.
    if (isRunning()) {
        // Set before stop(), because the run may end within that call and runEnded() looks at the
        // flag.
        m_closeWhenStopped = true;
        stop();
        event->ignore();
        return;
    }
    storeSettings();
    QWidget::closeEvent(event);
}

void LineWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fitted on the first show alone, so a size or place chosen by the operator survives hiding
    // and showing again.
    if (!m_fitted) {
        m_fitted = true;
        fitScreen();
    }
}

void LineWindow::fitScreen()
{
    // The designed size where the screen has room for it, else the screen's free area.
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    if (!shownOn)
        return;
    const QRect free = shownOn->availableGeometry();
    // The title bar and borders, which size() leaves out. With 1920x1040 free and a frame of
    // 16x39, the contents may take 1904x1001, so a design of 1200x1100 becomes 1200x1001.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize wanted = size().boundedTo(free.size() - frame);
    resize(wanted);
    // move() places the frame's corner, not that of the contents, so the rectangle being centred
    // includes the frame.
    QRect placed(QPoint(), wanted + frame);
    placed.moveCenter(free.center());
    move(placed.topLeft());
}

} // namespace zr
