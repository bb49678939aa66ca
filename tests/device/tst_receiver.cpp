/*
 * Follows received bytes through the whole receiving side: LineAssembler cuts them into lines,
 * ResponseDispatcher logs and recognises each line, and the results land in the document, the
 * pending ids, the device type or the log file. The assembler is first tested alone; the other
 * tests push bytes through a Rig, which joins a small document, a recording log and a dispatcher.
 * What a value reply does depends on the awaiter set beforehand: reading() makes the dispatcher
 * store values, writing() only ticks ids off, and with no awaiter neither happens. Unfinished or
 * failed input stays queued in the assembler between calls.
 */
#include "base/Cp1251.h"
#include "device/DeviceContext.h"
#include "device/LineAssembler.h"
#include "device/PendingIds.h"
#include "device/ResponseDispatcher.h"
#include "document/ConfigDocument.h"
#include "settings/LogFile.h"
#include "support/RecordingLogSink.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

using namespace zr;

namespace {

const QString kValue = QStringLiteral("param_value");

// Returns the new element so a test can later check which of several elements with the same number
// was changed.
ConfigElement* addParam(ConfigElement* parent, const QString& num, const QString& value)
{
    ConfigElement* p = parent->appendChild(QStringLiteral("param"));
    p->setAttribute(QStringLiteral("param_num"), num);
    p->setAttribute(kValue, value);
    return p;
}

// A small ZR720-like document: ids 0011, 00AB (written lower case), 0245.
void fillDocument(DeviceContext& ctx)
{
    // Built directly on the document, which leaves documentModified false; valueReplies relies on
    // that when it expects a repeated value to leave the flag alone.
    ConfigElement* root = ctx.document().createRoot(QStringLiteral("zr720"));
    ConfigElement* group = root->appendChild(QStringLiteral("params"));
    addParam(group, QStringLiteral("0011"), QStringLiteral("600"));
    addParam(group, QStringLiteral("00ab"), QStringLiteral("1"));
    addParam(group, QStringLiteral("0245"), QStringLiteral("80"));
}

QString valueOf(DeviceContext& ctx, const QString& id)
{
    ConfigElement* e = ConfigDocument::findParamElement(ctx.document().rootElement(), id);
    return e ? e->attribute(kValue) : QStringLiteral("<none>");
}

QList<QByteArray> chunksOf(const QString& written)
{
    // Chunks are separated by "|"; "\r" and "\n" are written as escapes in the table.
    QList<QByteArray> out;
    // Empty parts are kept by split, so "|a\\n|" yields three chunks, the first and last of them
    // empty. The loop takes copies because replace changes the string in place.
    for (QString part : written.split(QLatin1Char('|'))) {
        part.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
        out << part.toLatin1();
    }
    return out;
}

// Members are destroyed in reverse order, so the dispatcher, which was given ctx, log and a
// pointer to pending, goes before the things it uses. Keep it last.
struct Rig
{
    DeviceContext ctx;
    RecordingLogSink log;
    PendingIds pending; // what the running operation awaits
    ResponseDispatcher dispatcher{ctx, log};

    Rig() { fillDocument(ctx); }
    // A bulk read runs: the receiver stores its values and ticks its ids off.
    void reading()
    {
        pending.setStoresValues(true);
        dispatcher.setAwaiter(&pending);
    }
    // An operation runs that stores no values (a write): its ids are ticked off all the same.
    void writing()
    {
        pending.setStoresValues(false);
        dispatcher.setAwaiter(&pending);
    }
    // These helpers give lines without their CR LF, and an empty line as an empty string. Tests
    // that care about the line ends look at recordsOf, pieces or plainText instead.
    QStringList replies() const { return log.lines(LogChannel::Replies); }
    QStringList general() const { return log.lines(LogChannel::General); }
};

} // namespace

// Slots named after lines test LineAssembler on its own; those using a Rig test the dispatcher
// with the assembler inside it. A new Rig per test, or per data row, keeps queued lines and log
// records from leaking into the next one.
class TestReceiver final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assemblesLines_data();
    void assemblesLines();
    void partialLineSurvives();
    void overlongLineIsDropped_data();
    void overlongLineIsDropped();
    void floodWithoutLineEndStaysBounded();

    void generalLogAndColour_data();
    void generalLogAndColour();
    void deviceTextCarriesMarkup();
    void valueReplies_data();
    void valueReplies();
    void pendingListsAreTickedOff();
    void unaskedValueIsReported();
    void writeConfirmationNeverTouchesDocument();
    void splitReplyLogsNothingForTheFragment();
    void identification_data();
    void identification();
    void templateLoadsBeforeVersionIsLogged();
    void dataArrivingDuringTemplateLoadIsQueued();
    void failedLoadLeavesLinesQueued_data();
    void failedLoadLeavesLinesQueued();
    void lookupsFollowTheCurrentDocument();
    void valueGoesToTheFirstElementInDocumentOrder();
    void passwordEchoIsMasked();
    void logFileGetsTrimmedLines();
    void overlongLineReportedOnce();
    void nonAsciiValueRoundTrips();
    void readsFromDevice();
};

void TestReceiver::assemblesLines_data()
{
    QTest::addColumn<QString>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("rest");

    // Finished lines are handed out with CR LF whatever ended them on the wire, so the reply
    // patterns need to know just one line end.
    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("one line") << QString("a\\r\\n") << QStringList{"a" + crlf} << QString("");
    QTest::newRow("two replies in one read")
        << QString("a\\r\\nb\\r\\n") << QStringList{"a" + crlf, "b" + crlf} << QString("");
    QTest::newRow("split in the middle") << QString("Param ID: 02|45 Val: 1\\r\\n")
                                         << QStringList{"Param ID: 0245 Val: 1" + crlf} << QString("");
    QTest::newRow("lone LF") << QString("a\\nb\\n") << QStringList{"a" + crlf, "b" + crlf} << QString("");
    QTest::newRow("lone CR") << QString("a\\rb\\r") << QStringList{"a" + crlf, "b" + crlf} << QString("");
    // The first CR ends "a"; the CR LF pair after it ends an empty line.
    QTest::newRow("CR CR LF") << QString("a\\r\\r\\n") << QStringList{"a" + crlf, crlf} << QString("");
    // LF CR is not taken as a pair: LF ends "a", CR ends an empty line, and "b" waits for its own
    // line end.
    QTest::newRow("LF CR") << QString("a\\n\\rb") << QStringList{"a" + crlf, crlf} << QString("b");
    // A CR ends its line at once, without waiting to see whether an LF follows. When the LF comes
    // in the next chunk it ends a line of its own, which is empty.
    QTest::newRow("CR LF split across reads adds an empty line")
        << QString("a\\r|\\nb\\r\\n") << QStringList{"a" + crlf, crlf, "b" + crlf} << QString("");
    QTest::newRow("unfinished tail waits") << QString("a\\r\\nbc|d") << QStringList{"a" + crlf} << QString("bcd");
    QTest::newRow("empty chunk") << QString("|a\\n|") << QStringList{"a" + crlf} << QString("");
}

void TestReceiver::assemblesLines()
{
    QFETCH(QString, chunks);
    QFETCH(QStringList, lines);
    QFETCH(QString, rest);
    LineAssembler a;
    // append returns how many overlong lines it dropped, and not how many it finished.
    for (const QByteArray& chunk : chunksOf(chunks))
        QCOMPARE(a.append(chunk), 0);
    QCOMPARE(a.ReceivedLines, lines);
    QCOMPARE(a.ReceiveBuffer(), rest);
}

void TestReceiver::partialLineSurvives()
{
    // The buffer outlives the port: what was left before a close joins what comes after reopening.
    Rig rig;
    rig.dispatcher.receive("Param ID: 0245 V");
    // An unfinished line is not logged either; it shows up once, whole, after its line end has
    // arrived.
    QVERIFY(rig.general().isEmpty());
    rig.dispatcher.receive("al: 81\r\n");
    QCOMPARE(rig.general(), QStringList{QStringLiteral("Param ID: 0245 Val: 81")});
    QVERIFY(rig.dispatcher.assembler().ReceivedLines.isEmpty());
}

void TestReceiver::overlongLineIsDropped_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<bool>("dropped");
    // The limit counts the characters before the line end: 16 pass with a limit of 16, and 17 do
    // not.
    QTest::newRow("at the limit, one chunk") << 16 << 100 << false;
    QTest::newRow("over the limit, one chunk") << 17 << 100 << true;
    QTest::newRow("over the limit, byte by byte") << 17 << 1 << true;
    // The stream is 3 + 1000 + 6 = 1009 bytes, so chunks of 7 need 145 calls, most of them
    // arriving while the line is already being discarded. It must still count as one drop.
    QTest::newRow("far over the limit, small chunks") << 1000 << 7 << true;
}

void TestReceiver::overlongLineIsDropped()
{
    QFETCH(int, length);
    QFETCH(int, chunkSize);
    QFETCH(bool, dropped);
    LineAssembler a(16);
    // LF line ends: a CR LF torn apart by the chunking would add empty lines of its own.
    const QByteArray stream = "ok\n" + QByteArray(length, 'x') + "\nnext\n";
    int drops = 0;
    // qMin shortens the last slice, because sliced() must not reach past the end of the data.
    for (qsizetype i = 0; i < stream.size(); i += chunkSize)
        drops += a.append(QByteArrayView(stream).sliced(i, qMin<qsizetype>(chunkSize, stream.size() - i)));
    QCOMPARE(drops, dropped ? 1 : 0);
    QStringList expected{QStringLiteral("ok\r\n")};
    if (!dropped)
        expected << QString(length, QLatin1Char('x')) + QStringLiteral("\r\n");
    expected << QStringLiteral("next\r\n");
    // The lines before and after the long one come through untouched; only the long one is lost,
    // with nothing left of it in the buffer.
    QCOMPARE(a.ReceivedLines, expected);
    QVERIFY(a.ReceiveBuffer().isEmpty());
}

void TestReceiver::floodWithoutLineEndStaysBounded()
{
    LineAssembler a;
    const QByteArray chunk(256 * 1024, 'z');
    int drops = 0;
    for (int i = 0; i < 40; ++i) { // 10 MiB
        drops += a.append(chunk);
        QVERIFY(a.ReceiveBuffer().size() <= LineAssembler::kDefaultMaxLineLength);
        // Checking size alone would miss a buffer that was emptied but kept the memory it had
        // grown to.
        QVERIFY(a.ReceiveBuffer().capacity() <= LineAssembler::kDefaultMaxLineLength);
    }
    // 40 chunks of 256 KiB without a line end are still a single line, so one drop is counted, at
    // the moment the limit is passed.
    QCOMPARE(drops, 1);
    QVERIFY(a.discarding());
    // "tail" still belongs to the dropped line and goes with it. Its CR LF ends the discarding, so
    // the reply after it is received normally.
    a.append("tail\r\nParam ID: 0001 Val: 1\r\n");
    QCOMPARE(a.ReceivedLines, QStringList{QStringLiteral("Param ID: 0001 Val: 1\r\n")});
}

void TestReceiver::generalLogAndColour_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<LogColour>("colour");
    QTest::newRow("plain line black") << QByteArray("OK\r\n") << LogColours::clBlack;
    QTest::newRow("ERROR red") << QByteArray("ERROR 5\r\n") << LogColours::clRed;
    // The word is found in any case and anywhere in the line, not only at its start.
    QTest::newRow("Error inside red") << QByteArray("cmd Error\r\n") << LogColours::clRed;
    // An empty line from the device is logged as well; it is not skipped.
    QTest::newRow("empty line") << QByteArray("\r\n") << LogColours::clBlack;
}

void TestReceiver::generalLogAndColour()
{
    QFETCH(QByteArray, line);
    QFETCH(LogColour, colour);
    Rig rig;
    rig.dispatcher.receive(line);
    const QList<LogRecord> general = rig.log.recordsOf(LogChannel::General);
    QCOMPARE(general.size(), 1);
    QCOMPARE(general[0].text, QString::fromLatin1(line)); // with its CR LF, no added line end
    // The text already ends in CR LF, so asking the log for another line end would put a blank
    // line after each received one.
    QCOMPARE(general[0].endLine, false);
    QCOMPARE(general[0].startColour, colour);
    QVERIFY(rig.replies().isEmpty()); // an unrecognised line goes nowhere else
}

void TestReceiver::deviceTextCarriesMarkup()
{
    // Received text reaches the general log as it came, so a colour tag in it takes effect there.
    Rig rig;
    rig.dispatcher.receive("a<color clBlue>b\r\n");
    // The tag itself is not shown: it splits the line in two and colours what follows it, the CR
    // LF included.
    QCOMPARE(rig.log.pieces(LogChannel::General), (QList<LogPiece>{{QStringLiteral("a"), LogColours::clBlack},
                                                                   {QStringLiteral("b\r\n"), LogColours::clBlue}}));
}

void TestReceiver::valueReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("modified");

    QTest::newRow("new value") << QByteArray("Param ID: 0245 Val: 12\r\n") << QString("0245") << QString("12") << true;
    // Writing back the value already held must not mark the document as changed, or reading an
    // unchanged device would do so.
    QTest::newRow("same value leaves the flag")
        << QByteArray("Param ID: 0245 Val: 80\r\n") << QString("0245") << QString("80") << false;
    QTest::newRow("lower-case id") << QByteArray("Param ID: 00ab Val: 7\r\n") << QString("00AB") << QString("7")
                                   << true;
    QTest::newRow("trailing blank kept") << QByteArray("Param ID: 0245 Val: 12 \r\n") << QString("0245")
                                         << QString("12 ") << true;
    QTest::newRow("empty value") << QByteArray("Param ID: 0245 Val: \r\n") << QString("0245") << QString("") << true;
    QTest::newRow("echo prefix") << QByteArray("> Param ID: 0245 Val: 1\r\n") << QString("0245") << QString("1")
                                 << true;
    // The value pattern demands CR LF. This row works because the assembler has already replaced
    // the lone LF by the pair.
    QTest::newRow("ended by LF alone") << QByteArray("Param ID: 0245 Val: 3\n") << QString("0245") << QString("3")
                                       << true;
    QTest::newRow("ended by CR alone") << QByteArray("Param ID: 0245 Val: 4\r") << QString("0245") << QString("4")
                                       << true;
    // Even while values are being stored, a confirmation of a set leaves 80 in place. It is logged
    // like any recognised reply.
    QTest::newRow("New Val is not a value")
        << QByteArray("Param ID: 0245 New Val: 5\r\n") << QString("0245") << QString("80") << false;
    // The id column names a parameter that must stay as it was, as 0999 is not in the document.
    QTest::newRow("unknown id") << QByteArray("Param ID: 0999 Val: 5\r\n") << QString("0245") << QString("80") << false;
}

void TestReceiver::valueReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, id);
    QFETCH(QString, stored);
    QFETCH(bool, modified);
    Rig rig;
    rig.reading();
    // Created after the Rig has filled its document, so it counts only what the reply causes.
    QSignalSpy modifiedSpy(&rig.ctx, &DeviceContext::documentModifiedChanged);
    rig.dispatcher.receive(reply);
    QCOMPARE(valueOf(rig.ctx, id), stored);
    QCOMPARE(rig.ctx.documentModified(), modified);
    QCOMPARE(modifiedSpy.size(), modified ? 1 : 0);
    // The recognised reply is logged trimmed, in black; nothing else during a read.
    const QList<LogRecord> replies = rig.log.recordsOf(LogChannel::Replies);
    QCOMPARE(replies.size(), 1);
    // The replies channel shows the matched text and not the whole line, so the echo prefix "> "
    // is missing there. Trimming affects only the log: for "12 " the log ends in 12 while the
    // document keeps the blank.
    QCOMPARE(replies[0].text, QString::fromLatin1(reply).trimmed().remove(QLatin1String("> ")));
    QCOMPARE(replies[0].startColour, LogColours::clBlack);
}

void TestReceiver::pendingListsAreTickedOff()
{
    Rig rig;
    rig.reading();
    // 0245 is expected twice on purpose: one answer may tick off only one of the two requests.
    for (const QString& id : QStringList{"0011", "0245", "00AB", "0245"})
        rig.pending.expect(id);
    QCOMPARE(rig.pending.inFlight(), (QStringList{"0011", "0245", "00AB", "0245"}));
    QCOMPARE(rig.pending.unanswered(), rig.pending.inFlight());
    // The value for 0245 removes its first entry from both lists. The refusal of 00ab takes 00AB
    // out of flight but leaves it unanswered. 0999 was not awaited and changes nothing, and the
    // confirmation for 0011 removes it from both. What is left is one 0245 in flight, with 00AB
    // and 0245 unanswered.
    rig.dispatcher.receive("Param ID: 0245 Val: 1\r\nInvalid param ID: 00ab\r\nParam ID: 0999 Val: 1\r\n"
                           "Param ID: 0011 New Val: 5\r\n");
    QCOMPARE(rig.pending.inFlight(), QStringList{"0245"});
    QCOMPARE(rig.pending.unanswered(), (QStringList{"00AB", "0245"}));
    QVERIFY(rig.dispatcher.storesValues());
    // Once the operation is over nothing is ticked off, and a value is no longer stored.
    rig.dispatcher.setAwaiter(nullptr);
    QVERIFY(!rig.dispatcher.storesValues());
    rig.dispatcher.receive("Param ID: 0245 Val: 2\r\n");
    QCOMPARE(rig.pending.inFlight(), QStringList{"0245"});
    // Still the value from the first batch: the 2 that came after the awaiter was removed was not
    // stored.
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("1"));
}

void TestReceiver::unaskedValueIsReported()
{
    Rig rig; // no bulk read running (as during a write)
    rig.writing();
    // Puts the id in flight, to show that a rejected value still counts as an answer and takes it
    // out again.
    rig.pending.awaitAgain(QStringLiteral("0245"));
    rig.dispatcher.receive("Param ID: 0245 Val: 99\r\n");
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("80"));
    QVERIFY(!rig.ctx.documentModified());
    QVERIFY(rig.pending.inFlight().isEmpty());
    const QList<LogPiece> pieces = rig.log.pieces(LogChannel::Replies);
    // The Russian text says that a parameter value came without a request and will be discarded.
    // The notice is made of coloured pieces, with the id in black between the red and the blue
    // part, and it follows the reply itself.
    const QList<LogPiece> expected{
        {QStringLiteral("Param ID: 0245 Val: 99\r\n"), LogColours::clBlack},
        {QStringLiteral("Получено значение параметра без запроса - "), LogColours::clRed},
        {QStringLiteral("0245\r\n"), LogColours::clBlack},
        {QStringLiteral("Данное значение будет отброшено \r\n"), LogColours::clBlue},
    };
    QCOMPARE(pieces, expected);

    // An id the document does not hold is only logged.
    rig.log.clear();
    rig.dispatcher.receive("Param ID: 0999 Val: 99\r\n");
    QCOMPARE(rig.replies(), QStringList{QStringLiteral("Param ID: 0999 Val: 99")});
}

void TestReceiver::writeConfirmationNeverTouchesDocument()
{
    Rig rig;
    // The reading state is chosen deliberately: even where values are stored, neither a
    // confirmation nor a refusal may change the document.
    rig.reading();
    rig.dispatcher.receive("Param ID: 0245 New Val: 443\r\nInvalid value ID: 0245\r\n");
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("80"));
    QVERIFY(!rig.ctx.documentModified());
    QCOMPARE(rig.replies(),
             (QStringList{QStringLiteral("Param ID: 0245 New Val: 443"), QStringLiteral("Invalid value ID: 0245")}));
}

void TestReceiver::splitReplyLogsNothingForTheFragment()
{
    Rig rig;
    rig.reading();
    rig.dispatcher.receive("Param ID: 02");
    QVERIFY(rig.log.records.isEmpty());
    // This chunk completes the fragment and ends in a lone CR, which already finishes the second
    // reply. The LF on the next call then ends an empty line.
    rig.dispatcher.receive("45 Val: 5\r\nParam ID: 0011 Val: 10\r");
    rig.dispatcher.receive("\n");
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("5"));
    QCOMPARE(valueOf(rig.ctx, "0011"), QStringLiteral("10"));
    // The CR LF pair split between reads gives one extra empty line in the general log.
    QCOMPARE(rig.log.plainText(LogChannel::General),
             QStringLiteral("Param ID: 0245 Val: 5\r\nParam ID: 0011 Val: 10\r\n\r\n"));
}

void TestReceiver::identification_data()
{
    // Device types are numbers here. The log prefixes in the rows show which is which: 0 UNKNOWN,
    // 1 ZR740, 2 ZR720 and 3 Lumo.
    QTest::addColumn<int>("typeBefore");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("typeAfter");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("imei");

    // The matched text is logged with its own CR LF and the log adds one more, so an empty line
    // follows. The other rows expect no such line, so the difference must stay.
    QTest::newRow("ZR720 keeps the line end")
        << 0 << QByteArray("<ZR720 VER 2.14>\r\n") << 2 << QStringList{"ZR720 - <ZR720 VER 2.14>", ""}
        << QString("ZR720 VER 2.14") << QString("");
    QTest::newRow("Lumo") << 0 << QByteArray("<Firmware VER LuMO 1.3>\r\n") << 3
                          << QStringList{"Lumo - <Firmware VER LuMO 1.3>"} << QString("LuMO 1.3") << QString("");
    // The type and the log prefix become those of the ZR720, but the firmware text keeps the name
    // the device sent.
    QTest::newRow("ZR950 is a ZR720") << 0 << QByteArray("<ZR950 VER 5.01 (12.10.26)>\r\n") << 2
                                      << QStringList{"ZR720 - ZR950 VER 5.01 (12.10.26)"}
                                      << QString("ZR950 VER 5.01 (12.10.26)") << QString("");
    // The pattern for this model has no group (it is "12:|" in the protocol tests), so there is no
    // firmware text to pass on even though the type changes.
    QTest::newRow("ZR740") << 0 << QByteArray("VER 3.7\r\n") << 1 << QStringList{"ZR740 - VER 3.7"} << QString("")
                           << QString("");
    // An identity reply carries no model. It is logged under whatever type is set at that moment
    // and leaves the type alone, as the next row also shows with Lumo.
    QTest::newRow("identity while UNKNOWN")
        << 0 << QByteArray("<354330030123456, a, b, c, d, 1, 0>\r\n") << 0 << QStringList{"UNKNOWN - 354330030123456"}
        << QString("") << QString("354330030123456");
    QTest::newRow("identity keeps the model")
        << 3 << QByteArray("354330030123456, a, b, c, d, 1, 0\r\n") << 3 << QStringList{"Lumo - 354330030123456"}
        << QString("") << QString("354330030123456");
    QTest::newRow("anchored version after an echo")
        << 0 << QByteArray("><ZR720 VER 2.14>\r\n") << 0 << QStringList{} << QString("") << QString("");
}

void TestReceiver::identification()
{
    QFETCH(int, typeBefore);
    QFETCH(QByteArray, reply);
    QFETCH(int, typeAfter);
    QFETCH(QStringList, replies);
    QFETCH(QString, firmware);
    QFETCH(QString, imei);
    Rig rig;
    rig.ctx.setDeviceType(typeBefore);
    int loads = 0;
    // The comma operator counts the call and then returns true, which reports success.
    rig.dispatcher.setTemplateLoader([&](int) { return ++loads, true; });
    QSignalSpy fw(&rig.dispatcher, &ResponseDispatcher::firmwareReceived);
    QSignalSpy id(&rig.dispatcher, &ResponseDispatcher::imeiReceived);
    rig.dispatcher.receive(reply);
    QCOMPARE(rig.ctx.deviceType(), typeAfter);
    QCOMPARE(rig.replies(), replies);
    // A signal that did not come and one carrying an empty string look the same here, so rows with
    // an empty column cannot tell them apart.
    QCOMPARE(fw.isEmpty() ? QString() : fw.last().at(0).toString(), firmware);
    QCOMPARE(id.isEmpty() ? QString() : id.last().at(0).toString(), imei);
    QCOMPARE(loads, 0); // the template was not asked for: the document stays
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("80"));
}

void TestReceiver::templateLoadsBeforeVersionIsLogged()
{
    Rig rig;
    // The flag asks for a template at the next identification. The loader runs only while it is
    // set, and it is used up by the first version reply.
    rig.ctx.setTemplateOnIdentify(true);
    QList<int> loadedTypes;
    int repliesAtLoad = -1;
    rig.dispatcher.setTemplateLoader([&](int type) {
        loadedTypes << type;
        // Notes how many replies were logged when the loader ran; 0 means that the load came
        // before the version line was written.
        repliesAtLoad = rig.log.recordsOf(LogChannel::Replies).size();
        rig.ctx.document().clear();
        ConfigElement* root = rig.ctx.document().createRoot(QStringLiteral("zr740"));
        addParam(root, QStringLiteral("0245"), QStringLiteral("template"));
        return true;
    });
    rig.dispatcher.receive("VER 3.7\r\n<ZR720 VER 2>\r\n");
    QCOMPARE(loadedTypes, QList<int>{1}); // only one template per identification
    QCOMPARE(repliesAtLoad, 0);
    QVERIFY(!rig.ctx.templateOnIdentify());
    // The second version reply still changes the type from 1 to 2, although it loads nothing. The
    // document therefore keeps the template of the first.
    QCOMPARE(rig.ctx.deviceType(), 2);
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("template"));
}

void TestReceiver::dataArrivingDuringTemplateLoadIsQueued()
{
    // The window's loader may run an event loop (a message box) that delivers more data.
    Rig rig;
    rig.ctx.setTemplateOnIdentify(true);
    rig.dispatcher.setTemplateLoader([&](int) {
        QByteArray more;
        for (int i = 0; i < 200; ++i) // enough to make the queue grow past its first block
            more += "line " + QByteArray::number(i) + "\r\n";
        // A call from inside the handling of a line: the dispatcher is still busy with the VER
        // line. The new lines must only be added behind the identity line, and the outer call
        // works through them later.
        rig.dispatcher.receive(more);
        return true;
    });
    rig.dispatcher.receive("VER 3.7\r\n354330030123456, a, b, c, d, 1, 0\r\n");
    QVERIFY(rig.dispatcher.assembler().ReceivedLines.isEmpty());
    const QStringList general = rig.general();
    // Two lines from the outer call and 200 from the inner one, each handled once and in order of
    // arrival.
    QCOMPARE(general.size(), 202);
    QCOMPARE(general.at(1), QStringLiteral("354330030123456, a, b, c, d, 1, 0"));
    QCOMPARE(general.last(), QStringLiteral("line 199"));
    // Had the inner call started on the queue itself, the identity would have been logged before
    // the version, which is written only after the loader returns.
    QCOMPARE(rig.replies(), (QStringList{"ZR740 - VER 3.7", "ZR740 - 354330030123456"}));
}

void TestReceiver::failedLoadLeavesLinesQueued_data()
{
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("errorMessages");
    QTest::newRow("loader reports failure") << false << 0;
    QTest::newRow("loader throws") << true << 1;
}

void TestReceiver::failedLoadLeavesLinesQueued()
{
    QFETCH(bool, throws);
    QFETCH(int, errorMessages);
    Rig rig;
    rig.ctx.setTemplateOnIdentify(true);
    rig.dispatcher.setTemplateLoader([&](int) -> bool {
        if (throws)
            throw std::runtime_error("broken template");
        return false;
    });
    QSignalSpy failed(&rig.dispatcher, &ResponseDispatcher::lineHandlingFailed);
    QSignalSpy imei(&rig.dispatcher, &ResponseDispatcher::imeiReceived);
    rig.dispatcher.receive("OK\r\nVER 3.7\r\n354330030123456, a, b, c, d, 1, 0\r\n");
    // Handling stops at the first failure, so the identity line is not tried and there is just one
    // signal.
    QCOMPARE(failed.size(), 1);
    // "OK" was finished and is gone. The failed line is still at the front, so nothing is lost or
    // put out of order.
    QCOMPARE(rig.dispatcher.assembler().ReceivedLines,
             (QStringList{"VER 3.7\r\n", "354330030123456, a, b, c, d, 1, 0\r\n"}));
    QVERIFY(imei.isEmpty());
    // An exception is reported in the replies log by the dispatcher. A plain false adds no message
    // there, only the signal.
    QCOMPARE(rig.log.recordsOf(LogChannel::Replies).size(), errorMessages);

    // The next event starts again with the failed line; the flag was spent, so it goes through.
    rig.dispatcher.receive("");
    QVERIFY(rig.dispatcher.assembler().ReceivedLines.isEmpty());
    QCOMPARE(imei.size(), 1);
    // The version line appears twice because a line goes to the general log before it is acted on,
    // and this one was acted on twice.
    QCOMPARE(rig.general(), (QStringList{"OK", "VER 3.7", "VER 3.7", "354330030123456, a, b, c, d, 1, 0"}));
    // mid skips the error message of the throwing row, so both rows can be compared with the same
    // list.
    QCOMPARE(rig.replies().mid(errorMessages), (QStringList{"ZR740 - VER 3.7", "ZR740 - 354330030123456"}));
}

void TestReceiver::lookupsFollowTheCurrentDocument()
{
    Rig rig;
    rig.reading();
    // A document replaced while a read waits: the next reply finds its element in the new one.
    ConfigDocument replacement;
    addParam(replacement.createRoot(QStringLiteral("zr740")), QStringLiteral("0245"), QStringLiteral("old"));
    // The swap leaves the old tree in the local document. An element remembered from before would
    // still exist there and would silently take the value instead of the new one.
    rig.ctx.document().swap(replacement);
    rig.dispatcher.receive("Param ID: 0245 Val: new\r\nParam ID: 0011 Val: 1\r\n");
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("new"));
    // 0011 existed only in the old document, so its reply finds no element, and none is created
    // for it.
    QCOMPARE(valueOf(rig.ctx, "0011"), QStringLiteral("<none>"));
}

void TestReceiver::valueGoesToTheFirstElementInDocumentOrder()
{
    Rig rig;
    rig.reading();
    ConfigDocument doc;
    ConfigElement* root = doc.createRoot(QStringLiteral("zr740"));
    root->setAttribute(QStringLiteral("param_num"), QStringLiteral("00f0")); // the root itself counts
    // Places the first match two levels below the second one's parent but earlier in the document.
    // A search level by level would find the wrong element, while one in document order goes down
    // first.
    ConfigElement* deep = root->appendChild(QStringLiteral("profile"))->appendChild(QStringLiteral("IOS"));
    ConfigElement* first = deep->appendChild(QStringLiteral("IO"));
    first->setAttribute(QStringLiteral("param_name"), QStringLiteral("x")); // param_num not the first attribute
    // Written in lower case while the reply uses 0A18, so the lookup must ignore case here too.
    first->setAttribute(QStringLiteral("param_num"), QStringLiteral("0a18"));
    ConfigElement* second = addParam(root, QStringLiteral("0A18"), QStringLiteral("second"));
    // The element pointers taken above are used after the swap, so it has to exchange the trees
    // themselves rather than copy their elements.
    rig.ctx.document().swap(doc);

    rig.dispatcher.receive("Param ID: 0A18 Val: new\r\nParam ID: 00F0 Val: r\r\n");
    QCOMPARE(ConfigDocument::findParamElement(root, QStringLiteral("0A18")), first);
    QCOMPARE(first->attribute(kValue), QStringLiteral("new"));
    QCOMPARE(second->attribute(kValue), QStringLiteral("second"));
    QCOMPARE(root->attribute(kValue), QStringLiteral("r"));
}

void TestReceiver::passwordEchoIsMasked()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Rig rig;
    LogFile file;
    QVERIFY(file.openLogFile(dir.filePath("t.log")));
    rig.dispatcher.setLogFile(&file);
    // The dispatcher must know the password to hide it, since the second line below holds it
    // inside a value with no semicolon after it.
    rig.dispatcher.setPassword(QStringLiteral("s3cret"));
    // Two ways the password can come back: as the echo of the command, behind an echo prefix, and
    // inside the value of a parameter.
    rig.dispatcher.receive("> TPASS: s3cret;\r\nParam ID: 0245 Val: TPASS: s3cret\r\n");
    const QString all = rig.log.plainText(LogChannel::General) + rig.log.plainText(LogChannel::Replies);
    QVERIFY(!all.contains(QLatin1String("s3cret")));
    QVERIFY(all.contains(QLatin1String("> TPASS: ********;")));
    QFile f(dir.filePath("t.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Read while LogFile still has the file open, so messages must have reached the file without
    // waiting for it to be closed.
    const QByteArray onDisk = f.readAll();
    QVERIFY(!onDisk.contains("s3cret"));
    QVERIFY(onDisk.contains(" > TPASS: ********;\r\n"));
    // Only what is shown is masked: the value itself is not altered by masking.
    rig.reading();
    rig.dispatcher.receive("Param ID: 0245 Val: TPASS: s3cret\r\n");
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("TPASS: s3cret"));
}

void TestReceiver::logFileGetsTrimmedLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Rig rig;
    LogFile file;
    QVERIFY(file.openLogFile(dir.filePath("t.log")));
    rig.dispatcher.setLogFile(&file);
    // Leading blanks and a tab, trailing blanks, an empty line and two non-ASCII bytes, to show
    // what trimming removes and what it leaves.
    rig.dispatcher.receive("  \tParam ID: 0245 Val: \xA0x\xA0  \r\n\r\n\xC0\xC1\r\n");
    QFile f(dir.filePath("t.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 5); // header, three messages, nothing after the last CR LF
    // The stamp is 13 characters long: three pairs of digits and a group of three, each followed
    // by one separator, the last of them a blank. The offsets of 13 below depend on this.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d\\d\\D\\d\\d\\d $"));
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(stamp.match(QString::fromLatin1(lines[i].left(13))).hasMatch(), lines[i].constData());
    auto message = [&](int i) { return lines[i].mid(13).chopped(1); }; // without stamp and CR
    // The windows-1251 no-break space is not "code 32 or below" and stays; bytes are as received.
    QCOMPARE(message(1), QByteArray("Param ID: 0245 Val: \xA0x\xA0"));
    // An empty line still gets its own stamped entry in the file.
    QCOMPARE(message(2), QByteArray());
    QCOMPARE(message(3), QByteArray("\xC0\xC1"));
}

void TestReceiver::overlongLineReportedOnce()
{
    Rig rig;
    // Ten quarters of the limit make about two and a half times the limit in one unfinished line,
    // so several chunks arrive after it has been dropped.
    const QByteArray big(LineAssembler::kDefaultMaxLineLength / 4, 'y');
    for (int i = 0; i < 10; ++i)
        rig.dispatcher.receive(big);
    rig.dispatcher.receive("end\r\nParam ID: 0999 Val: 1\r\n");
    const QList<LogRecord> replies = rig.log.recordsOf(LogChannel::Replies);
    // One red notice for the dropped line, however many chunks it had, and the normal entry for
    // the reply after it. The notice names the limit in characters.
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies[0].startColour, LogColours::clRed);
    QVERIFY(replies[0].text.contains(QString::number(LineAssembler::kDefaultMaxLineLength)));
    // Nothing of the dropped line, not even its tail "end", reaches the general log.
    QCOMPARE(rig.general(), QStringList{QStringLiteral("Param ID: 0999 Val: 1")});
}

void TestReceiver::nonAsciiValueRoundTrips()
{
    Rig rig;
    rig.reading();
    // 0x98 has no character in windows-1251. It is decoded to U+0098 so that encoding can restore
    // it; a replacement character would lose the byte and send a different value back to the
    // device.
    const QByteArray raw("\xC8\xEC\xFF \x98\xA0\xB9");
    rig.dispatcher.receive("Param ID: 0245 Val: " + raw + "\r\n");
    const QString stored = valueOf(rig.ctx, "0245");
    QCOMPARE(stored, QStringLiteral("Имя \u0098\u00A0№"));
    QCOMPARE(Cp1251::encode(stored), raw);
}

void TestReceiver::readsFromDevice()
{
    Rig rig;
    rig.reading();
    QByteArray data("Param ID: 0245 Val: 7\r\nParam ID: 0011 Val: 8\r\n");
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The first reply is 21 characters plus CR LF, which is 23 bytes. Exactly one reply is read
    // and the second stays in the device, so 0011 still has its old value of 600.
    rig.dispatcher.readFrom(buffer, 23); // only what the port said was waiting
    QCOMPARE(valueOf(rig.ctx, "0245"), QStringLiteral("7"));
    QCOMPARE(valueOf(rig.ctx, "0011"), QStringLiteral("600"));
    // Without a count the rest of what the device holds is read.
    rig.dispatcher.readFrom(buffer);
    QCOMPARE(valueOf(rig.ctx, "0011"), QStringLiteral("8"));
}

// A QCoreApplication is enough, since the log is a recording sink and not a window.
QTEST_GUILESS_MAIN(TestReceiver)
#include "tst_receiver.moc"
