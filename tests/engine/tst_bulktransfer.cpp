/*
 * Runs bulk reads and writes of parameters against a virtual device and checks the request lines,
 * their waiting times, the progress, the log messages and the values left in document and device.
 * The tests get a fresh harness, fill document and device, open the port and start an operation
 * that returns its outcome only when it is over; whatever has to happen in between is hooked to a
 * signal beforehand. The later tests repeat operations with several lines in flight and hold them
 * against runs with one line at a time.
 */
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "support/EngineHarness.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zr;
using namespace zr::test;

// Needed so that these enums can travel in a QVariant: both serve as data columns, and Operation
// is also read back from the recorded arguments of runningChanged.
Q_DECLARE_METATYPE(zr::VirtualTracker::LineEnd)
Q_DECLARE_METATYPE(zr::BulkTransfer::Operation)

namespace {

// Builds the expected read lines, counting ids from 1 across all lines. The list {4, 4, 2} gives
// 0001 to 0004, then 0005 to 0008, then "getparam 0009; getparam 000A;". Ids are upper-case
// hexadecimal, so the whole piece is upper-cased and the command word is put back to lower case
// afterwards. A command that is not the first on its line starts with a blank.
QStringList expectedReadLines(const QList<int>& idsPerLine)
{
    QStringList lines;
    int id = 1;
    for (int n : idsPerLine) {
        QString line;
        for (int i = 0; i < n; ++i, ++id)
            line += (i ? QStringLiteral(" getparam %1;") : QStringLiteral("getparam %1;"))
                        .arg(id, 4, 16, QLatin1Char('0'))
                        .toUpper()
                        .replace(QStringLiteral("GETPARAM"), QStringLiteral("getparam"));
        lines.append(line);
    }
    return lines;
}

QList<qint64> allowancesOf(const QList<BulkTransfer::SentLine>& sent)
{
    QList<qint64> out;
    for (const auto& s : sent)
        out.append(s.allowanceMs);
    return out;
}

QStringList linesOf(const QList<BulkTransfer::SentLine>& sent)
{
    QStringList out;
    for (const auto& s : sent)
        out.append(s.line);
    return out;
}

QList<int> progressOf(const QSignalSpy& spy)
{
    QList<int> out;
    for (const auto& args : spy)
        out.append(args.at(0).toInt());
    return out;
}

} // namespace

class TestBulkTransfer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each of its data rows, so
    // silent ids, settings and connections of one row do not reach the next.
    void init();
    void cleanup();

    void refusedStarts_data();
    void refusedStarts();
    void readLines_data();
    void readLines();
    void writeLines_data();
    void writeLines();
    void fullReadOfEachModel_data();
    void fullReadOfEachModel();
    void writeLeavesTheDeviceHoldingTheFileValues();
    void readReportsAndSubstitutesUnanswered();
    void writeReportsUnconfirmed();
    void refusedValuesAreAnswers();
    void perNodeRead();
    void stopDuringAWait_data();
    void stopDuringAWait();
    void unplugDuringAWait_data();
    void unplugDuringAWait();
    void lateReplyStillCounts();
    void replacedDocumentDropsMissingIds();
    void unsafeValuesNeverReachTheWire();
    void unsafeIdNeverReachesTheWire();
    void pipelinedGivesTheResultsOfOneAtATime_data();
    void pipelinedGivesTheResultsOfOneAtATime();
    void pipelinedUnansweredIds_data();
    void pipelinedUnansweredIds();
    void pipelinedStop_data();
    void pipelinedStop();
    void smallReceiveBufferLosesLines_data();
    void smallReceiveBufferLosesLines();
    void autoInFlight_data();
    void autoInFlight();
    void unfinishedLineBeforeAskingAgain_data();
    void unfinishedLineBeforeAskingAgain();

private:
    // What one operation left behind, to compare a pipelined run with a send-and-wait one.
    struct Run
    {
        BulkTransfer::Outcome outcome;
        QList<BulkTransfer::SentLine> lines;
        QList<int> progress;
        // Lines that went out before the device sent anything back. It shows how many were really
        // in flight at the start, which the other fields cannot tell.
        int sentBeforeFirstAnswer = 0;
    };
    Run runWith(BulkTransfer::Operation operation, int inFlight);
    void openWith(const QList<QStringList>& docParams, const QList<QPair<QString, QString>>& deviceParams);
    // Holds the engine, its link and the virtual device. Resetting it also ends the connections
    // whose sender or context object lives inside it.
    std::unique_ptr<EngineHarness> h;
};

void TestBulkTransfer::init()
{
    h = std::make_unique<EngineHarness>();
}

void TestBulkTransfer::cleanup()
{
    h.reset();
}

// Fills document and device and opens the port. The log is emptied last, so that the first message
// a test finds is the heading of its own operation. The helper has to return void, because QVERIFY
// leaves a failed function with a plain return.
void TestBulkTransfer::openWith(const QList<QStringList>& docParams, const QList<QPair<QString, QString>>& deviceParams)
{
    h->setDocument(docParams);
    h->tracker.setParameters(deviceParams);
    QVERIFY(h->open());
    h->log.clear();
}

void TestBulkTransfer::refusedStarts_data()
{
    QTest::addColumn<BulkTransfer::Operation>("operation");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("document");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("pageShown");
    using Op = BulkTransfer::Operation;
    // A closed port is reported without bringing up the replies page, hence the 0; the other
    // refusals bring it up once.
    QTest::newRow("read, port closed") << Op::Read << false << true << QStringList{"Откройте порт!!!"} << 0;
    QTest::newRow("write, port closed") << Op::Write << false << true << QStringList{"Откройте порт!!!"} << 0;
    QTest::newRow("read, no document") << Op::Read << true << false
                                       << QStringList{"Загрузите шаблон или конфигурацию !!!!"} << 1;
    QTest::newRow("write, no document") << Op::Write << true << false
                                        << QStringList{"Загрузите шаблон или конфигурацию !!!!"} << 1;
    QTest::newRow("read, nothing in the node")
        << Op::Read << true << true << QStringList{"Нечего читать - загрузите валидный файл конфигурации!!!!"} << 1;
    QTest::newRow("write, nothing in the node")
        << Op::Write << true << true
        << QStringList{"Нечего сохранять - настройки после чтения конфигурации из устройства не менялись",
                       "или загрузите валидный файл конфигурации!!!!"}
        << 1;
}

void TestBulkTransfer::refusedStarts()
{
    QFETCH(BulkTransfer::Operation, operation);
    QFETCH(bool, portOpen);
    QFETCH(bool, document);
    QFETCH(QStringList, messages);
    QFETCH(int, pageShown);
    if (document)
        h->setDocument({{"0001", "1"}});
    if (portOpen)
        QVERIFY(h->open());
    h->log.clear();
    // With a port and a document the node is an empty group, else the root.
    ConfigElement* start = h->context.document().rootElement();
    // The new group holds no parameters, so there is a valid start but nothing to transfer.
    // Parameter 0001 lies outside it and must not be picked up from elsewhere in the document.
    if (portOpen && document)
        start = start->appendChild(QStringLiteral("params"));
    QSignalSpy running(&h->bulk, &BulkTransfer::runningChanged);
    const BulkTransfer::Outcome outcome = operation == BulkTransfer::Operation::Read ? h->read(start) : h->write(start);
    QVERIFY(!outcome.started);
    QCOMPARE(h->replies(), messages);
    for (const LogRecord& r : h->log.records)
        QCOMPARE(r.startColour, LogColours::clRed);
    QCOMPARE(h->notifier.repliesPageShown, pageShown);
    // A refused start is no start: listeners must see neither a beginning nor an end, and no line
    // may be on record.
    QCOMPARE(running.count(), 0);
    QVERIFY(h->bulk.sentLines().isEmpty());
}

// paramsCount is the number of further ids after the first, so 3 allows four on a line. A line may
// take 500 ms plus waitTime for each further id: with 10, four ids get 530 and two get 510.
// Progress is the share of ids dealt with after each line, so 4 and then 8 of 10 give 40 and 80.
void TestBulkTransfer::readLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("paramsCount");
    QTest::addColumn<int>("paramsLen");
    QTest::addColumn<int>("waitTime");
    QTest::addColumn<QList<int>>("idsPerLine");
    QTest::addColumn<QList<qint64>>("allowances");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("defaults, ten") << 10 << 3 << 250 << 10 << QList<int>{4, 4, 2} << QList<qint64>{530, 530, 510}
                                   << QList<int>{40, 80, 100};
    QTest::newRow("one further id") << 4 << 1 << 250 << 10 << QList<int>{2, 2} << QList<qint64>{510, 510}
                                    << QList<int>{50, 100};
    QTest::newRow("three, one further id")
        << 3 << 1 << 250 << 10 << QList<int>{2, 1} << QList<qint64>{510, 500} << QList<int>{67, 100};
    // Two commands take 14 + 15 = 29 characters and share a line only while that is less than
    // paramsLen. A length of 30 lets them through, the 29 of the next row splits them.
    QTest::newRow("length 30") << 4 << 3 << 30 << 10 << QList<int>{2, 2} << QList<qint64>{510, 510}
                               << QList<int>{50, 100};
    QTest::newRow("length 29") << 2 << 3 << 29 << 10 << QList<int>{1, 1} << QList<qint64>{500, 500}
                               << QList<int>{50, 100};
    // When no command fits the length, each still goes out on a line of its own, so no id is
    // dropped.
    QTest::newRow("length 1 still reads all")
        << 3 << 3 << 1 << 10 << QList<int>{1, 1, 1} << QList<qint64>{500, 500, 500} << QList<int>{33, 67, 100};
    // One id of eight is 12.5 percent and shows as 12, three are 37.5 and show as 38: a half goes
    // to the even neighbour.
    QTest::newRow("eight, halves to even") << 8 << 0 << 250 << 10 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1}
                                           << QList<qint64>(8, 500) << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
    // A huge WaitTime must not overflow; the device answers at once, so no wait runs it out.
    QTest::newRow("wait time in 64 bits")
        << 2 << 3 << 250 << 2000000000 << QList<int>{2} << QList<qint64>{1000000000LL * 2 + 500} << QList<int>{100};
    // A hand-edited settings file may hold any whole number; a negative wait shortens no line's.
    QTest::newRow("negative wait time") << 10 << 3 << 250 << -1000 << QList<int>{4, 4, 2}
                                        << QList<qint64>{500, 500, 500} << QList<int>{40, 80, 100};
}

void TestBulkTransfer::readLines()
{
    QFETCH(int, count);
    QFETCH(int, paramsCount);
    QFETCH(int, paramsLen);
    QFETCH(int, waitTime);
    QFETCH(QList<int>, idsPerLine);
    QFETCH(QList<qint64>, allowances);
    QFETCH(QList<int>, progress);
    const QList<QStringList> params = numberedParams(count);
    QList<QPair<QString, QString>> device;
    // The device holds 100 times the document's numbers, so a matching value afterwards can only
    // have come from the device.
    for (const QStringList& p : params)
        device.append({p.at(0), QString::number(p.at(1).toInt() * 100)});
    openWith(params, device);
    h->bulk.setSettings(BulkSettings{paramsCount, paramsLen, waitTime});
    QSignalSpy progressSpy(&h->bulk, &BulkTransfer::progressChanged);
    QSignalSpy status(&h->bulk, &BulkTransfer::statusTextChanged);

    const BulkTransfer::Outcome outcome = h->readAll();
    QVERIFY(outcome.started);
    QVERIFY(!outcome.stopped);
    QVERIFY(outcome.failedIds.isEmpty());
    QCOMPARE(linesOf(h->bulk.sentLines()), expectedReadLines(idsPerLine));
    QCOMPARE(allowancesOf(h->bulk.sentLines()), allowances);
    // The password line reaches the device but is not part of sentLines(), so it is put in front
    // here. Comparing both lists shows that what was recorded as sent also arrived, unbroken and
    // in order.
    QCOMPARE(h->tracker.receivedLines(), QStringList{"TPASS: 58203;"} + expectedReadLines(idsPerLine));
    // Progress is announced as 0 at the start and goes back to 0 after the 100, once the operation
    // is over.
    QCOMPARE(progressOf(progressSpy), QList<int>{0} + progress + QList<int>{0});
    QCOMPARE(status.first().at(0).toString(), QStringLiteral("Получаем настройки"));
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("Чтение конфигурации - %1 %").arg(progress.first()));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Чтение конфигурации окончено"));
    for (const auto& [id, value] : device)
        QCOMPARE(h->documentValue(id), value);
    QVERIFY(h->context.documentModified());
    // The dispatcher has to be at rest again, or a reply that arrives later would be taken as an
    // answer to this read.
    QVERIFY(!h->dispatcher.storesValues());
    QVERIFY(!h->dispatcher.awaiter());
    const QStringList replies = h->replies();
    QCOMPARE(replies.first(), QStringLiteral("Запрос параметров в трассере"));
    QVERIFY(replies.last().startsWith(QStringLiteral("Чтение конфигурации окончено. Затраченное время - 00:00:")));
}

// A write line may take 1000 ms instead of 500, again plus 10 for each further command, so three
// commands get 1020. Its commands follow each other without the blank that separates those of a
// read.
void TestBulkTransfer::writeLines_data()
{
    QTest::addColumn<QList<QStringList>>("params");
    QTest::addColumn<int>("paramsLen");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<qint64>>("allowances");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("three on one line") << QList<QStringList>{{"0011", "600"}, {"0012", "5"}, {"0013", "1"}} << 250
                                       << QStringList{"setparam 0011 600;setparam 0012 5;setparam 0013 1;"}
                                       << QList<qint64>{1020} << QList<int>{100};
    QTest::newRow("ten") << numberedParams(10) << 250
                         << QStringList{"setparam 0001 1;setparam 0002 2;setparam 0003 3;setparam 0004 4;",
                                        "setparam 0005 5;setparam 0006 6;setparam 0007 7;setparam 0008 8;",
                                        "setparam 0009 9;setparam 000A 10;"}
                         << QList<qint64>{1030, 1030, 1010} << QList<int>{40, 80, 100};
    // An empty value is no reason to skip the parameter: the command goes out with nothing between
    // the blank and the semicolon.
    QTest::newRow("empty value") << QList<QStringList>{{"0500", ""}} << 250 << QStringList{"setparam 0500 ;"}
                                 << QList<qint64>{1000} << QList<int>{100};
    QTest::newRow("blanks go out unchanged")
        << QList<QStringList>{{"0300", " a  b "}} << 250 << QStringList{"setparam 0300  a  b ;"} << QList<qint64>{1000}
        << QList<int>{100};
    // The command for 0002 has 14 + 40 + 1 = 55 characters, more than the 40 allowed. It is sent
    // all the same, and neither neighbour joins it, which leaves three lines of one command each.
    const QString longValue(40, QLatin1Char('x'));
    QTest::newRow("an over-long command goes alone")
        << QList<QStringList>{{"0001", "1"}, {"0002", longValue}, {"0003", "3"}} << 40
        << QStringList{"setparam 0001 1;", "setparam 0002 " + longValue + ";", "setparam 0003 3;"}
        << QList<qint64>{1000, 1000, 1000} << QList<int>{33, 67, 100};
    // The document holds 0001 twice, as 1 and as 9. Both occurrences get a command, but both carry
    // the first value, so the 9 does not reach the device. Progress counts all three commands.
    QTest::newRow("same id twice sends the first value")
        << QList<QStringList>{{"0001", "1"}, {"0002", "2"}, {"0001", "9"}} << 250
        << QStringList{"setparam 0001 1;setparam 0002 2;setparam 0001 1;"} << QList<qint64>{1020} << QList<int>{100};
}

void TestBulkTransfer::writeLines()
{
    QFETCH(QList<QStringList>, params);
    QFETCH(int, paramsLen);
    QFETCH(QStringList, lines);
    QFETCH(QList<qint64>, allowances);
    QFETCH(QList<int>, progress);
    QList<QPair<QString, QString>> device;
    // No parameter in the table has the value "old", so a match at the end means that the write
    // replaced it.
    for (const QStringList& p : params)
        device.append({p.at(0), QStringLiteral("old")});
    openWith(params, device);
    h->bulk.setSettings(BulkSettings{3, paramsLen, 10});
    QSignalSpy progressSpy(&h->bulk, &BulkTransfer::progressChanged);
    QSignalSpy running(&h->bulk, &BulkTransfer::runningChanged);

    const BulkTransfer::Outcome outcome = h->writeAll();
    QVERIFY(outcome.started);
    QVERIFY2(outcome.failedIds.isEmpty(), qPrintable(outcome.failedIds.join(',')));
    QCOMPARE(linesOf(h->bulk.sentLines()), lines);
    QCOMPARE(allowancesOf(h->bulk.sentLines()), allowances);
    QCOMPARE(h->tracker.receivedLines(), QStringList{"TPASS: 58203;"} + lines);
    QCOMPARE(progressOf(progressSpy), QList<int>{0} + progress + QList<int>{0});
    // One signal marks the start and one the end; the first is checked for the kind of operation
    // it carries.
    QCOMPARE(running.count(), 2);
    QCOMPARE(running.at(0).at(1).value<BulkTransfer::Operation>(), BulkTransfer::Operation::Write);
    for (const QStringList& p : params)
        QCOMPARE(h->tracker.value(p.at(0)), h->documentValue(p.at(0)));
    // A write changes nothing in the document.
    QVERIFY(!h->context.documentModified());
    const QStringList replies = h->replies();
    QCOMPARE(replies.first(), QStringLiteral("Запись параметров в трассер"));
    QVERIFY(replies.last().startsWith(QStringLiteral("Запись конфигурации окончена. Затраченное время - ")));
}

void TestBulkTransfer::fullReadOfEachModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("position");
    QTest::addColumn<VirtualTracker::LineEnd>("lineEnd");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("lowerCase");
    using E = VirtualTracker::LineEnd;
    // Position and model name in a row have to mean the same device, since the document is loaded
    // by one and the virtual device by the other. The rows also vary line ends, split replies and
    // the case of the ids, none of which may affect the stored values.
    QTest::newRow("ZR740, CR, split") << QStringLiteral("ZR740") << 1 << E::Cr << true << false;
    QTest::newRow("ZR720, LF") << QStringLiteral("ZR720") << 2 << E::Lf << false << true;
    QTest::newRow("Lumo, lower-case ids") << QStringLiteral("Lumo") << 3 << E::CrLf << false << true;
    QTest::newRow("ZR330, split") << QStringLiteral("ZR330") << 4 << E::CrLf << true << false;
}

void TestBulkTransfer::fullReadOfEachModel()
{
    QFETCH(QString, model);
    QFETCH(int, position);
    QFETCH(VirtualTracker::LineEnd, lineEnd);
    QFETCH(bool, split);
    QFETCH(bool, lowerCase);
    QVERIFY(DeviceCatalogue::loadTemplate(position, h->context.document()).ok());
    QVERIFY(h->tracker.setModel(model));
    QVERIFY(h->tracker.loadTemplate());
    // Changes the values on the device only, after both sides were loaded from the same template.
    // Without this step a read that stored nothing would pass as well.
    h->tracker.varyValues();
    h->tracker.setLineEnd(lineEnd);
    h->tracker.setSplitWrites(split, 7);
    h->tracker.setLowerCaseIds(lowerCase);
    QVERIFY(h->open());

    QStringList before;
    ConfigDocument::collectParams(h->context.document().rootElement(), before);
    const BulkTransfer::Outcome outcome = h->readAll();
    QVERIFY(outcome.started);
    QVERIFY2(outcome.failedIds.isEmpty(), qPrintable(outcome.failedIds.join(',')));
    // The extra line is the password; apart from it, each request line must arrive as exactly one
    // line.
    QCOMPARE(h->tracker.receivedLines().size(), 1 + h->bulk.sentLines().size());
    int changed = 0;
    for (const QString& entry : before) {
        const QString id = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(h->documentValue(id), h->tracker.value(id));
        // Entries have the form id=value. Taking everything from the first equals sign on keeps
        // values whole that contain such a sign themselves.
        changed += h->documentValue(id) != entry.section(QLatin1Char('='), 1) ? 1 : 0;
    }
    // Counting the changes makes sure that no parameter kept its template value because the read
    // passed it over.
    QCOMPARE(changed, before.size());
    QVERIFY(h->context.documentModified());
}

void TestBulkTransfer::writeLeavesTheDeviceHoldingTheFileValues()
{
    // A configuration file as the operator has it: the Lumo template with every value changed.
    ConfigDocument file;
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, file).ok());
    // This second virtual device is not connected to anything and serves only as a source of
    // values: it takes the file's parameters, alters them, and the results are copied back into
    // the file below.
    VirtualTracker edited;
    edited.loadParameters(file.rootElement());
    edited.varyValues();
    QStringList ids;
    ConfigDocument::collectParams(file.rootElement(), ids);
    for (const QString& entry : ids) {
        const QString id = entry.section(QLatin1Char('='), 0, 0);
        ConfigDocument::findParamElement(file.rootElement(), id)
            ->setAttribute(QStringLiteral("param_value"), edited.value(id));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.cflumo"));
    // The values go through the disk and come back into the engine's document, so writer and
    // reader are part of the check too.
    QVERIFY(ConfigFileWriter::writeFile(file, path).ok());
    QVERIFY(ConfigFileReader::readFile(path, h->context.document()).ok());

    QVERIFY(h->tracker.setModel(QStringLiteral("Lumo")));
    // The device starts from the unchanged template, so the edited values found there at the end
    // are the work of the write alone.
    QVERIFY(h->tracker.loadTemplate());
    QVERIFY(h->open());
    const BulkTransfer::Outcome outcome = h->writeAll();
    QVERIFY2(outcome.failedIds.isEmpty(), qPrintable(outcome.failedIds.join(',')));
    for (const QString& entry : ids) {
        const QString id = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(h->tracker.value(id), edited.value(id));
    }
}

void TestBulkTransfer::readReportsAndSubstitutesUnanswered()
{
    // Parameter 0001 will answer with the value the document already has, 0002 and 0340 stay
    // silent, and 0003 is set as invalid on the device. The last three have to come back as
    // failed, in document order.
    h->setDocument({{"0001", "5"}, {"0002", "text", "string"}, {"0003", "7"}});
    // An IO block member is named with its block.
    ConfigElement* ios = h->context.document().rootElement()->appendChild(QStringLiteral("IOS"));
    ConfigElement* io = ios->appendChild(QStringLiteral("IO"));
    io->setAttribute(QStringLiteral("param_name"), QStringLiteral("dILow1"));
    io->setAttribute(QStringLiteral("io_off"), QStringLiteral("-1"));
    ConfigElement* member = io->appendChild(QStringLiteral("param"));
    member->setAttribute(QStringLiteral("param_name"), QStringLiteral("Enabled"));
    member->setAttribute(QStringLiteral("io_off"), QStringLiteral("1"));
    member->setAttribute(QStringLiteral("param_num"), QStringLiteral("0340"));
    member->setAttribute(QStringLiteral("param_desc"), QStringLiteral("Enabled"));
    member->setAttribute(QStringLiteral("param_type"), QStringLiteral("boolean"));
    member->setAttribute(QStringLiteral("param_value"), QStringLiteral("1"));
    h->tracker.setParameters({{"0001", "5"}, {"0002", "x"}, {"0003", "8"}, {"0340", "1"}});
    h->tracker.setSilentIds({"0002", "0340"});
    h->tracker.setInvalidIds({"0003"});
    QVERIFY(h->open());
    h->log.clear();

    const BulkTransfer::Outcome outcome = h->readAll();
    QCOMPARE(outcome.failedIds, (QStringList{"0002", "0003", "0340"}));
    QCOMPARE(h->documentValue("0001"), QStringLiteral("5"));
    // The substitute depends on the type: empty text for a string, 0 for the others. Here it
    // replaces "text", 7 and 1, so a failed read does not keep the old values.
    QCOMPARE(h->documentValue("0002"), QString());
    QCOMPARE(h->documentValue("0003"), QStringLiteral("0"));
    QCOMPARE(h->documentValue("0340"), QStringLiteral("0"));
    // Equal values and substitutes leave the document unmodified.
    QVERIFY(!h->context.documentModified());
    // The operation no longer awaits anything once it has reported.
    QVERIFY(!h->dispatcher.awaiter());
    QCOMPARE(h->notifier.repliesPageShown, 1);
    const QStringList replies = h->replies();
    const qsizetype at = replies.indexOf(QStringLiteral("Были ошибки при чтении конфигурации"));
    QVERIFY(at > 0);
    QCOMPARE(replies.mid(at + 1),
             (QStringList{"Ошибка получения параметра 0002 (P0002 - D0002), установлено значение  - [ПУСТАЯ СТРОКА]",
                          "Ошибка получения параметра 0003 (P0003 - D0003), установлено значение  - 0",
                          "Ошибка получения параметра 0340 (dILow1 Enabled - Enabled), установлено значение  - 0"}));
    const QList<LogPiece> pieces = h->log.pieces(LogChannel::Replies);
    QVERIFY(pieces.contains(LogPiece{QStringLiteral("Ошибка получения параметра "), LogColours::clRed}));
    QVERIFY(pieces.contains(LogPiece{QStringLiteral(" [ПУСТАЯ СТРОКА]\r\n"), LogColours::clBlack}));
    // Nothing unanswered is carried into the next read.
    h->tracker.setSilentIds({});
    h->tracker.setInvalidIds({});
    QVERIFY(h->readAll().failedIds.isEmpty());
}

void TestBulkTransfer::writeReportsUnconfirmed()
{
    openWith({{"0001", "5"}, {"0002", "6"}, {"0003", "7"}}, {{"0001", "0"}, {"0002", "0"}, {"0003", "0"}});
    h->tracker.setSilentIds({"0002"});
    h->tracker.setInvalidIds({"0003"});
    const BulkTransfer::Outcome outcome = h->writeAll();
    QCOMPARE(outcome.failedIds, (QStringList{"0002", "0003"}));
    QCOMPARE(h->tracker.value("0001"), QStringLiteral("5"));
    // The silent device did not take the value either, so the report describes a real difference
    // between document and device and not just a missing confirmation.
    QCOMPARE(h->tracker.value("0002"), QStringLiteral("0"));
    const QStringList replies = h->replies();
    const qsizetype at = replies.indexOf(QStringLiteral("Были ошибки при записи конфигурации"));
    QVERIFY(at > 0);
    QCOMPARE(replies.mid(at + 1), (QStringList{"Ошибка записи параметра 0002 (P0002 - D0002) в значение  -  6",
                                               "Ошибка записи параметра 0003 (P0003 - D0003) в значение  -  7"}));
    // No substitution on a write.
    QCOMPARE(h->documentValue("0002"), QStringLiteral("6"));
}

// A device that refuses the values of the first lines is answering, not silent: the write goes
// on to the lines after them and reports each refused id.
void TestBulkTransfer::refusedValuesAreAnswers()
{
    // One further id makes lines of two, so eight parameters take four lines. The first three
    // consist of refused ids only; a transfer that took refusals for silence could give up before
    // 0007 and 0008 are sent.
    h->bulk.setSettings(BulkSettings{1, 250, 10});
    const QList<QStringList> params = numberedParams(8);
    QList<QPair<QString, QString>> held;
    for (const QStringList& p : params)
        held.append({p.at(0), QStringLiteral("0")});
    openWith(params, held);
    const QStringList refused{"0001", "0002", "0003", "0004", "0005", "0006"};
    h->tracker.setRefusedValueIds(refused);
    const BulkTransfer::Outcome outcome = h->writeAll();
    QVERIFY(!outcome.deviceSilent);
    QCOMPARE(h->bulk.sentLines().size(), 4);
    QCOMPARE(outcome.failedIds, refused);
    QCOMPARE(h->tracker.value("0001"), QStringLiteral("0"));
    QCOMPARE(h->tracker.value("0007"), QStringLiteral("7"));
    QCOMPARE(h->tracker.value("0008"), QStringLiteral("8"));
    QCOMPARE(h->replies().filter(QStringLiteral("Ошибка записи параметра")).size(), refused.size());
}

void TestBulkTransfer::perNodeRead()
{
    openWith(numberedParams(4), {{"0001", "10"}, {"0002", "20"}, {"0003", "30"}, {"0004", "40"}});
    ConfigElement* node = ConfigDocument::findParamElement(h->context.document().rootElement(), "0002");
    QSignalSpy progressSpy(&h->bulk, &BulkTransfer::progressChanged);
    // Starting from a parameter element covers just that one id: a single request of 500 ms, and
    // progress straight from 0 to 100. Parameter 0001 keeps the document's 1 although the device
    // holds 10.
    h->read(node);
    QCOMPARE(h->tracker.receivedLines(), (QStringList{"TPASS: 58203;", "getparam 0002;"}));
    QCOMPARE(allowancesOf(h->bulk.sentLines()), QList<qint64>{500});
    QCOMPARE(progressOf(progressSpy), (QList<int>{0, 100, 0}));
    QCOMPARE(h->documentValue("0002"), QStringLiteral("20"));
    QCOMPARE(h->documentValue("0001"), QStringLiteral("1"));
}

void TestBulkTransfer::stopDuringAWait_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("Stop") << false;
    QTest::newRow("Close") << true;
}

void TestBulkTransfer::stopDuringAWait()
{
    QFETCH(bool, byClose);
    const QList<QStringList> params = numberedParams(8);
    QList<QPair<QString, QString>> device;
    for (const QStringList& p : params)
        device.append({p.at(0), p.at(1) + QStringLiteral("0")});
    openWith(params, device);
    h->tracker.setSilentIds({"0002"});
    // Once the line's answered ids are in, only the silent one keeps the wait going.
    connect(&h->dispatcher, &ResponseDispatcher::valueStored, &h->bulk, [this, byClose](const QString& id) {
        if (id != QLatin1String("0004"))
            return;
        if (byClose)
            h->link.closePort();
        else
            h->bulk.cancel();
    });
    QSignalSpy progressSpy(&h->bulk, &BulkTransfer::progressChanged);
    const BulkTransfer::Outcome outcome = h->readAll();
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.failedIds, QStringList{"0002"});
    QCOMPARE(h->bulk.sentLines().size(), 1);
    // The line that was cut short still counts as dealt with: 4 of 8 ids make 50.
    QCOMPARE(progressOf(progressSpy), (QList<int>{0, 50, 0}));
    // An id that was sent but not answered before the stop gets its substitute, just as after a
    // full wait.
    QCOMPARE(h->documentValue("0002"), QStringLiteral("0"));
    QCOMPARE(h->documentValue("0004"), QStringLiteral("40"));
    // Ids never sent keep their values and are not reported.
    QCOMPARE(h->documentValue("0005"), QStringLiteral("5"));
    QCOMPARE(h->link.isConnected(), !byClose);
    const QStringList replies = h->replies();
    // The full stop and the blank in the pattern pick out the closing message with the elapsed
    // time. In the Close case the port's own message has to stand directly before it, so the port
    // was closed before the read wrapped up.
    const qsizetype end = replies.indexOf(QRegularExpression(QStringLiteral("^Чтение конфигурации окончено\\. .*")));
    QVERIFY(end > 0);
    if (byClose)
        QCOMPARE(replies.at(end - 1), QStringLiteral("Порт закрыт"));
    QVERIFY(!h->bulk.isRunning());
}

void TestBulkTransfer::unplugDuringAWait_data()
{
    QTest::addColumn<BulkTransfer::Operation>("operation");
    QTest::addColumn<int>("inFlight");
    // Reads and writes are both tried with one and with three lines out, which gives four rows.
    for (const int inFlight : {1, 3}) {
        QTest::addRow("read, %d in flight", inFlight) << BulkTransfer::Operation::Read << inFlight;
        QTest::addRow("write, %d in flight", inFlight) << BulkTransfer::Operation::Write << inFlight;
    }
}

void TestBulkTransfer::unplugDuringAWait()
{
    QFETCH(BulkTransfer::Operation, operation);
    QFETCH(int, inFlight);
    openWith(numberedParams(40), {{"0001", "0"}});
    // The device goes away as soon as the first request line is in.
    connect(&h->tracker, &VirtualTracker::lineReceived, &h->tracker, [this](const QString& line) {
        // The password line has to pass, or the device would be gone before a single request was
        // made.
        if (!line.startsWith(QLatin1String("TPASS")))
            h->tracker.unplug();
    });
    QSignalSpy closed(&h->link, &SerialLink::portClosed);
    h->bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    const BulkTransfer::Outcome outcome = operation == BulkTransfer::Operation::Read ? h->readAll() : h->writeAll();
    QVERIFY(outcome.started);
    QVERIFY(outcome.stopped);
    // Only the lines already out when the port went: four ids each.
    QCOMPARE(h->bulk.sentLines().size(), inFlight);
    QCOMPARE(outcome.failedIds.size(), 4 * inFlight);
    // Several lines may be waiting when the device disappears, but the loss of the port is to be
    // announced just once.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!h->link.isConnected());
    QVERIFY(h->replies().contains(QStringLiteral("Порт закрыт")));
    QVERIFY(!h->bulk.isRunning());
    // The next attempt stops at the port check.
    h->log.clear();
    h->readAll();
    QCOMPARE(h->replies(), QStringList{"Откройте порт!!!"});
}

void TestBulkTransfer::lateReplyStillCounts()
{
    openWith(numberedParams(2), {{"0001", "11"}, {"0002", "22"}});
    // With no further ids each line carries one id and may take 500 ms. The first request goes out
    // at 0 and its answer comes at 750, inside the second line's wait from 500 to 1000. The second
    // answer comes at about 1250, when the read is over and 0002 already has its substitute.
    h->bulk.setSettings(BulkSettings{0, 250, 10});
    // Each answer comes after its own line's 500 ms: the first one inside the second line's wait,
    // the second one after the read has ended.
    h->tracker.setReplyLatencyMs(750);
    const BulkTransfer::Outcome outcome = h->readAll();
    QCOMPARE(outcome.failedIds, QStringList{"0002"});
    QCOMPARE(h->documentValue("0001"), QStringLiteral("11"));
    QCOMPARE(h->documentValue("0002"), QStringLiteral("0"));
    // The second answer arrives unasked and is dropped with the receiver's message.
    QTRY_VERIFY_WITH_TIMEOUT(h->replies().contains(QStringLiteral("Получено значение параметра без запроса - 0002")),
                             5000);
    // The late 22 must not replace the substitute, even though the document still contains the
    // parameter.
    QCOMPARE(h->documentValue("0002"), QStringLiteral("0"));
}

void TestBulkTransfer::replacedDocumentDropsMissingIds()
{
    openWith(numberedParams(4), {{"0001", "10"}, {"0002", "20"}, {"0003", "30"}, {"0004", "40"}});
    h->tracker.setSilentIds({"0003"});
    // Exchanges the whole document in the middle of the read, when 0003 is the only id of the line
    // still open. The read must not hold on to elements of the old document across its wait.
    connect(&h->dispatcher, &ResponseDispatcher::valueStored, &h->bulk, [this](const QString& id) {
        if (id == QLatin1String("0004"))
            h->setDocument({{"0009", "9"}}, QStringLiteral("zr330"));
    });
    const BulkTransfer::Outcome outcome = h->readAll();
    QCOMPARE(outcome.failedIds, QStringList{"0003"});
    // The heading is the last message, with no line for 0003 after it: the new document has no
    // such parameter, so there is no name to report and no place for a substitute. The id is still
    // listed in the outcome, and 0009 stays untouched.
    QCOMPARE(h->replies().last(), QStringLiteral("Были ошибки при чтении конфигурации"));
    QCOMPARE(h->documentValue("0009"), QStringLiteral("9"));
}

void TestBulkTransfer::unsafeValuesNeverReachTheWire()
{
    // A semicolon ends a command and a CR or LF ends a line, so the device would read
    // "5;deleterecords" as a value followed by a second command. A single line feed at the end, as
    // in 0005, is enough to hold a value back.
    openWith({{"0001", "1"}, {"0002", "5;deleterecords"}, {"0003", "x\r\ncpureset"}, {"0004", "4"}, {"0005", "5\n"}},
             {{"0001", "0"}, {"0002", "0"}, {"0003", "0"}, {"0004", "0"}, {"0005", "0"}});
    const BulkTransfer::Outcome outcome = h->writeAll();
    // The values held back leave no gap: 0001 and 0004 move together onto one line.
    QCOMPARE(h->tracker.receivedLines(), (QStringList{"TPASS: 58203;", "setparam 0001 1;setparam 0004 4;"}));
    QCOMPARE(outcome.failedIds, (QStringList{"0002", "0003", "0005"}));
    QCOMPARE(h->tracker.value("0001"), QStringLiteral("1"));
    QCOMPARE(h->tracker.value("0002"), QStringLiteral("0"));
    const QStringList replies = h->replies();
    // Each value held back is logged twice, once with the reason and once as a failed write.
    QCOMPARE(replies.filter(QStringLiteral("содержит \";\", CR или LF")).size(), 3);
    QCOMPARE(replies.filter(QStringLiteral("Ошибка записи параметра")).size(), 3);
}

void TestBulkTransfer::unsafeIdNeverReachesTheWire()
{
    // Ids are put into commands as well, so a semicolon in an id has the same effect as one in a
    // value and must keep the parameter off the line.
    openWith({{"0001;deleterecords", "1"}, {"0002", "2"}}, {{"0001", "0"}, {"0002", "0"}});
    const BulkTransfer::Outcome outcome = h->readAll();
    QCOMPARE(h->tracker.receivedLines(), (QStringList{"TPASS: 58203;", "getparam 0002;"}));
    // The id is reported in upper case, unlike its spelling in the document, so callers should not
    // compare it with the attribute letter by letter.
    QCOMPARE(outcome.failedIds, QStringList{"0001;DELETERECORDS"});
    QCOMPARE(h->replies().filter(QStringLiteral("не запрошен")).size(), 1);
}

// Runs one operation, with up to four commands a line and the given number of lines in flight, on
// whatever document and device state the caller has prepared. Lines are counted through lineSent
// until the first bytes come in. The settings stay in place afterwards.
TestBulkTransfer::Run TestBulkTransfer::runWith(BulkTransfer::Operation operation, int inFlight)
{
    h->bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    Run run;
    bool answered = false;
    QMetaObject::Connection sent = connect(&h->bulk, &BulkTransfer::lineSent, this, [&] {
        if (!answered)
            ++run.sentBeforeFirstAnswer;
    });
    // The password command gets no answer, so the first data the engine sees answers a line.
    QMetaObject::Connection reply = connect(&h->link, &SerialLink::dataReceived, this, [&] { answered = true; });
    QSignalSpy progress(&h->bulk, &BulkTransfer::progressChanged);
    run.outcome = operation == BulkTransfer::Operation::Read ? h->readAll() : h->writeAll();
    // Both lambdas refer to local variables of this call, while their context object lives on.
    // They have to be cut off before the return, or the next run in the same test would write into
    // variables that no longer exist.
    disconnect(sent);
    disconnect(reply);
    run.lines = h->bulk.sentLines();
    run.progress = progressOf(progress);
    return run;
}

void TestBulkTransfer::pipelinedGivesTheResultsOfOneAtATime_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("inFlight");
    QTest::newRow("ZR740, 2") << 1 << QStringLiteral("ZR740") << 2;
    QTest::newRow("ZR720, 4") << 2 << QStringLiteral("ZR720") << 4;
    QTest::newRow("Lumo, 4") << 3 << QStringLiteral("Lumo") << 4;
    QTest::newRow("ZR330, 3") << 4 << QStringLiteral("ZR330") << 3;
}

// A full read and a full write with several lines in flight send the same lines with the same
// allowances, store the same values, leave the device in the same state and show the same
// progress as the same operations one line at a time.
void TestBulkTransfer::pipelinedGivesTheResultsOfOneAtATime()
{
    QFETCH(int, position);
    QFETCH(QString, model);
    QFETCH(int, inFlight);
    QVERIFY(DeviceCatalogue::loadTemplate(position, h->context.document()).ok());
    QVERIFY(h->tracker.setModel(model));
    QVERIFY(h->tracker.loadTemplate());
    h->tracker.varyValues();
    QVERIFY(h->open());
    QStringList entries;
    ConfigDocument::collectParams(h->context.document().rootElement(), entries);

    const Run serialRead = runWith(BulkTransfer::Operation::Read, 1);
    QVERIFY(serialRead.outcome.failedIds.isEmpty());
    QCOMPARE(serialRead.sentBeforeFirstAnswer, 1);
    // The values are kept aside because the document is about to be reloaded for the second read.
    QStringList readValues;
    for (const QString& entry : entries)
        readValues.append(h->documentValue(entry.section(QLatin1Char('='), 0, 0)));

    // Back to the template's values, then the same read with lines in flight.
    QVERIFY(DeviceCatalogue::loadTemplate(position, h->context.document()).ok());
    const Run pipelinedRead = runWith(BulkTransfer::Operation::Read, inFlight);
    QVERIFY2(pipelinedRead.outcome.failedIds.isEmpty(), qPrintable(pipelinedRead.outcome.failedIds.join(',')));
    QVERIFY(!pipelinedRead.outcome.stopped);
    // Shows that the lines really overlapped. Without it a run that quietly fell back to one line
    // at a time would satisfy the comparisons that follow.
    QCOMPARE(pipelinedRead.sentBeforeFirstAnswer, inFlight);
    QCOMPARE(linesOf(pipelinedRead.lines), linesOf(serialRead.lines));
    QCOMPARE(allowancesOf(pipelinedRead.lines), allowancesOf(serialRead.lines));
    QCOMPARE(pipelinedRead.progress, serialRead.progress);
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(h->documentValue(entries.at(i).section(QLatin1Char('='), 0, 0)), readValues.at(i));

    // Write the template's values back, once each way; the device ends holding them both times.
    QVERIFY(DeviceCatalogue::loadTemplate(position, h->context.document()).ok());
    const Run serialWrite = runWith(BulkTransfer::Operation::Write, 1);
    QVERIFY(serialWrite.outcome.failedIds.isEmpty());
    // The first write has left the device holding the right values. Changing them again gives the
    // second write something to do, so that success cannot be a leftover.
    h->tracker.varyValues();
    const Run pipelinedWrite = runWith(BulkTransfer::Operation::Write, inFlight);
    QVERIFY2(pipelinedWrite.outcome.failedIds.isEmpty(), qPrintable(pipelinedWrite.outcome.failedIds.join(',')));
    QCOMPARE(pipelinedWrite.sentBeforeFirstAnswer, inFlight);
    QCOMPARE(linesOf(pipelinedWrite.lines), linesOf(serialWrite.lines));
    QCOMPARE(allowancesOf(pipelinedWrite.lines), allowancesOf(serialWrite.lines));
    QCOMPARE(pipelinedWrite.progress, serialWrite.progress);
    // The first entry of an id decides what the device holds.
    QStringList seen;
    for (const QString& entry : entries) {
        const QString id = entry.section(QLatin1Char('='), 0, 0);
        if (seen.contains(id))
            continue;
        seen.append(id);
        QCOMPARE(h->tracker.value(id), entry.section(QLatin1Char('='), 1));
    }
}

void TestBulkTransfer::pipelinedUnansweredIds_data()
{
    QTest::addColumn<BulkTransfer::Operation>("operation");
    QTest::addColumn<int>("inFlight");
    QTest::newRow("read, 4") << BulkTransfer::Operation::Read << 4;
    QTest::newRow("write, 2") << BulkTransfer::Operation::Write << 2;
}

// Silent and refused ids are reported, and substituted on a read, exactly as one line at a time.
void TestBulkTransfer::pipelinedUnansweredIds()
{
    QFETCH(BulkTransfer::Operation, operation);
    QFETCH(int, inFlight);
    QList<QStringList> params = numberedParams(10);
    // Index 6 is id 0007. As a string it gets empty text as its substitute, while 0002 gets 0, so
    // both kinds of substitute occur.
    params[6][1] = QStringLiteral("seven");
    params[6].append(QStringLiteral("string"));
    QList<QPair<QString, QString>> device;
    for (const QStringList& p : params)
        device.append({p.at(0), p.at(1) + QStringLiteral("0")});
    QList<QStringList> expectedReplies;
    QStringList expectedValues;
    // The first run sends one line at a time and is the reference, the second uses the number of
    // lines from the data row.
    Run runs[2];
    for (int pass = 0; pass < 2; ++pass) {
        // Replaces the harness from init() so that both passes start from the same document, the
        // same device values and an empty log; values stored by the first pass would otherwise
        // hide differences.
        h = std::make_unique<EngineHarness>();
        openWith(params, device);
        // Lines of four, four and two: a silent id in the first two, a refused one in the last.
        h->tracker.setSilentIds({"0002", "0007"});
        h->tracker.setInvalidIds({"000A"});
        runs[pass] = runWith(operation, pass == 0 ? 1 : inFlight);
        QStringList replies = h->replies();
        // Only the elapsed time may differ, and the order in which lines and replies interleave.
        replies.removeIf([](const QString& r) { return r.contains(QStringLiteral("Затраченное время")); });
        expectedReplies.append(replies);
        // Joins what the document and the device hold for each parameter. After both passes the
        // list has twenty entries, ten for each pass, and the two halves are compared below.
        for (const QStringList& p : params)
            expectedValues.append(h->documentValue(p.at(0)) + QLatin1Char('/') + h->tracker.value(p.at(0)));
    }
    QCOMPARE(runs[0].outcome.failedIds, (QStringList{"0002", "0007", "000A"}));
    QCOMPARE(runs[1].outcome.failedIds, runs[0].outcome.failedIds);
    // Ten parameters make only three lines, so with 4 in flight no more than 3 can go out before
    // the first answer.
    QCOMPARE(runs[1].sentBeforeFirstAnswer, std::min(inFlight, int(runs[1].lines.size())));
    QCOMPARE(linesOf(runs[1].lines), linesOf(runs[0].lines));
    QCOMPARE(runs[1].progress, runs[0].progress);
    const QString errors = operation == BulkTransfer::Operation::Read
                               ? QStringLiteral("Были ошибки при чтении конфигурации")
                               : QStringLiteral("Были ошибки при записи конфигурации");
    // From the error heading on, the messages have to agree in their order as well.
    QCOMPARE(expectedReplies.at(1).mid(expectedReplies.at(1).indexOf(errors)),
             expectedReplies.at(0).mid(expectedReplies.at(0).indexOf(errors)));
    // Before the heading, requests and replies may alternate differently, so the full lists are
    // compared only after sorting: the same messages, each the same number of times.
    QStringList sorted[2] = {expectedReplies.at(0), expectedReplies.at(1)};
    sorted[0].sort();
    sorted[1].sort();
    QCOMPARE(sorted[1], sorted[0]);
    QCOMPARE(expectedValues.mid(params.size()), expectedValues.first(params.size()));
    if (operation == BulkTransfer::Operation::Read) {
        // The harness still belongs to the second pass, so these checks look at the run with
        // several lines in flight. Parameter 0003 shares its line with the silent 0002 and must
        // get its own value all the same.
        QCOMPARE(h->documentValue("0007"), QString());
        QCOMPARE(h->documentValue("0002"), QStringLiteral("0"));
        QCOMPARE(h->documentValue("0003"), QStringLiteral("30"));
    }
}

void TestBulkTransfer::pipelinedStop_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<int>("inFlight");
    QTest::newRow("Stop, 2") << false << 2;
    QTest::newRow("Close, 4") << true << 4;
}

void TestBulkTransfer::pipelinedStop()
{
    QFETCH(bool, byClose);
    QFETCH(int, inFlight);
    const QList<QStringList> params = numberedParams(40);
    QList<QPair<QString, QString>> device;
    for (const QStringList& p : params)
        device.append({p.at(0), p.at(1) + QStringLiteral("0")});
    openWith(params, device);
    // The first line waits on its silent id; the second is silent throughout.
    h->tracker.setSilentIds({"0002", "0005", "0006", "0007", "0008"});
    connect(&h->dispatcher, &ResponseDispatcher::valueStored, &h->bulk, [this, byClose](const QString& id) {
        if (id != QLatin1String("0004"))
            return;
        if (byClose)
            h->link.closePort();
        else
            h->bulk.cancel();
    });
    h->bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    const BulkTransfer::Outcome outcome = h->readAll();
    QVERIFY(outcome.stopped);
    QVERIFY(!h->bulk.isRunning());
    QCOMPARE(h->link.isConnected(), !byClose);
    // Nothing goes out after the stop: only the lines in flight when it came.
    QCOMPARE(h->bulk.sentLines().size(), inFlight);
    // Four ids go on a line, so 8 have been sent with two lines in flight and 16 with four.
    const int sentIds = 4 * inFlight;
    // These five stay silent and are certain to fail. With four lines in flight, later ids may or
    // may not have been answered when the stop came, so the loop only asks that each reported id
    // was sent and holds its substitute. Ids are hexadecimal: 0010 is the sixteenth.
    QCOMPARE(outcome.failedIds.mid(0, 5), (QStringList{"0002", "0005", "0006", "0007", "0008"}));
    for (const QString& id : outcome.failedIds) {
        QVERIFY(id.toInt(nullptr, 16) <= sentIds);
        QCOMPARE(h->documentValue(id), QStringLiteral("0"));
    }
    // Ids never sent keep their values and are not reported.
    for (int i = sentIds + 1; i <= params.size(); ++i)
        QCOMPARE(h->documentValue(params.at(i - 1).at(0)), params.at(i - 1).at(1));
    const QStringList replies = h->replies();
    QVERIFY(replies.indexOf(QRegularExpression(QStringLiteral("^Чтение конфигурации окончено\\. .*"))) > 0);
    QVERIFY(h->replies().contains(QStringLiteral("Были ошибки при чтении конфигурации")));
}

void TestBulkTransfer::smallReceiveBufferLosesLines_data()
{
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<bool>("loses");
    // A read line of four ids takes 14 + 3 * 15 = 59 characters before its line end. Two lines
    // come to 118 and stay below the 128 bytes of the buffer, three come to 177 and do not.
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("3") << 3 << true;
}

// A device that holds a request line in its 128-byte buffer until its replies have left answers
// every parameter of a Lumo read at one or two lines in flight, and loses request lines at three.
void TestBulkTransfer::smallReceiveBufferLosesLines()
{
    QFETCH(int, inFlight);
    QFETCH(bool, loses);
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, h->context.document()).ok());
    QVERIFY(h->tracker.setModel(QStringLiteral("Lumo")));
    QVERIFY(h->tracker.loadTemplate());
    h->tracker.setBaudRate(115200);
    h->tracker.setReceiveBuffer(128);
    QVERIFY(h->open());
    h->bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    const BulkTransfer::Outcome outcome = h->readAll();
    // Prints the extent of the loss for whoever reads the test log; the verdict rests on the
    // checks below.
    qInfo("%d in flight: %d of %d parameters unanswered, %lld bytes lost", inFlight, int(outcome.failedIds.size()),
          outcome.total, h->tracker.bytesLost());
    QVERIFY(outcome.started);
    // Lost request lines leave ids unanswered, but the device does answer the others and must not
    // be declared silent.
    QVERIFY(!outcome.deviceSilent);
    QCOMPARE(!outcome.failedIds.isEmpty(), loses);
    QCOMPARE(h->tracker.bytesLost() > 0, loses);
}

void TestBulkTransfer::autoInFlight_data()
{
    QTest::addColumn<BulkTransfer::Operation>("operation");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<int>("settled");
    using Op = BulkTransfer::Operation;
    // A buffer of 0 sets no limit here, so the number of lines grows to kAutoWidest. With 128
    // bytes a read settles at 2, the widest setting that loses nothing in the test above.
    QTest::newRow("read, no limit") << Op::Read << 0 << BulkSettings::kAutoWidest;
    QTest::newRow("read, 128 bytes") << Op::Read << 128 << 2;
    QTest::newRow("write, no limit") << Op::Write << 0 << BulkSettings::kAutoWidest;
    // Two write lines are more than 128 bytes: only one at a time gets through whole.
    QTest::newRow("write, 128 bytes") << Op::Write << 128 << 1;
}

// Requests in flight found automatically: two lines first, widening while every line is answered;
// through a small buffer it settles where no line was lost, and what was lost is asked again, so
// the read stores every value the device holds and the write leaves the device holding every value.
void TestBulkTransfer::autoInFlight()
{
    QFETCH(BulkTransfer::Operation, operation);
    QFETCH(int, buffer);
    QFETCH(int, settled);
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, h->context.document()).ok());
    QVERIFY(h->tracker.setModel(QStringLiteral("Lumo")));
    QVERIFY(h->tracker.loadTemplate());
    // For a read, the changed values show that something was stored; for a write, they make the
    // device differ from the document beforehand.
    h->tracker.varyValues();
    h->tracker.setBaudRate(115200);
    h->tracker.setReceiveBuffer(buffer);
    QVERIFY(h->open());
    QStringList entries;
    ConfigDocument::collectParams(h->context.document().rootElement(), entries);

    const Run run = runWith(operation, BulkSettings::kAutoInFlight);
    QVERIFY2(run.outcome.failedIds.isEmpty(), qPrintable(run.outcome.failedIds.join(',')));
    QVERIFY(run.outcome.mismatches.isEmpty());
    QVERIFY(!run.outcome.stopped);
    QCOMPARE(run.sentBeforeFirstAnswer, BulkSettings::kAutoFirst);
    QCOMPARE(run.outcome.settledInFlight, settled);
    // Through a small buffer some loss is part of finding the right number of lines, so bytes must
    // be missing here although no id has failed: what was lost has been asked for again.
    QCOMPARE(h->tracker.bytesLost() > 0, buffer > 0);
    // Only reaching 100 is required. The steps before it depend on how the number of lines changes
    // on the way and are not laid down.
    QVERIFY(run.progress.contains(100));
    QStringList seen;
    for (const QString& entry : std::as_const(entries)) {
        const QString id = entry.section(QLatin1Char('='), 0, 0);
        // An id may occur more than once, and a write sends the first value for each occurrence,
        // so later entries would be compared with a value that was not sent.
        if (seen.contains(id))
            continue;
        seen.append(id);
        if (operation == BulkTransfer::Operation::Read)
            QCOMPARE(h->documentValue(id), h->tracker.value(id));
        else
            QCOMPARE(h->tracker.value(id), entry.section(QLatin1Char('='), 1));
    }
}

void TestBulkTransfer::unfinishedLineBeforeAskingAgain_data()
{
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<int>("retries");
    QTest::addColumn<bool>("locks");
    // The round that asks again what the lines lost while the setting was too wide.
    QTest::newRow("lost round") << int(BulkSettings::kAutoInFlight) << 0 << false;
    // A round of UnansweredRetry, whose password line would run into the unfinished start.
    QTest::newRow("retry round, device locked") << 1 << 1 << true;
}

// A device whose full input buffer dropped the end of a request line keeps that line's start
// until a line end arrives. The round that asks an unanswered id again must not run into it:
// each id asked again is answered, and the start the device held ends on a line of its own.
void TestBulkTransfer::unfinishedLineBeforeAskingAgain()
{
    QFETCH(int, inFlight);
    QFETCH(int, retries);
    QFETCH(bool, locks);
    // Eight parameters at four to a line make two lines, 0001 to 0004 and 0005 to 0008, so the
    // second is the last of the first round.
    const QList<QStringList> params = numberedParams(8);
    QList<QPair<QString, QString>> device;
    for (const QStringList& p : params)
        device.append({p.at(0), p.at(1) + QStringLiteral("0")});
    openWith(params, device);
    // Retries belong to the engine, not to BulkSettings. With 0 in the first data row, asking
    // again can come only from the automatic search for the number of lines.
    h->engine.retry().setRetries(retries);
    // The last line goes unanswered at 0005 once, and the start of a line that lost its end
    // reaches the device after it.
    h->tracker.setSilentOnceIds({"0005"});
    const QByteArray unfinished("getparam 00");
    bool injected = false;
    connect(&h->tracker, &VirtualTracker::lineReceived, this, [&](const QString& line) {
        // The id 0008 marks the last line of the first round. The flag keeps a repeated line from
        // adding a second unfinished start.
        if (injected || !line.contains(QLatin1String("0008")))
            return;
        // The queued call runs on a later turn of the event loop, while readAll() is still
        // waiting, so the local variables it refers to are alive.
        injected = true;
        // Once the device has handled the line: a lock now would refuse that line's commands.
        QMetaObject::invokeMethod(
            this,
            [&] {
                // Written straight to the serial device, past the bulk transfer and without a line
                // end, so the virtual device keeps it as the beginning of whatever comes next.
                h->link.device()->write(unfinished);
                if (locks)
                    h->tracker.forgetPassword();
            },
            Qt::QueuedConnection);
    });
    h->bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    const BulkTransfer::Outcome outcome = h->readAll();
    QVERIFY(injected);
    QVERIFY2(outcome.failedIds.isEmpty(), qPrintable(outcome.failedIds.join(',')));
    for (const QStringList& p : params)
        QCOMPARE(h->documentValue(p.at(0)), p.at(1) + QStringLiteral("0"));
    // The piece has to be on record as a line of its own, which means that a line end reached the
    // device before the repeated request or the password. Had they run together, it would only be
    // the beginning of a longer line.
    QVERIFY(h->tracker.receivedLines().contains(QString::fromLatin1(unfinished)));
}

// Sets up an application object without a GUI; the timed waits and queued calls in these tests
// depend on its event loop.
QTEST_GUILESS_MAIN(TestBulkTransfer)
#include "tst_bulktransfer.moc"
