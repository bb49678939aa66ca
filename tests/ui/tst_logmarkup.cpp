/*
 * Checks how log text with <color name> tags becomes coloured pieces and how these reach a view.
 * LogMarkup::parse() and colourFromName() are checked alone, from tables of cases. appendToLog()
 * is run against FakeLogView, which keeps the text in a string and records pieces, batches,
 * scrolls and deletions, so trimming and the order of calls can be seen without a widget. The last
 * test sends writes through LogViewSink and RecordingLogSink, where the channel picks the
 * destination and the kind sets the starting colour.
 */
#include "base/LogMarkup.h"
#include "support/RecordingLogSink.h"
#include "ui/panels/LogView.h"

#include <QtTest>

using namespace zr;

namespace {

// A view over a plain string that counts lines like a text view: complete lines plus an
// unfinished last one.
class FakeLogView final : public LogView
{
public:
    QString text;
    QList<LogPiece> appended;
    int batches = 0;
    // 1 while a batch is open and 0 outside; any other value means that the begin and end calls do
    // not pair up.
    int openBatch = 0;
    int scrolls = 0;
    // Sums the counts asked for, even if the text held fewer lines.
    int deletedLines = 0;

    // An unfinished last line counts as one: "a\r\nb" is 2 lines, "a\r\n" is 1 and an empty text
    // is 0.
    int lineCount() const override
    {
        const int ends = int(text.count(QLatin1String("\r\n")));
        return ends + (text.endsWith(QLatin1String("\r\n")) || text.isEmpty() ? 0 : 1);
    }
    // Steps past one line end for each line to delete and keeps the rest. For "1\r\n2\r\n3" and a
    // count of 2 the position goes 0, 3, 6 and "3" is left. With fewer line ends than asked for,
    // the search gives -1 and the text becomes empty.
    void deleteFirstLines(int count) override
    {
        deletedLines += count;
        qsizetype pos = 0;
        for (int i = 0; i < count && pos >= 0; ++i) {
            pos = text.indexOf(QLatin1String("\r\n"), pos);
            if (pos >= 0)
                pos += 2;
        }
        text = pos < 0 ? QString() : text.mid(pos);
    }
    void appendText(const QString& piece, LogColour colour) override
    {
        // Text may arrive only inside exactly one open batch; outside it the test fails and the
        // piece is not recorded.
        QVERIFY(openBatch == 1);
        text += piece;
        appended.append(LogPiece{piece, colour});
    }
    void beginBatch() override { ++openBatch, ++batches; }
    void endBatch() override { --openBatch; }
    void scrollToEnd() override { ++scrolls; }
};

// Each line holds its own number, counted from 1, so the first line left after trimming tells how
// many were deleted.
QString numberedLines(int count)
{
    QString t;
    for (int i = 1; i <= count; ++i)
        t += QString::number(i) + QStringLiteral("\r\n");
    return t;
}

} // namespace

// Lets a list of pieces be a column of test data.
Q_DECLARE_METATYPE(QList<zr::LogPiece>)

class TestLogMarkup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void colourNames_data();
    void colourNames();
    void lineEndTakesTheLastColour();
    void trimsOnlyPastTheLimit_data();
    void trimsOnlyPastTheLimit();
    void emptyWriteStillScrolls();
    void viewSinkRoutesChannels();
};

void TestLogMarkup::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<LogPiece>>("pieces");
    const LogColour red = LogColours::clRed, black = LogColours::clBlack, blue = LogColours::clBlue,
                    green = LogColours::clGreen;

    QTest::newRow("plain") << QStringLiteral("abc") << QList<LogPiece>{{QStringLiteral("abc"), red}};
    QTest::newRow("empty") << QString() << QList<LogPiece>{};
    // The blank before a tag stays with the piece on its left; the tag itself leaves nothing in
    // the text.
    QTest::newRow("switch") << QStringLiteral("id <color clBlack>0245")
                            << QList<LogPiece>{{"id ", red}, {QStringLiteral("0245"), black}};
    QTest::newRow("write failure message")
        << QStringLiteral("Ошибка записи параметра <color clBlack>0246 (Server port - Port on server) <color "
                          "clBlue>в значение  - <color clBlack> 80")
        << QList<LogPiece>{{QStringLiteral("Ошибка записи параметра "), red},
                           {QStringLiteral("0246 (Server port - Port on server) "), black},
                           {QStringLiteral("в значение  - "), blue},
                           {QStringLiteral(" 80"), black}};
    QTest::newRow("capital COLOR is text")
        << QStringLiteral("a<COLOR clBlue>b") << QList<LogPiece>{{QStringLiteral("a<COLOR clBlue>b"), red}};
    QTest::newRow("name in capitals") << QStringLiteral("a<color CLBLUE>b") << QList<LogPiece>{{"a", red}, {"b", blue}};
    // With no closing bracket there is no tag, and the whole text stays one piece.
    QTest::newRow("no > anywhere") << QStringLiteral("a<color clBlue b <color x")
                                   << QList<LogPiece>{{QStringLiteral("a<color clBlue b <color x"), red}};
    // No empty piece is made between neighbouring tags; only the last colour counts for the text
    // that follows.
    QTest::newRow("two tags in a row") << QStringLiteral("a<color clRed><color clGreen>b")
                                       << QList<LogPiece>{{"a", red}, {"b", green}};
    QTest::newRow("unknown name gives black")
        << QStringLiteral("a<color clNoSuch>b") << QList<LogPiece>{{"a", red}, {"b", black}};
    QTest::newRow("name runs to the first >")
        << QStringLiteral("<color clBlue>>x") << QList<LogPiece>{{QStringLiteral(">x"), blue}};
    QTest::newRow("< that starts no tag") << QStringLiteral("<ZR720 VER 1> <colour clBlue>")
                                          << QList<LogPiece>{{QStringLiteral("<ZR720 VER 1> <colour clBlue>"), red}};
    QTest::newRow("tag at the end") << QStringLiteral("x<color clBlue>") << QList<LogPiece>{{"x", red}};
    QTest::newRow("system colour") << QStringLiteral("<color clWindowText>t") << QList<LogPiece>{{"t", black}};
}

void TestLogMarkup::parse()
{
    QFETCH(QString, text);
    QFETCH(QList<LogPiece>, pieces);
    QCOMPARE(LogMarkup::parse(text, LogColours::clRed), pieces);
}

void TestLogMarkup::colourNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<LogColour>("rgb");
    QTest::newRow("clBlack") << QStringLiteral("clBlack") << true << LogColour(0x000000);
    // Red is in the high byte: maroon is 0x800000, not 0x000080.
    QTest::newRow("clmaroon") << QStringLiteral("clmaroon") << true << LogColour(0x800000);
    QTest::newRow("clMoneyGreen") << QStringLiteral("clMoneyGreen") << true << LogColour(0xC0DCC0);
    QTest::newRow("CLSKYBLUE") << QStringLiteral("CLSKYBLUE") << true << LogColour(0xA6CAF0);
    QTest::newRow("clCream") << QStringLiteral("clCream") << true << LogColour(0xFFFBF0);
    QTest::newRow("clMedGray") << QStringLiteral("clMedGray") << true << LogColour(0xA0A0A4);
    QTest::newRow("clFuchsia") << QStringLiteral("clFuchsia") << true << LogColour(0xFF00FF);
    QTest::newRow("clBtnFace") << QStringLiteral("clBtnFace") << true << LogColour(0xF0F0F0);
    QTest::newRow("clHighlight") << QStringLiteral("clhighlight") << true << LogColour(0x0078D7);
    QTest::newRow("clNone") << QStringLiteral("clNone") << true << LogColour(0x000000);
    QTest::newRow("clDefault") << QStringLiteral("clDefault") << true << LogColour(0x000000);
    QTest::newRow("blank around") << QStringLiteral(" clBlue") << false << LogColour(0);
    // U+212A, the Kelvin sign, becomes "k" under Unicode case folding and would turn this into
    // clBlack. The name must stay unknown, so only ASCII letters may be matched without regard to
    // case.
    QTest::newRow("non-ASCII fold") << QStringLiteral("clBlac\u212A") << false << LogColour(0);
    QTest::newRow("empty") << QString() << false << LogColour(0);
}

void TestLogMarkup::colourNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(LogColour, rgb);
    // A start value that no row expects, so a known name whose colour was not stored is noticed.
    LogColour found = 0x123456;
    QCOMPARE(LogMarkup::colourFromName(name, &found), known);
    if (known)
        QCOMPARE(found, rgb);
}

// The tag has no text after it, yet it colours the line end that appendToLog() adds.
void TestLogMarkup::lineEndTakesTheLastColour()
{
    FakeLogView view;
    appendToLog(view, QStringLiteral("done<color clBlue>"), true, LogColours::clRed);
    QCOMPARE(view.appended, (QList<LogPiece>{{QStringLiteral("done"), LogColours::clRed},
                                             {QStringLiteral("\r\n"), LogColours::clBlue}}));
    QCOMPARE(view.batches, 1);
    QCOMPARE(view.openBatch, 0);
}

void TestLogMarkup::trimsOnlyPastTheLimit_data()
{
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("2000 lines stay") << 2000 << 0 << QStringLiteral("1");
    // 2001 - 1600 = 401 lines go, so the line numbered 402 becomes the first.
    QTest::newRow("2001 lines keep the last 1600") << 2001 << 401 << QStringLiteral("402");
}

void TestLogMarkup::trimsOnlyPastTheLimit()
{
    QFETCH(int, linesBefore);
    QFETCH(int, deleted);
    QFETCH(QString, firstLine);
    FakeLogView view;
    view.text = numberedLines(linesBefore);
    appendToLog(view, QStringLiteral("new"), true, LogColours::clBlack);
    QCOMPARE(view.deletedLines, deleted);
    // The limit is applied to the lines present before the write, and the new line comes on top:
    // 2000 lines become 2001 with nothing deleted, 2001 become 1601.
    QCOMPARE(view.lineCount(), linesBefore - deleted + 1);
    QCOMPARE(view.text.section(QLatin1String("\r\n"), 0, 0), firstLine);
    QVERIFY(view.text.endsWith(QLatin1String("\r\nnew\r\n")));
}

// A write with neither text nor line end adds no piece but still trims the view and scrolls it.
void TestLogMarkup::emptyWriteStillScrolls()
{
    FakeLogView view;
    view.text = numberedLines(2001);
    appendToLog(view, QString(), false, LogColours::clBlack);
    QVERIFY(view.appended.isEmpty());
    QCOMPARE(view.deletedLines, 401);
    QCOMPARE(view.scrolls, 1);
}

void TestLogMarkup::viewSinkRoutesChannels()
{
    FakeLogView general, replies;
    LogViewSink sink(&general, &replies);
    sink.write(LogChannel::General, LogKind::Reply, QStringLiteral("rx\r\n"), false);
    sink.write(LogChannel::Replies, LogKind::Sent, QStringLiteral("tx"), true);
    QCOMPARE(general.text, QStringLiteral("rx\r\n"));
    // The text and its line end share a colour and arrive as one piece.
    QCOMPARE(replies.appended, (QList<LogPiece>{{QStringLiteral("tx\r\n"), LogColours::clGreen}}));

    RecordingLogSink recorder;
    recorder.write(LogChannel::Replies, LogKind::Error, QStringLiteral("a <color clBlue>b"), true);
    recorder.write(LogChannel::Replies, LogKind::Operation, QStringLiteral("c"), false);
    QCOMPARE(recorder.plainText(LogChannel::Replies), QStringLiteral("a b\r\nc"));
    QCOMPARE(recorder.lines(LogChannel::Replies), (QStringList{"a b", "c"}));
    // Pieces of equal colour are joined across writes: "b" with its line end is blue from the tag,
    // and "c" is blue from its kind.
    QCOMPARE(recorder.pieces(LogChannel::Replies), (QList<LogPiece>{{QStringLiteral("a "), LogColours::clRed},
                                                                    {QStringLiteral("b\r\nc"), LogColours::clBlue}}));
}

// The view is a plain object, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestLogMarkup)
#include "tst_logmarkup.moc"
