#pragma once

#include "device/BulkTransfer.h"
#include "device/DeviceActions.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/EngineNotifier.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "settings/CommandHistory.h"
#include "sim/VirtualTracker.h"
#include "support/OperationWait.h"
#include "support/RecordingLogSink.h"

#include <QIODevice>
#include <QStringList>
#include <QTest>

namespace zr::test {

constexpr char kPassword[] = "58203";

class RecordingNotifier final : public EngineNotifier
{
public:
    void showRepliesPage() override { ++repliesPageShown; }
    void message(const QString& text) override { messages.append(text); }

    int repliesPageShown = 0;
    QStringList messages;
};

// One engine as the window wires it, talking through QSerialPort to a virtual tracker on a
// pseudo-terminal.
struct EngineHarness
{
    DeviceContext context;
    RecordingLogSink log;
    RecordingNotifier notifier;
    DeviceEngine engine{context, log, &notifier};
    SerialLink& link = engine.link();
    ResponseDispatcher& dispatcher = engine.dispatcher();
    BulkTransfer& bulk = engine.bulk();
    DeviceActions& actions = engine.actions();
    CommandHistory history;
    VirtualTracker tracker;

    // The port closes before the tracker's pseudo-terminal goes away: a port left open on a
    // dead terminal keeps its lock file, and another test process may get that terminal's number.
    ~EngineHarness() { link.closePort(); }

    EngineHarness()
    {
        QObject::connect(&actions, &DeviceActions::customCommandSent, &history, &CommandHistory::add);
        engine.setPassword(QString::fromLatin1(kPassword));
        tracker.setPassword(QString::fromLatin1(kPassword));
        // Test waits stay short; the allowances themselves are asserted, not waited out.
        bulk.setSettings(BulkSettings{3, 250, 10});
    }

    // Starts the tracker and opens its port through QSerialPort.
    Outcome open()
    {
        if (!tracker.isRunning()) {
            if (const Outcome started = tracker.start(); !started) {
                qWarning("tracker: %s", qPrintable(started.error()));
                return started;
            }
        }
        link.setPortName(tracker.privatePortPath());
        link.setBaudRate(115200);
        const Outcome opened = link.openPort();
        if (!opened)
            qWarning("cannot open %s: %s", qPrintable(tracker.portPath()), qPrintable(opened.error()));
        return opened;
    }

    QStringList replies() const { return log.lines(LogChannel::Replies); }

    // A bulk operation run to its end.
    BulkTransfer::Outcome read(ConfigElement* root) { return runBulk(bulk, BulkTransfer::Operation::Read, root); }
    BulkTransfer::Outcome write(ConfigElement* root) { return runBulk(bulk, BulkTransfer::Operation::Write, root); }
    BulkTransfer::Outcome readAll() { return read(context.document().rootElement()); }
    BulkTransfer::Outcome writeAll() { return write(context.document().rootElement()); }

    // A document with one group of parameters, each given as id, value and type.
    void setDocument(const QList<QStringList>& params, const QString& root = QStringLiteral("zr740"))
    {
        ConfigDocument& doc = context.document();
        doc.clear();
        ConfigElement* top = doc.createRoot(root);
        ConfigElement* group = top->appendChild(QStringLiteral("params"));
        group->setAttribute(QStringLiteral("param_name"), QStringLiteral("Group"));
        group->setAttribute(QStringLiteral("param_desc"), QStringLiteral("Group"));
        group->setAttribute(QStringLiteral("io_off"), QStringLiteral("-1"));
        for (const QStringList& p : params) {
            ConfigElement* e = group->appendChild(QStringLiteral("param"));
            e->setAttribute(QStringLiteral("param_name"), QStringLiteral("P") + p.at(0));
            e->setAttribute(QStringLiteral("io_off"), QStringLiteral("0"));
            e->setAttribute(QStringLiteral("param_num"), p.at(0));
            e->setAttribute(QStringLiteral("param_desc"), QStringLiteral("D") + p.at(0));
            e->setAttribute(QStringLiteral("param_type"), p.value(2, QStringLiteral("int")));
            e->setAttribute(QStringLiteral("param_min"), QStringLiteral("0"));
            e->setAttribute(QStringLiteral("param_max"), QStringLiteral("65535"));
            e->setAttribute(QStringLiteral("param_value"), p.value(1));
        }
    }

    QString documentValue(const QString& id) const
    {
        ConfigElement* e = ConfigDocument::findParamElement(context.document().rootElement(), id);
        return e ? e->attribute(QStringLiteral("param_value")) : QStringLiteral("<missing>");
    }
};

// Ids 0001, 0002, ... with values 1, 2, ...
inline QList<QStringList> numberedParams(int count)
{
    QList<QStringList> params;
    for (int i = 1; i <= count; ++i)
        params.append({QStringLiteral("%1").arg(i, 4, 16, QLatin1Char('0')).toUpper(), QString::number(i)});
    return params;
}

} // namespace zr::test
