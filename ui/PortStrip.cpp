/*
 * Builds the strip with the port list, the action buttons and two progress bars, and runs the list
 * and the bars. The first listing of ports starts on a second thread during construction, and
 * selectStartPort collects it; fillPorts lists again on the calling thread. Both end in showPorts,
 * which fills the box and picks an entry. Progress runs from showProgress through setProgress to
 * hideProgress, with m_activeBar null while no bar is in use.
 */
#include "ui/PortStrip.h"

#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "ui/ActionBinding.h"
#include "ui/Retranslation.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, QAction* action)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    BindButtonToAction(button, action);
    return button;
}

QToolButton* makeToolButton(QWidget* parent, const char* name, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // A tool button follows its default action by itself, so it needs no binding.
    button->setDefaultAction(action);
    return button;
}

QProgressBar* makeProgressBar(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    // An explicit hide keeps the bar from appearing along with its parent.
    bar->hide();
    return bar;
}

} // namespace

// The listing starts before any widget is made and runs while the rest is built. It must touch
// neither members nor widgets, as it runs on another thread.
PortStrip::PortStrip(WindowActions& actions, QWidget* parent)
    : QGroupBox(parent), m_startPorts(std::async(std::launch::async, &PortStrip::listPorts))
{
    KeepTranslated(this, [this] { setTitle(tr("Настройки")); });
    setObjectName(QStringLiteral("GroupBox1"));
    setFixedHeight(113);
    auto* groupLayout = new QVBoxLayout(this);
    groupLayout->setContentsMargins(2, 2, 2, 2);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls; the area scrolls to show the one that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    // The strip's height is fixed and no vertical bar appears, so the rows have to fit that
    // height; only a lack of width is met by scrolling.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    groupLayout->addWidget(scroll);

    m_contents = new QWidget(scroll);
    m_contents->setObjectName(QStringLiteral("ScrollBoxContents"));
    scroll->setWidget(m_contents);
    auto* rows = new QVBoxLayout(m_contents);
    rows->setContentsMargins(2, 0, 2, 0);
    rows->setSpacing(3);

    auto* row = new QHBoxLayout;
    m_cbPorts = new QComboBox(m_contents);
    m_cbPorts->setObjectName(QStringLiteral("CBPorts"));
    m_cbPorts->setEditable(false);
    // Keeps a usable width while the list is empty; longer port names widen the box beyond it.
    m_cbPorts->setMinimumWidth(130);
    m_cbPorts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_cbPorts);
    // The two icon-only buttons are named for screen readers by their hints.
    for (const auto& [name, action] :
         {std::pair{"SBPortRefresh", "APortRefreshBtn"}, std::pair{"SBSettings", "AOpenSettingBtn"}}) {
        QAction* source = actions.action(action);
        QToolButton* button = makeToolButton(m_contents, name, source);
        button->setAccessibleName(source->toolTip());
        // The default action updates the button's tool tip but not its accessible name, which is
        // therefore copied on each change.
        connect(source, &QAction::changed, button, [button, source] { button->setAccessibleName(source->toolTip()); });
        row->addWidget(button);
    }
    row->addWidget(makeButton(m_contents, "BPortOpen", actions.action("APortOpen")));
    row->addWidget(makeButton(m_contents, "BPortClose", actions.action("APortClose")));
    // This button and the send button are kept as members because showProgress lays a bar over
    // them.
    m_bReadConfig = makeButton(m_contents, "BReadConfig", actions.action("AGetConfig"));
    row->addWidget(m_bReadConfig);
    m_bSendConfig = makeButton(m_contents, "BSendConfig", actions.action("APutConfig"));
    row->addWidget(m_bSendConfig);
    row->addWidget(makeButton(m_contents, "BStopConfig", actions.action("AStopOperation")));
    row->addWidget(makeButton(m_contents, "BOpenXML", actions.action("ALoadConfig")));
    row->addWidget(makeButton(m_contents, "BSaveXML", actions.action("ASaveConfig")));
    row->addStretch(1);
    rows->addLayout(row);

    // The progress bars are not in the layout: they are laid over their buttons while running.
    m_pbRead = makeProgressBar(m_contents, "PBRead");
    m_pbSend = makeProgressBar(m_contents, "PBSend");

    m_deviceRow = new QHBoxLayout;
    rows->addLayout(m_deviceRow);
    m_firmwareRow = new QHBoxLayout;
    rows->addLayout(m_firmwareRow);
}

// A list still being asked for is waited for: the thread must not outlive the strip.
PortStrip::~PortStrip() = default;

// Call this once both rows are filled: items added later would stand to the right of the spacers.
// The firmware row's factor of 0 lets items with a factor of their own take the room first.
void PortStrip::finishRows()
{
    m_deviceRow->addStretch(1);
    m_firmwareRow->addStretch(0);
}

QStringList PortStrip::listPorts()
{
    QStringList ports = SerialLink::AvailablePorts();
    // Pseudo-terminals (the virtual tracker of the demo mode) are not listed by the system.
    for (const QString& path : AppPaths::extraPorts()) {
        // A port known from both sources is listed once. The comparison heeds case, unlike the
        // choice in showPorts.
        if (!ports.contains(path))
            ports.append(path);
    }
    return ports;
}

void PortStrip::fillPorts(const QString& wanted)
{
    showPorts(listPorts(), wanted);
}

void PortStrip::showPorts(const QStringList& ports, const QString& wanted)
{
    m_cbPorts->clear();
    m_cbPorts->addItems(ports);
    int index = -1;
    // The first match wins, in any letter case. With COM1 and COM3 listed, "com3" selects index 1,
    // "COM7" falls back to 0, and an empty list leaves -1, no selection.
    for (int i = 0; i < m_cbPorts->count(); ++i) {
        if (QString::compare(m_cbPorts->itemText(i), wanted, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0 && m_cbPorts->count() > 0)
        index = 0;
    m_cbPorts->setCurrentIndex(index);
}

void PortStrip::selectStartPort(const QString& storedPort)
{
    // get() waits if the listing is still running and can be used only once; it leaves the future
    // invalid, so a second call lists the ports afresh.
    showPorts(m_startPorts.valid() ? m_startPorts.get() : listPorts(), storedPort);
    // When the stored port is not in the list, the first extra port is preferred to the first
    // entry that showPorts fell back to.
    if (const QStringList extra = AppPaths::extraPorts();
        !extra.isEmpty() && m_cbPorts->currentText().compare(storedPort, Qt::CaseInsensitive) != 0)
        m_cbPorts->setCurrentIndex(qMax(0, m_cbPorts->findText(extra.first())));
}

QString PortStrip::currentPort() const
{
    return m_cbPorts->currentText();
}

void PortStrip::setPortChoiceEnabled(bool enabled)
{
    m_cbPorts->setEnabled(enabled);
}

// Only one bar is remembered, so hideProgress has to run before the other direction starts.
void PortStrip::showProgress(bool reading)
{
    m_activeBar = reading ? m_pbRead : m_pbSend;
    // Bar and button share one parent, so the button's geometry fits the bar unchanged. It is read
    // at each start, as the layout may have moved the button since.
    m_activeBar->setGeometry((reading ? m_bReadConfig : m_bSendConfig)->geometry());
    m_activeBar->setValue(0);
    m_activeBar->show();
    m_activeBar->raise();
    // Paints at once, so the bar shows even if the caller keeps the event loop waiting.
    m_activeBar->repaint();
}

void PortStrip::setProgress(int percent)
{
    // A percentage that arrives with no bar running is dropped.
    if (!m_activeBar)
        return;
    // QProgressBar ignores a value outside its range, here 0 to 100.
    m_activeBar->setValue(percent);
    if (m_activeBar->isVisible())
        m_activeBar->repaint();
}

void PortStrip::hideProgress()
{
    // Calling this with no bar running does nothing, so it can be repeated.
    if (!m_activeBar)
        return;
    m_activeBar->setValue(0);
    m_activeBar->hide();
    m_activeBar = nullptr;
}

} // namespace zr
