/*
 * Shows one port's state as an activity text, a progress bar, seconds and a background tint,
 * driven by the show calls and tick(). The activity is held as a function, not a string, so its
 * text can be made again from the current language and percentage. A round's clock and its Busy
 * state begin in showIdentified(), not at a phase change. Waiting, a result, a skip or a stop
 * invalidates the clock, and tick() then leaves the seconds as they stand.
 */
#include "ui/line/PortTile.h"

#include "ui/Retranslation.h"
#include "ui_PortTile.h"

namespace zr {

PortTile::PortTile(const QString& port, QWidget* parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::PortTile>()), m_port(port)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("PortTile_") + port);
    m_ui->TilePort->setText(port);
    QFont bold = m_ui->TilePort->font();
    bold.setBold(true);
    m_ui->TilePort->setFont(bold);
    m_ui->TilePort->setToolTip(port);
    m_ui->TileProgress->setRange(0, 100);
    // Set before retranslate() can be reached, since calling an empty std::function throws.
    m_activity = [] { return tr("Ожидание трекера"); };
    keepTranslated(this, [this] { retranslate(); });
}

PortTile::~PortTile() = default;

QString PortTile::activityText() const
{
    return m_ui->TileActivity->text();
}

void PortTile::retranslate()
{
    // This can put the form's own texts back into the labels, so the port and the activity are set
    // after it.
    m_ui->retranslateUi(this);
    m_ui->TilePort->setText(m_port);
    m_ui->TileActivity->setText(m_activity());
}

void PortTile::showActivity()
{
    m_ui->TileActivity->setText(m_activity());
}

void PortTile::setSeverity(UnitSeverity severity)
{
    m_severity = severity;
    // Starts from the parent's palette, not the tile's own, so the last result's tint does not
    // carry over into Idle or Busy, which have no colour.
    QPalette colours = parentWidget() ? parentWidget()->palette() : QPalette();
    const QColor background = severityColour(severity);
    if (background.isValid()) {
        colours.setColor(QPalette::Window, background);
        colours.setColor(QPalette::WindowText, Qt::black);
    }
    setPalette(colours);
}

void PortTile::startUnit()
{
    m_clock.start();
    m_percent = 0;
    m_ui->TileImei->clear();
    m_ui->TileModel->clear();
    m_ui->TileSeconds->setText(QStringLiteral("0"));
    m_ui->TileProgress->setValue(0);
    setToolTip(QString());
    setSeverity(UnitSeverity::Busy);
}

void PortTile::showWaiting()
{
    m_clock.invalidate();
    m_activity = [] { return tr("Ожидание трекера"); };
    showActivity();
    // The last unit's colour and facts stay until the next one starts.
}

void PortTile::showPhase(session::UnitPhase phase)
{
    using session::UnitPhase;
    m_phase = phase;
    m_percent = 0;
    m_ui->TileProgress->setValue(0);
    switch (phase) {
    case UnitPhase::WaitingForDevice:
        showWaiting();
        return;
    case UnitPhase::Identifying:
        m_activity = [] { return tr("Определение устройства"); };
        break;
    case UnitPhase::BackingUp:
        m_activity = [] { return tr("Резервное копирование"); };
        break;
    case UnitPhase::Writing:
        // Captures the tile, not the number, so the text follows m_percent: at 40 it reads "Запись
        // 40 %".
        m_activity = [this] { return tr("Запись %1 %").arg(m_percent); };
        break;
    case UnitPhase::Verifying:
        m_activity = [] { return tr("Проверка"); };
        break;
    case UnitPhase::Done:
        // The activity line keeps its text here; showResult() and showSkipped() set their own.
        return;
    }
    showActivity();
}

void PortTile::showProgress(int done, int total)
{
    // 30 of 120 gives 25; a total of 0 gives 0 instead of a division by zero.
    m_percent = total > 0 ? qBound(0, done * 100 / total, 100) : 0;
    m_ui->TileProgress->setValue(m_percent);
    if (m_phase == session::UnitPhase::Writing)
        showActivity();
}

void PortTile::showIdentified(const QString& imei, const QString& model)
{
    // A unit's round starts with its identity; the last unit's colour and facts stay till then.
    startUnit();
    setFacts(imei, model);
}

void PortTile::setFacts(const QString& imei, const QString& model)
{
    m_ui->TileImei->setText(imei);
    m_ui->TileModel->setText(model);
}

void PortTile::showResult(const session::UnitResult& result)
{
    m_phase = session::UnitPhase::Done;
    m_clock.invalidate();
    // A result with neither IMEI nor model leaves both labels as they were.
    if (!result.imei.isEmpty() || !result.model.isEmpty())
        setFacts(result.imei, result.model);
    m_ui->TileSeconds->setText(QString::number(result.seconds, 'f', 1));
    // Copied into the lambda, which outlives the result passed in.
    const QString code = result.result;
    m_activity = [code] { return tr("Результат: %1").arg(code); };
    showActivity();
    const bool ok = result.isOk();
    // After a failure the bar stays where it stood.
    m_ui->TileProgress->setValue(ok ? 100 : m_ui->TileProgress->value());
    QStringList tip;
    if (!result.message.isEmpty())
        tip.append(result.message);
    if (!result.failedIds.isEmpty())
        tip.append(tr("Параметры не подтверждены: %1").arg(result.failedIds.join(QLatin1Char(' '))));
    setToolTip(tip.join(QLatin1Char('\n')));
    setSeverity(severityOfResult(code));
}

void PortTile::showSkipped(const QString& imei)
{
    m_phase = session::UnitPhase::Done;
    m_clock.invalidate();
    setFacts(imei, QString());
    m_activity = [] { return tr("Уже настроен, пропущен"); };
    showActivity();
    setToolTip(QString());
    setSeverity(UnitSeverity::Good);
}

void PortTile::showStopped()
{
    m_clock.invalidate();
    m_activity = [] { return tr("Остановлено"); };
    showActivity();
    // Only a running round loses its state; a finished unit's colour outlasts the stop.
    if (m_severity == UnitSeverity::Busy)
        setSeverity(UnitSeverity::Idle);
}

void PortTile::tick()
{
    // Whole seconds, rounded down: 1999 ms shows 1.
    if (m_clock.isValid())
        m_ui->TileSeconds->setText(QString::number(m_clock.elapsed() / 1000));
}

} // namespace zr
