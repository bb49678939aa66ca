/*
 * Builds the column of one-click device commands, with the logo below them. One table drives it:
 * every row becomes an action in WindowActions and a button bound to that action, and triggering
 * either hands the row's command to the runner given to the constructor. The panel does not talk
 * to the device itself. A click on the logo is likewise only reported, through logoClicked(), and
 * the owner decides what it opens.
 */
#include "ui/QuickCommandPanel.h"

#include "ui/ActionBinding.h"
#include "ui/ProductLogo.h"
#include "ui/ProjectLinks.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr {

namespace {

struct QuickCommandRow
{
    const char* action;
    const char* button;
    const char* caption;
    const char* buttonCaption; // nullptr: the action's caption
    // Marked for lupdate in the table and translated by tr() when the panel is built. The context
    // written in the table has to stay the class's own name, or the lookup finds nothing and the
    // Russian source text is shown.
    const char* hint;
    DeviceActions::QuickCommand command;
};

using Q = DeviceActions::QuickCommand;

// The order of the rows is the order of the buttons from top to bottom. The AGetFuel row, for
// example, makes an action captioned GetFuel whose button, Button2, reads "Send now"; triggering
// it runs Q::GetFuel.
const QuickCommandRow kQuickCommands[] = {
    {"AGetStatus", "BStatus", "Get Status", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Информация о состоянии модуля"), Q::GetStatus},
    {"AGetGPS", "BGetGPS", "Get GPS", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Текущее GPS координаты и время"), Q::GetGPS},
    {"AGetIO", "BGetIO", "Get IO", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Считать цифровые и аналоговые входы и выходы"), Q::GetIO},
    {"ASend10s", "BSend10sec", "Send 10s", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Период съёма по времени при выключенном зажигании 10 сек"),
     Q::Send10s},
    {"ASend600s", "BSend600sec", "Send 600s", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Период съёма по времени при выключенном зажигании 600 сек"),
     Q::Send600s},
    {"ADeleterecords", "BDeleteRecords", "Delete records", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Удалить все записи сохраненные в FLASH"), Q::Deleterecords},
    {"ACPUReset1", "BCPUreset", "CPU Reset", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel", "Перезагрузить процессор"), Q::CPUReset1},
    {"AGetFuel", "Button2", "GetFuel", "Send now",
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel",
                       "Инициирует создание и отправку пакета с текущими координатами\r\n(только для оборудования "
                       "Калдер)"),
     Q::GetFuel},
    {"ASetDebug", "Button4", "SetDebug", nullptr,
     QT_TRANSLATE_NOOP("zr::QuickCommandPanel",
                       "Включить-выключить вывод отладочной информации\r\n(только для оборудования Калдер)"),
     Q::SetDebug},
};

} // namespace

QuickCommandPanel::QuickCommandPanel(WindowActions& actions, Runner run, QWidget* parent)
    : QGroupBox(tr("Команды"), parent)
{
    setObjectName(QStringLiteral("GBLow"));
    setFixedWidth(137);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    for (const QuickCommandRow& row : kQuickCommands) {
        QAction* action =
            actions.add(row.action, QLatin1String(row.caption), QStringLiteral("DevCMD"), false, tr(row.hint));
        const DeviceActions::QuickCommand command = row.command;
        // With the panel as its context the connection ends when the panel goes, even if the
        // action lives longer.
        connect(action, &QAction::triggered, this, [run, command]() { run(command); });
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(row.button));
        BindButtonToAction(button, action, row.buttonCaption ? QLatin1String(row.buttonCaption) : QString());
        layout->addWidget(button);
    }
    // Takes up the spare height, so the buttons stay at the top and the logo at the bottom.
    layout->addStretch(1);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(ProductLogo(96));
    logo->setAlignment(Qt::AlignCenter);
    // A link cursor only where a click opens something.
    if (const QString home = ProjectLinks::fromBuild().homePage; !home.isEmpty()) {
        logo->setCursor(Qt::PointingHandCursor);
        logo->setToolTip(home);
    }
    // QLabel has no signal for a click, so the panel watches the label's mouse events in
    // eventFilter().
    logo->installEventFilter(this);
    layout->addWidget(logo);
    m_logo = logo;
}

bool QuickCommandPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Q_EMIT logoClicked();
        // The release is used up here and does not reach the label.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace zr
