#include "ui/panels/PortStrip.h"

#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "ui/ActionBinding.h"
#include "ui/FlowLayout.h"
#include "ui/Retranslation.h"
#include "ui/mainwindow/WindowActions.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zr {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, QAction* action)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    bindButtonToAction(button, action);
    return button;
}

QToolButton* makeToolButton(QWidget* parent, const char* name, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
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
    bar->hide();
    return bar;
}

// Gaps between controls and between rows, as the strip was designed.
constexpr int kGap = 3;

// A scroll area as tall as its wrapping contents need at its width. The contents are as wide as
// the area, or as their widest group when the area is narrower: only then it scrolls sideways.
class WrappingScrollArea final : public QScrollArea
{
public:
    explicit WrappingScrollArea(QWidget* parent) : QScrollArea(parent) {}

    void setContents(QWidget* contents)
    {
        setWidget(contents);
        // The rows re-wrap when a text changes (another language): the area's height follows.
        contents->installEventFilter(this);
    }

    bool hasHeightForWidth() const override { return widget() != nullptr; }

    int heightForWidth(int width) const override
    {
        const int least = widget()->minimumSizeHint().width();
        const int height = widget()->heightForWidth(std::max(width, least));
        return width < least ? height + horizontalScrollBar()->sizeHint().height() : height;
    }

    QSize sizeHint() const override
    {
        const int width = widget()->sizeHint().width();
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override
    {
        return {QScrollArea::minimumSizeHint().width(), heightForWidth(widget()->sizeHint().width())};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Controls that stay together on one line: a list with its buttons, a pair of actions.
QHBoxLayout* group(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return layout;
}

} // namespace

PortStrip::PortStrip(WindowActions& actions, QWidget* parent)
    : QGroupBox(parent), m_startPorts(std::async(std::launch::async, &PortStrip::listPorts))
{
    keepTranslated(this, [this] { setTitle(tr("Настройки")); });
    setObjectName(QStringLiteral("GroupBox1"));
    // The designed height holds the three rows; a narrow window wraps them into more lines.
    setMinimumHeight(113);
    auto* groupLayout = new QVBoxLayout(this);
    groupLayout->setContentsMargins(2, 2, 2, 2);

    auto* scroll = new WrappingScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls; the area scrolls to show the one that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    groupLayout->addWidget(scroll);

    m_contents = new QWidget(scroll);
    m_contents->setObjectName(QStringLiteral("ScrollBoxContents"));
    auto* rows = new QVBoxLayout(m_contents);
    rows->setContentsMargins(2, 0, 2, 0);
    rows->setSpacing(kGap);

    m_cbPorts = new QComboBox(m_contents);
    m_cbPorts->setObjectName(QStringLiteral("CBPorts"));
    m_cbPorts->setEditable(false);
    m_cbPorts->setMinimumWidth(130);
    m_cbPorts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QList<QWidget*> portTools;
    // The two icon-only buttons are named for screen readers by their hints.
    for (const auto& [name, action] :
         {std::pair{"SBPortRefresh", "APortRefreshBtn"}, std::pair{"SBSettings", "AOpenSettingBtn"}}) {
        QAction* source = actions.action(action);
        QToolButton* button = makeToolButton(m_contents, name, source);
        button->setAccessibleName(source->toolTip());
        connect(source, &QAction::changed, button, [button, source] { button->setAccessibleName(source->toolTip()); });
        portTools.append(button);
    }
    // Made in the order they stand, which is the order Tab takes.
    QPushButton* open = makeButton(m_contents, "BPortOpen", actions.action("APortOpen"));
    QPushButton* close = makeButton(m_contents, "BPortClose", actions.action("APortClose"));
    m_bReadConfig = makeButton(m_contents, "BReadConfig", actions.action("AGetConfig"));
    m_bSendConfig = makeButton(m_contents, "BSendConfig", actions.action("APutConfig"));
    auto* first = new FlowLayout;
    first->setSpacing(kGap);
    first->setRowsLeftAligned(true);
    first->addLayout(group({m_cbPorts, portTools[0], portTools[1]}));
    first->addLayout(group({open, close}));
    first->addLayout(
        group({m_bReadConfig, m_bSendConfig, makeButton(m_contents, "BStopConfig", actions.action("AStopOperation"))}));
    first->addLayout(group({makeButton(m_contents, "BOpenXML", actions.action("ALoadConfig")),
                            makeButton(m_contents, "BSaveXML", actions.action("ASaveConfig"))}));
    rows->addLayout(first);

    // The progress bars are not in the layout: they are laid over their buttons while running.
    m_pbRead = makeProgressBar(m_contents, "PBRead");
    m_pbSend = makeProgressBar(m_contents, "PBSend");
    m_bReadConfig->installEventFilter(this);
    m_bSendConfig->installEventFilter(this);

    // The device's rows and the custom command's beside them; in a narrow window the command's
    // caption and box go below the device's rows together.
    m_deviceRow = new QHBoxLayout;
    m_firmwareRow = new QHBoxLayout;
    auto* device = new QVBoxLayout;
    device->addLayout(m_deviceRow);
    device->addLayout(m_firmwareRow);
    m_commandCaptionRow = new QHBoxLayout;
    m_commandRow = new QHBoxLayout;
    auto* command = new QVBoxLayout;
    command->addLayout(m_commandCaptionRow);
    command->addLayout(m_commandRow);
    auto* second = new FlowLayout;
    second->setSpacing(kGap);
    second->setRowsLeftAligned(true);
    // The room a wide window leaves goes to the firmware field and the command box, as before.
    second->addLayout(device, 2);
    second->addLayout(command, 1);
    rows->addLayout(second);
    rows->addStretch(1);
    scroll->setContents(m_contents);
}

// A list still being asked for is waited for: the thread must not outlive the strip.
PortStrip::~PortStrip() = default;

void PortStrip::finishRows()
{
    m_deviceRow->addStretch(1);
    m_commandCaptionRow->addStretch(1);
}

QStringList PortStrip::listPorts()
{
    QStringList ports = SerialLink::availablePorts();
    // Pseudo-terminals (the virtual tracker of the demo mode) are not listed by the system.
    for (const QString& path : AppPaths::extraPorts()) {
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
    showPorts(m_startPorts.valid() ? m_startPorts.get() : listPorts(), storedPort);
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

void PortStrip::showProgress(bool reading)
{
    m_activeBar = reading ? m_pbRead : m_pbSend;
    m_activeButton = reading ? m_bReadConfig : m_bSendConfig;
    placeProgress();
    m_activeBar->setValue(0);
    m_activeBar->show();
    m_activeBar->raise();
    m_activeBar->repaint();
}

void PortStrip::placeProgress()
{
    if (m_activeBar && m_activeButton)
        m_activeBar->setGeometry(m_activeButton->geometry());
}

bool PortStrip::eventFilter(QObject* watched, QEvent* event)
{
    // The rows wrap anew when the window is resized: the bar moves with its button.
    if (watched == m_activeButton && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeProgress();
    return QGroupBox::eventFilter(watched, event);
}

void PortStrip::setProgress(int percent)
{
    if (!m_activeBar)
        return;
    m_activeBar->setValue(percent);
    if (m_activeBar->isVisible())
        m_activeBar->repaint();
}

void PortStrip::hideProgress()
{
    if (!m_activeBar)
        return;
    m_activeBar->setValue(0);
    m_activeBar->hide();
    m_activeBar = nullptr;
    m_activeButton = nullptr;
}

} // namespace zr
