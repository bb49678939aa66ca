/*
 * Drives single quick and custom commands through a CommandExchange, with a virtual tracker at the
 * other end of the link, and checks how each one ends: by the first reply, by the time allowance,
 * by cancel, or by the port closing. init() builds a fresh harness and an exchange on its link and
 * dispatcher, and cleanup() takes them down in reverse. Most tests set the allowance, start a
 * command inside runCommand() and read the outcome it hands back. The last test goes through
 * DeviceActions instead, which makes an exchange for each command it accepts.
 */
#include "device/CommandExchange.h"
#include "support/EngineHarness.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace zr;
using namespace zr::test;

// A quick or custom command as an operation of its own, against the virtual tracker.
class TestCommandExchange final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void endsAtTheFirstReply_data();
    void endsAtTheFirstReply();
    void listensForTheWholeAllowance();
    void silentDeviceEndsWithTheAllowance();
    void cancelEndsIt();
    void closingThePortEndsIt_data();
    void closingThePortEndsIt();
    void nothingToSendStartsNothing_data();
    void nothingToSendStartsNothing();
    void actionsRunEachCommandAsAnExchange();

private:
    std::unique_ptr<EngineHarness> h;
    // Built on the link and the dispatcher inside h, so it must never outlive h. Being declared
    // after h, it is also destroyed first when the members go by themselves.
    std::unique_ptr<CommandExchange> exchange;
};

void TestCommandExchange::init()
{
    h = std::make_unique<EngineHarness>();
    // The "600 s" row writes parameter 0011, so the tracker starts out holding it, with a value
    // other than the 600 sent.
    h->tracker.setParameters({{QStringLiteral("0011"), QStringLiteral("30")}});
    exchange = std::make_unique<CommandExchange>(h->link, h->dispatcher);
}

void TestCommandExchange::cleanup()
{
    exchange.reset();
    h.reset();
}

void TestCommandExchange::endsAtTheFirstReply_data()
{
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("trackerPassword");
    // The lines the tracker must receive, in order. The second one also serves as the expected
    // echo in the log, so each row needs exactly the password line and then the command.
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<int>("errors");

    QTest::newRow("status") << true << "AGetStatus" << kPassword << QStringList{"TPASS: 58203;", "getstatus;"}
                            << QStringList{"<Data Link: 1 GPRS: 1 OP: 25001 GSM: 23 Roaming: 0>"} << 0;
    QTest::newRow("600 s") << true << "ASend600s" << kPassword << QStringList{"TPASS: 58203;", "setparam 0011 600;"}
                           << QStringList{"Param ID: 0011 New Val: 600"} << 0;
    QTest::newRow("custom") << false << "getio" << kPassword << QStringList{"TPASS: 58203;", "getio;"}
                            << QStringList{"<DL1: 0 DL2: 1 DL3: 0 DL4: 0 DH1: 0 DH2: 0 DO1: 0 D02: 0 AIN1: 0mV "
                                           "AIN2: 120mV PSV: 12400mV VBAT: 4100mV >"}
                            << 0;
    // The refused password is the first line back: the exchange ends with it.
    QTest::newRow("wrong password") << false << "getio"
                                    << "11111" << QStringList{"TPASS: 58203;", "getio;"}
                                    << QStringList{"ERROR: wrong password"} << 1;
}

void TestCommandExchange::endsAtTheFirstReply()
{
    QFETCH(bool, quick);
    QFETCH(QString, command);
    QFETCH(QString, trackerPassword);
    QFETCH(QStringList, wire);
    QFETCH(QStringList, replies);
    QFETCH(int, errors);
    // Only the tracker's password changes; the link goes on sending its own. That is why the
    // "wrong password" row has the same wire lines as the others and still gets a refusal.
    h->tracker.setPassword(trackerPassword);
    QVERIFY(h->open());
    // Opening the port logs a line of its own. With the log emptied here, the first two entries
    // shown later are the two echoes.
    h->log.clear();
    // A minute is far more than a reply needs, so an exchange that ends soon was ended by its
    // reply and not by the allowance.
    exchange->setAllowance(60000);
    const auto outcome =
        runCommand(*exchange, [&] { return quick ? exchange->startQuick(command) : exchange->startCustom(command); });
    QVERIFY(outcome);
    QCOMPARE(outcome->replies, replies);
    QCOMPARE(outcome->errorReplies, errors);
    QVERIFY(!outcome->stopped);
    QVERIFY(!outcome->portClosed);
    QVERIFY(!exchange->isRunning());
    // A refusal answers the password line, so the exchange may be over before the tracker has
    // taken in the command line after it. The received lines are therefore waited for, not
    // compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(), wire, 5000);
    // The same echoes as ever; the reply is shown by the receiver, not by the exchange.
    const QStringList shown = h->replies();
    QCOMPARE(shown.mid(0, 2), (QStringList{QStringLiteral("TPASS: ********;"), wire.at(1)}));
    QVERIFY(h->context.document().isEmpty());
}

void TestCommandExchange::listensForTheWholeAllowance()
{
    QVERIFY(h->tracker.setModel(QStringLiteral("Lumo")));
    QVERIFY(h->open());
    exchange->setAllowance(800);
    // Without this the exchange would end at the version line and report one reply. The 800 ms
    // must be long enough for both lines to arrive, as whatever comes after the allowance is not
    // in the outcome.
    exchange->setListenWhole(true);
    const auto outcome = runCommand(*exchange, [&] { return exchange->startCustom(QStringLiteral("getver")); });
    QVERIFY(outcome);
    // The version line and the identity line that follows it.
    QCOMPARE(outcome->replies.size(), 2);
    QVERIFY2(outcome->replies.at(0).contains(QLatin1String("LuMO")), qPrintable(outcome->replies.at(0)));
    QVERIFY(outcome->replies.at(1).contains(QLatin1String("356938035643809")));
    QVERIFY(!outcome->stopped);
    // The reply lines also do their usual work while the exchange collects them: the version line
    // has selected the model in the context.
    QCOMPARE(h->context.deviceType(), 3);
}

void TestCommandExchange::silentDeviceEndsWithTheAllowance()
{
    QVERIFY(h->open());
    exchange->setAllowance(300);
    // The tracker answers nothing to flush.
    const auto outcome = runCommand(*exchange, [&] { return exchange->startCustom(QStringLiteral("flush")); });
    QVERIFY(outcome);
    // Running out of time has no flag of its own. It is recognised by an outcome that has no
    // answer, was not stopped and saw no closed port.
    QVERIFY(!outcome->answered());
    QVERIFY(!outcome->stopped);
    QVERIFY(!outcome->portClosed);
}

void TestCommandExchange::cancelEndsIt()
{
    QVERIFY(h->open());
    exchange->setAllowance(600000);
    const auto outcome = runCommand(*exchange, [&] {
        const bool started = exchange->startCustom(QStringLiteral("flush"));
        // Cancelled before the starting call has returned, so no reply can have been handled yet.
        // An outcome must still come out of it, long before the ten minutes are over.
        exchange->cancel();
        return started;
    });
    QVERIFY(outcome);
    QVERIFY(outcome->stopped);
    QVERIFY(!outcome->answered());
    // Cancelling ends the listening but takes back nothing: both lines were already handed to the
    // link and still reach the tracker.
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(),
                              (QStringList{QStringLiteral("TPASS: 58203;"), QStringLiteral("flush;")}), 5000);
}

void TestCommandExchange::closingThePortEndsIt_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("closed") << false;
    QTest::newRow("unplugged") << true;
}

void TestCommandExchange::closingThePortEndsIt()
{
    QFETCH(bool, unplug);
    QVERIFY(h->open());
    exchange->setAllowance(600000);
    exchange->setListenWhole(true);
    // The port goes away in two ways, by the device vanishing or by the link being closed on
    // purpose. Both must end the exchange with portClosed and leave stopped false, which is kept
    // for cancel().
    const auto outcome = runCommand(*exchange, [&] {
        const bool started = exchange->startCustom(QStringLiteral("flush"));
        if (unplug)
            h->tracker.unplug();
        else
            h->link.closePort();
        return started;
    });
    QVERIFY(outcome);
    QVERIFY(outcome->portClosed);
    QVERIFY(!outcome->stopped);
}

void TestCommandExchange::nothingToSendStartsNothing_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QString>("command");
    QTest::newRow("quick, port closed") << false << true << "AGetStatus";
    QTest::newRow("custom, port closed") << false << false << "getio";
    // In this row and the next the port is open, so the refusal can come only from the command
    // itself: a name that is not known, or a text with nothing in it.
    QTest::newRow("unknown action") << true << true << "ANoSuchCommand";
    QTest::newRow("empty text") << true << false << "";
}

void TestCommandExchange::nothingToSendStartsNothing()
{
    QFETCH(bool, open);
    QFETCH(bool, quick);
    QFETCH(QString, command);
    if (open) {
        QVERIFY(h->open());
        // Removes the line logged by opening, so that an empty log at the end proves that no echo
        // was written.
        h->log.clear();
    }
    // Watching starts before the command does, so a finished signal sent from within the start
    // call would be counted too. A refused start is told by the return value alone.
    QSignalSpy finished(exchange.get(), &CommandExchange::finished);
    QVERIFY(!(quick ? exchange->startQuick(command) : exchange->startCustom(command)));
    QVERIFY(!exchange->isRunning());
    QVERIFY(h->log.records.isEmpty());
    QVERIFY(h->tracker.receivedLines().isEmpty());
    QCOMPARE(finished.count(), 0);
}

void TestCommandExchange::actionsRunEachCommandAsAnExchange()
{
    QVERIFY(h->open());
    // Two quick commands in a row: neither waits for the other, and each ends and goes.
    QPointer<CommandExchange> status = h->actions.runQuickCommand(QStringLiteral("AGetStatus"));
    QPointer<CommandExchange> io = h->actions.runQuickCommand(QStringLiteral("AGetIO"));
    QVERIFY(status);
    QVERIFY(io);
    QVERIFY(status != io);
    QTRY_VERIFY_WITH_TIMEOUT(status.isNull() && io.isNull(), 10000);
    // Each exchange sends the password for itself, and the two pairs of lines follow one another
    // without mixing, though the second was started while the first was still waiting.
    QTRY_COMPARE_WITH_TIMEOUT(h->tracker.receivedLines(),
                              (QStringList{"TPASS: 58203;", "getstatus;", "TPASS: 58203;", "getio;"}), 5000);
    // Two exchanges were listening when the reply came, yet it must be shown just once.
    QTRY_COMPARE_WITH_TIMEOUT(h->replies().filter(QStringLiteral("<DL1:")).size(), 1, 5000);
    // A custom command's text enters the history whether or not it went out.
    QPointer<CommandExchange> custom = h->actions.sendCustomCommand(QStringLiteral("getgps"));
    QVERIFY(custom);
    h->link.closePort();
    // With the port closed no exchange is made and the pointer returned is null, but the text is
    // still put at the head of the history, ahead of getgps.
    QVERIFY(!h->actions.sendCustomCommand(QStringLiteral("getio")));
    QCOMPARE(h->history.items(), (QStringList{QStringLiteral("getio"), QStringLiteral("getgps")}));
    QTRY_VERIFY_WITH_TIMEOUT(custom.isNull(), 10000);
}

QTEST_GUILESS_MAIN(TestCommandExchange)
#include "tst_commandexchange.moc"
