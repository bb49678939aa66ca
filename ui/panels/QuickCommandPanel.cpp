/*
 * Fills a group box with one action and one button per row of the command table, and a clickable
 * logo below them. A press goes through the button's action, whose trigger passes the action's
 * name to the runner given at construction. Button names and texts come from a small table of
 * known actions, with a rule for the others. The logo's clicks arrive through the event filter and
 * leave as a signal.
 */
#include "ui/panels/QuickCommandPanel.h"

#include "document/CommandTable.h"
#include "ui/ActionBinding.h"
#include "ui/ProductLogo.h"
#include "ui/ProjectLinks.h"
#include "ui/Retranslation.h"
#include "ui/mainwindow/WindowActions.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr {

namespace {

struct QuickButton
{
    const char* action;
    const char* objectName;
    const char* text; // where it differs from the action's caption
};

// Matched by the exact action name. A command missing here still gets its button, with a derived
// name and its action's caption.
constexpr QuickButton kButtons[] = {
    {"AGetStatus", "BStatus", nullptr},    {"AGetGPS", "BGetGPS", nullptr},
    {"AGetIO", "BGetIO", nullptr},         {"ASend10s", "BSend10sec", nullptr},
    {"ASend600s", "BSend600sec", nullptr}, {"ADeleterecords", "BDeleteRecords", nullptr},
    {"ACPUReset1", "BCPUreset", nullptr},  {"AGetFuel", "Button2", "Send now"},
    {"ASetDebug", "Button4", nullptr},
};

const QuickButton* knownButton(const QString& action)
{
    for (const QuickButton& button : kButtons) {
        if (action == QLatin1String(button.action))
            return &button;
    }
    return nullptr;
}

} // namespace

QString QuickCommandPanel::buttonName(const QString& action)
{
    if (const QuickButton* known = knownButton(action))
        return QLatin1String(known->objectName);
    // Drops the first character whatever it is: "AGetInfo" gives "BGetInfo".
    return QLatin1Char('B') + action.mid(1);
}

QString QuickCommandPanel::buttonText(const QString& action)
{
    const QuickButton* known = knownButton(action);
    // Both an unknown action and a null text give an empty string; "AGetFuel" gives "Send now".
    return known && known->text ? QLatin1String(known->text) : QString();
}

QuickCommandPanel::QuickCommandPanel(WindowActions& actions, Runner run, QWidget* parent) : QGroupBox(parent)
{
    keepTranslated(this, [this] { setTitle(tr("Команды")); });
    setObjectName(QStringLiteral("GBLow"));
    setFixedWidth(137);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    for (const QuickCommand& row : CommandTable::rows()) {
        QAction* action = actions.add(row.action.toLatin1().constData(), row.caption, QStringLiteral("DevCMD"), false,
                                      CommandTable::hint(row));
        // The lambda keeps its own copy of the row, because it can run again long after this pass
        // of the loop.
        keepTranslated(this, [action, row] { action->setToolTip(CommandTable::hint(row)); });
        const QString name = row.action;
        // The runner and the name are captured by value: the constructor's parameter and the
        // loop's variables are gone when the action fires.
        connect(action, &QAction::triggered, this, [run, name]() { run(name); });
        auto* button = new QPushButton(this);
        button->setObjectName(buttonName(row.action));
        bindButtonToAction(button, action, buttonText(row.action));
        layout->addWidget(button);
    }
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
    // QLabel has no click signal, so the panel watches the label's events itself.
    logo->installEventFilter(this);
    layout->addWidget(logo);
    m_logo = logo;
}

bool QuickCommandPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release counts; returning true keeps that event from the label.
    if (watched == m_logo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Q_EMIT logoClicked();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace zr
