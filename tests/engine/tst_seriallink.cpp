/*
 * Exercises the serial link and the parts that sit on it, namely the device actions, the command
 * history and the reply dispatcher, against a virtual tracker. A command goes from the actions
 * through the link to the tracker, and its reply comes back through the dispatcher into the log
 * and the context. The tests compare both ends: the lines the tracker received and the records,
 * signals and state on this side. Each test gets a harness of its own from init(), with the port
 * still closed, so a test that needs the line opens it first. Whatever crosses the line arrives
 * through the event loop and is waited for, while local effects are checked at once.
 */
#include "support/EngineHarness.h"
#include "support/VerifyOutcome.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QtTest>
#include <memory>

using namespace zr;
using namespace zr::test;

class TestSerialLink final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openLogsTheSpeed();
    void reopeningClosesFirst();
    void failedOpenChangesNothing();
    void passwordEchoIsMaskedButSentInFull();
    void quickCommands_data();
    void quickCommands();
    void closedPortSendsNothing();
    void customCommand_data();
    void customCommand();
    void history_data();
    void history();
    void historyPick();
    void identification_data();
    void identification();
    void identificationLoadsTheTemplateOnce();
    void identificationNeedsAnOpenPort();
    void unpluggedDeviceClosesTheLink();
    void readinessWithNothingToReadKeepsTheLink();
    void anyOpenDeviceStandsInForThePort();

private:
    QList<LogRecord> greenEchoes() const;
    std::unique_ptr<EngineHarness> h;
};

void TestSerialLink::init()
{
    h = std::make_unique<EngineHarness>();
}

void TestSerialLink::cleanup()
{
    h.reset();
}

// Picks the echoes of sent lines out of the replies channel by their colour, since replies and
// port messages share that channel. The order of the log is kept, so the password echo comes
// before the command it belongs to.
QList<LogRecord> TestSerialLink::greenEchoes() const
{
    QList<LogRecord> out;
    for (const LogRecord& r : h->log.recordsOf(LogChannel::Replies)) {
        if (r.startColour == LogColours::clGreen)
            out.append(r);
    }
    return out;
}

void TestSerialLink::openLogsTheSpeed()
{
    QSignalSpy opened(&h->link, &SerialLink::portOpened);
    ZR_VERIFY_OK(h->open());
    QVERIFY(h->link.isConnected());
    QCOMPARE(opened.count(), 1);
    // The signal carries the speed as its first argument, and the log line must name the same one.
    QCOMPARE(opened.at(0).at(0).toInt(), 115200);
    QCOMPARE(h->replies(), QStringList{QStringLiteral("Порт открыт (115200)")});
    QCOMPARE(h->log.records.at(0).startColour, LogColours::clBlue);
}

void TestSerialLink::reopeningClosesFirst()
{
    QVERIFY(h->open());
    // Attached after the first open, so the one close it counts is the one made by openPort()
    // itself on a port that is already open.
    QSignalSpy closed(&h->link, &SerialLink::portClosed);
    QVERIFY(h->link.openPort().ok());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(h->replies(), (QStringList{QStringLiteral("Порт открыт (115200)"), QStringLiteral("Порт закрыт"),
                                        QStringLiteral("Порт открыт (115200)")}));
    h->link.closePort();
    QVERIFY(!h->link.isConnected());
    QCOMPARE(h->replies().last(), QStringLiteral("Порт закрыт"));
}

void TestSerialLink::failedOpenChangesNothing()
{
    h->link.setPortName(QStringLiteral("/dev/zr-no-such-port"));
    QSignalSpy opened(&h->link, &SerialLink::portOpened);
    // The failure is told only through the returned Outcome and its error text. There is no signal
    // and no log line, so a caller that drops the result learns nothing.
    const Outcome result = h->link.openPort();
    QVERIFY(!result);
    QVERIFY(!result.error().isEmpty());
    QVERIFY(!h->link.isConnected());
    QCOMPARE(opened.count(), 0);
    QVERIFY(h->log.records.isEmpty());
}

void TestSerialLink::passwordEchoIsMaskedButSentInFull()
{
    QVERIFY(h->open());
    h->log.clear();
    h->link.sendPassword();
    // The mask is for the log only. The tracker must get the real password, or it would refuse the
    // commands that follow.
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(), QStringList{QStringLiteral("TPASS: 58203;")}, 5000);
    QCOMPARE(h->replies(), QStringList{QStringLiteral("TPASS: ********;")});
    QCOMPARE(greenEchoes().size(), 1);
}

void TestSerialLink::quickCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("replyPiece");
    QTest::newRow("status") << "AGetStatus"
                            << "getstatus;"
                            << "<Data Link:";
    QTest::newRow("gps") << "AGetGPS"
                         << "getgps;"
                         << "<GPS:";
    QTest::newRow("io") << "AGetIO"
                        << "getio;"
                        << "<DL1:";
    QTest::newRow("10 s") << "ASend10s"
                          << "setparam 0011 10;"
                          << "Param ID: 0011 New Val: 10";
    QTest::newRow("600 s") << "ASend600s"
                           << "setparam 0011 600;"
                           << "Param ID: 0011 New Val: 600";
    // An empty reply piece means that no reply is looked for: quickCommands() then checks only the
    // lines sent and their echoes.
    QTest::newRow("delete records") << "ADeleterecords"
                                    << "deleterecords;" << QString();
    QTest::newRow("cpu reset") << "ACPUReset1"
                               << "cpureset;" << QString();
    // Lines are compared exactly, so the capitals here are part of what must be sent.
    QTest::newRow("send now") << "AGetFuel"
                              << "GETFUEL;" << QString();
    QTest::newRow("debug") << "ASetDebug"
                           << "setdebug;" << QString();
}

void TestSerialLink::quickCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, line);
    QFETCH(QString, replyPiece);
    // The rows that send setparam 0011 are answered with the new value, so the tracker has to know
    // that parameter.
    h->tracker.setParameters({{QStringLiteral("0011"), QStringLiteral("30")}});
    QVERIFY(h->open());
    h->log.clear();
    h->actions.runQuickCommand(command);
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(), (QStringList{QStringLiteral("TPASS: 58203;"), line}), 5000);
    // Read without a further wait, because the echoes are written when the lines are sent and the
    // tracker has them by now. Just two are allowed: the masked password and the command.
    const QList<LogRecord> echoes = greenEchoes();
    QCOMPARE(echoes.size(), 2);
    QCOMPARE(echoes.at(0).text, QStringLiteral("TPASS: ********;"));
    QCOMPARE(echoes.at(1).text, line);
    if (!replyPiece.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(h->replies().filter(replyPiece).size() == 1, 5000);
    // The document is never touched by a quick command.
    QVERIFY(h->context.document().isEmpty());
}

void TestSerialLink::closedPortSendsNothing()
{
    // Neither command is held back for later. After the port opens, the tracker receives only the
    // getgps sent then, with nothing left over from these two calls.
    h->actions.runQuickCommand(QStringLiteral("AGetStatus"));
    h->actions.sendCustomCommand(QStringLiteral("getio"));
    QVERIFY(h->log.records.isEmpty());
    // The custom text still enters the history.
    QCOMPARE(h->history.items(), QStringList{QStringLiteral("getio")});
    QVERIFY(h->open());
    h->actions.runQuickCommand(QStringLiteral("AGetGPS"));
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(),
                              (QStringList{QStringLiteral("TPASS: 58203;"), QStringLiteral("getgps;")}), 5000);
}

void TestSerialLink::customCommand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("wire");
    QTest::newRow("plain") << "getver" << QStringList{"TPASS: 58203;", "getver;"};
    // A semicolon is added to whatever was typed, even when the text already ends in one, so
    // "getver;" goes out as "getver;;". The next row shows that blanks at the ends are not trimmed
    // either.
    QTest::newRow("typed ; stays") << "getver;" << QStringList{"TPASS: 58203;", "getver;;"};
    QTest::newRow("blanks kept") << " getio " << QStringList{"TPASS: 58203;", " getio ;"};
}

void TestSerialLink::customCommand()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, wire);
    QVERIFY(h->open());
    h->actions.sendCustomCommand(typed);
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(), wire, 5000);
    // The history keeps the text as typed, without the semicolon that was added for the line.
    QCOMPARE(h->history.items(), QStringList{typed});
}

void TestSerialLink::history_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("new goes first") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
    // GETVER matches getver when case is ignored, so the list stays as it is: the entry is not
    // moved to the front and keeps its old spelling.
    QTest::newRow("equal without case keeps its place")
        << QStringList{"getio", "getver"} << "GETVER" << QStringList{"getio", "getver"};
    // Case is ignored for Latin letters only. These two words differ in nothing but case, yet they
    // count as different entries, and the new one goes in front.
    QTest::newRow("only A to Z fold") << QStringList{"привет"} << "ПРИВЕТ" << QStringList{"ПРИВЕТ", "привет"};
    // The list holds ten entries. Putting "new" in front of ten makes eleven, so the last one,
    // "9", falls off.
    QTest::newRow("eleventh drops the last") << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"} << "new"
                                             << QStringList{"new", "0", "1", "2", "3", "4", "5", "6", "7", "8"};
}

void TestSerialLink::history()
{
    QFETCH(QStringList, before);
    QFETCH(QString, sent);
    QFETCH(QStringList, after);
    h->history.setItems(before);
    // The port was never opened, so nothing is sent. The history is updated all the same, which
    // lets this test run without a line.
    h->actions.sendCustomCommand(sent);
    QCOMPARE(h->history.items(), after);
}

void TestSerialLink::historyPick()
{
    QVERIFY(h->open());
    h->history.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Picking returns the entry and moves it to the front: with a, b, c, index 2 gives c and
    // leaves c, a, b.
    QCOMPARE(h->history.pick(2), QStringLiteral("c"));
    QCOMPARE(h->history.items(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    h->history.setItems({QStringLiteral("only")});
    // Attached after setItems(), so that it sees only what pick() does. The entry at index 0 is
    // already in front, so nothing moves and no change is signalled.
    QSignalSpy changed(&h->history, &CommandHistory::itemsChanged);
    QCOMPARE(h->history.pick(0), QStringLiteral("only"));
    QCOMPARE(changed.count(), 0);
    // Picking sends nothing.
    QVERIFY(h->tracker.receivedLines().isEmpty());
}

void TestSerialLink::identification_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("ZR740") << QStringLiteral("ZR740") << 1 << QString();
    QTest::newRow("ZR720") << QStringLiteral("ZR720") << 2 << "ZR720 VER 2.15.3";
    QTest::newRow("Lumo") << QStringLiteral("Lumo") << 3 << "LuMO 1.8.2";
    // This model reports firmware of its own but shares device type 2 with the ZR720, and with it
    // the template.
    QTest::newRow("ZR950") << QStringLiteral("ZR950") << 2 << "ZR950 VER 3.0.1";
}

void TestSerialLink::identification()
{
    QFETCH(QString, model);
    QFETCH(int, deviceType);
    QFETCH(QString, firmware);
    QVERIFY(h->tracker.setModel(model));
    QVERIFY(h->open());
    QSignalSpy started(&h->actions, &DeviceActions::identificationStarted);
    QSignalSpy fw(&h->dispatcher, &ResponseDispatcher::firmwareReceived);
    QSignalSpy imei(&h->dispatcher, &ResponseDispatcher::imeiReceived);
    // Set beforehand to show that a plain identification clears a wish for the template left from
    // earlier. If it stayed set, the version reply would fill the document, which must be empty at
    // the end.
    h->context.setTemplateOnIdentify(true);
    h->actions.identifyDevice();
    QCOMPARE(started.count(), 1);
    QVERIFY(!h->context.templateOnIdentify());
    // The identity line with this number comes after the version line. Once it is in, the device
    // type and the firmware have been dealt with and can be compared without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(imei.count(), 1, 5000);
    QCOMPARE(imei.at(0).at(0).toString(), QStringLiteral("356938035643809"));
    QCOMPARE(h->context.deviceType(), deviceType);
    // No signal at all counts as an empty firmware text, which is what the ZR740 row expects.
    QCOMPARE(fw.isEmpty() ? QString() : fw.last().at(0).toString(), firmware);
    // Both commands travel in one line, and the tracker records lines, not single commands, so
    // they make one entry.
    QCOMPARE(h->tracker.receivedLines(),
             (QStringList{QStringLiteral("TPASS: 58203;"), QStringLiteral("getver; flush;")}));
    // Identification alone leaves the document as it was.
    QVERIFY(h->context.document().isEmpty());
}

void TestSerialLink::identificationLoadsTheTemplateOnce()
{
    QVERIFY(h->tracker.setModel(QStringLiteral("ZR950")));
    QVERIFY(h->open());
    h->actions.identifyAndLoadTemplate();
    // The wish for a template is only noted at this point. It is used up when the version reply
    // arrives, which is why the flag is down again once the document has a root.
    QVERIFY(h->context.templateOnIdentify());
    QTRY_VERIFY_WITH_TIMEOUT(h->context.document().rootElement() != nullptr, 5000);
    // A ZR950 gets the ZR720 template, as both have device type 2.
    QCOMPARE(h->context.document().rootElement()->name(), QStringLiteral("zr720"));
    QVERIFY(!h->context.templateOnIdentify());
    // A plain pointer into the tree owned by the document. The edit below and the last comparison
    // both go through it, so it relies on the tree staying in place between them.
    ConfigElement* first = nullptr;
    {
        QStringList ids;
        ConfigDocument::collectParams(h->context.document().rootElement(), ids);
        QVERIFY(!ids.isEmpty());
        // Entries of the list may carry a value after an equals sign. Only the part before it is
        // the id: "0001=17" gives "0001".
        first = ConfigDocument::findParamElement(h->context.document().rootElement(), ids.first().section('=', 0, 0));
    }
    QVERIFY(first);
    first->setAttribute(QStringLiteral("param_value"), QStringLiteral("edited"));
    // A second version reply selects the model again but loads nothing.
    h->actions.sendCustomCommand(QStringLiteral("getver"));
    // The number has been shown once by the identification and must show a second time for getver.
    // Waiting for two makes sure the second version reply has been handled before the edited value
    // is checked.
    QTRY_COMPARE_WITH_TIMEOUT(h->replies().filter(QStringLiteral("356938035643809")).size(), 2, 5000);
    QCOMPARE(first->attribute(QStringLiteral("param_value")), QStringLiteral("edited"));
}

void TestSerialLink::identificationNeedsAnOpenPort()
{
    // Put down first, so that the last check proves a refused request leaves no wish behind to be
    // met by some later identification.
    h->context.setTemplateOnIdentify(false);
    QSignalSpy started(&h->actions, &DeviceActions::identificationStarted);
    h->actions.identifyAndLoadTemplate();
    QCOMPARE(h->replies(), QStringList{QStringLiteral("Откройте порт!!!")});
    QCOMPARE(h->log.records.at(0).startColour, LogColours::clRed);
    QCOMPARE(started.count(), 0);
    QVERIFY(!h->context.templateOnIdentify());
}

void TestSerialLink::unpluggedDeviceClosesTheLink()
{
    QVERIFY(h->open());
    QSignalSpy closed(&h->link, &SerialLink::portClosed);
    QSignalSpy lost(&h->link, &SerialLink::portLost);
    h->tracker.unplug();
    // The loss is noticed only when the port reports an error from the event loop, so the close is
    // waited for. The portLost count is then read without a wait, so that signal must have been
    // sent by the time this one is seen.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
    QVERIFY(!h->link.isConnected());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(h->replies().last(), QStringLiteral("Порт закрыт"));
    // Sending afterwards is silently nothing, as on any closed port.
    const auto before = h->log.records.size();
    h->actions.runQuickCommand(QStringLiteral("AGetStatus"));
    QCOMPARE(h->log.records.size(), before);
}

// A read notification may come when there is nothing to read: readiness seen before the bytes
// were taken by another read. The port's read then fails with "Resource temporarily
// unavailable", which the port reports as a resource error, but the line is still there: the
// link stays open and goes on reading.
void TestSerialLink::readinessWithNothingToReadKeepsTheLink()
{
    QVERIFY(h->open());
    QSignalSpy closed(&h->link, &SerialLink::portClosed);
    QSignalSpy lost(&h->link, &SerialLink::portLost);
    // The link hands out a general device. The test needs the real serial port under it for its
    // handle and its notifiers.
    auto* port = qobject_cast<QSerialPort*>(h->link.device());
    QVERIFY(port);
    QSocketNotifier* reads = nullptr;
    for (QSocketNotifier* notifier : port->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        // The port may have notifiers for other events beside the one for reading, so both the
        // type and the handle must match.
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == port->handle())
            reads = notifier;
    }
    QVERIFY(reads);
    QVERIFY(reads->isEnabled());
    // Sent straight to the notifier while the tracker has said nothing, so the port's read handler
    // runs at once with nothing to read. This brings about the case every time, without relying on
    // timing.
    QEvent activation(QEvent::SockAct);
    QCoreApplication::sendEvent(reads, &activation);
    // A full round trip after the empty read proves that reading goes on. It also gives a close
    // put off to the event loop time to happen before the two counts are checked for zero.
    h->actions.runQuickCommand(QStringLiteral("AGetStatus"));
    QTRY_COMPARE_WITH_TIMEOUT(h->replies().filter(QStringLiteral("<Data Link:")).size(), 1, 5000);
    QVERIFY(h->link.isConnected());
    QCOMPARE(lost.count(), 0);
    QCOMPARE(closed.count(), 0);
}

void TestSerialLink::anyOpenDeviceStandsInForThePort()
{
    // The tracker is started directly because h->open() is not used here: the test opens the port
    // itself and hands it to the link.
    QVERIFY(h->tracker.start());
    h->tracker.setParameters({{"0001", "42"}});
    h->setDocument({{"0001", "1"}});
    QSerialPort device;
    device.setPortName(h->tracker.privatePortPath());
    QVERIFY(device.open(QIODevice::ReadWrite));
    // The device is open already, so the link only takes it up, and reports the speed given here
    // in the same log line as an ordinary open. The device still belongs to this function.
    h->link.attachDevice(&device, 9600);
    QVERIFY(h->link.isConnected());
    QCOMPARE(h->replies(), QStringList{QStringLiteral("Порт открыт (9600)")});
    // The document holds 1 and the tracker 42, so finding 42 afterwards shows that the read went
    // through the attached device.
    const BulkTransfer::Outcome outcome = h->readAll();
    QVERIFY(outcome.failedIds.isEmpty());
    QCOMPARE(h->documentValue("0001"), QStringLiteral("42"));
    // Whoever owns the device may close it; the link follows.
    QSignalSpy closed(&h->link, &SerialLink::portClosed);
    device.close();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
    QVERIFY(!h->link.isConnected());
    QCOMPARE(h->replies().last(), QStringLiteral("Порт закрыт"));
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
