/*
 * Runs checked writes, backups and retried bulk transfers against a virtual tracker, then compares
 * what the document, the device and the backup file hold. Each test gives the document and the
 * tracker different values, so a value found later shows which side it came from. The harness owns
 * the engine, the tracker and the logs, and is rebuilt for each test function and data row, so
 * settings and silent ids never carry over. Tracker behaviour has to be arranged before the
 * operation runs, because the run calls return finished results that the checks then read.
 */
#include "device/CheckedWrite.h"
#include "device/ConfigBackup.h"
#include "device/CopyReader.h"
#include "device/DeviceIdentifier.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "support/EngineHarness.h"
#include "support/VerifyOutcome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zr;
using namespace zr::test;

// The retry tests pass this enum through addColumn and QFETCH, which look their types up by
// metatype.
Q_DECLARE_METATYPE(zr::BulkTransfer::Operation)

namespace {

// Takes the first two entries of each row as id and value. A row needs at least two, since at()
// does not accept an index past the end.
QList<QPair<QString, QString>> pairsOf(const QList<QStringList>& params)
{
    QList<QPair<QString, QString>> pairs;
    for (const QStringList& p : params)
        pairs.append({p.at(0), p.at(1)});
    return pairs;
}

// Keeps the order in which the verifier listed the mismatches, so comparing with a plain id list
// checks the order too.
QStringList mismatchIds(const WriteVerifier::Result& result)
{
    QStringList ids;
    for (const auto& m : result.mismatches)
        ids.append(m.id);
    return ids;
}

// Every parameter's value, in document order, as "id=value".
QStringList valuesOf(const ConfigDocument& document)
{
    // An id that occurs more than once in the document gives more than one entry here; callers
    // that need each id once have to drop the repeats themselves.
    QStringList values;
    ConfigDocument::collectParams(document.rootElement(), values);
    return values;
}

} // namespace

class TestWriteSteps final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineHarness> h;

private Q_SLOTS:
    void init()
    {
        // Runs before every test function and every data row. If opening fails, the failed check
        // in init() keeps the test body from running on a harness that isn't open.
        h = std::make_unique<EngineHarness>();
        QVERIFY(h->open());
    }
    void cleanup() { h.reset(); }

    void verification_data()
    {
        // The same list sets up the device and is the expected result: the ids it keeps stale are
        // exactly the mismatches the verification must report.
        QTest::addColumn<QStringList>("staleIds");
        QTest::newRow("honest device") << QStringList();
        QTest::newRow("confirms and keeps the old value")
            << QStringList{QStringLiteral("0002"), QStringLiteral("0005")};
    }

    void verification()
    {
        QFETCH(QStringList, staleIds);
        h->setDocument(numberedParams(6));
        // The device starts at 100 + i while the document holds i, so a kept old value can't pass
        // for a written one: 0002 is sent as 2 and, if stale, read back as 102.
        QList<QPair<QString, QString>> old;
        for (int i = 1; i <= 6; ++i)
            old.append({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(100 + i)});
        h->tracker.setParameters(old);
        h->tracker.setStaleWriteIds(staleIds);

        CheckedWrite write(h->engine);
        const CheckedWrite::Result result = runChecked(write, h->context.document().rootElement(), {{}, {}, true});
        QVERIFY(result.started);
        QVERIFY(result.unconfirmedIds.isEmpty()); // every write was confirmed
        QVERIFY(result.verified);
        // A confirmed write proves nothing about the stored value. The stale ids were all
        // confirmed above, so only the read-back can reveal them.
        QCOMPARE(mismatchIds(result.verification), staleIds);
        QCOMPARE(result.verification.ok(), staleIds.isEmpty());
        QCOMPARE(result.verification.checked, 6);
        for (const auto& m : result.verification.mismatches) {
            QCOMPARE(m.sent, QString::number(m.id.toInt()));
            QCOMPARE(m.read, QString::number(100 + m.id.toInt()));
            QCOMPARE(m.name, QStringLiteral("P") + m.id);
        }
        // The read-back went into a copy: the document still holds what was written.
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(h->documentValue(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))), QString::number(i));
        // Neither the write nor the read-back may mark the document as changed.
        QVERIFY(!h->context.documentModified());
    }

    void backupKeepsThePreviousValuesAndRestoresThem()
    {
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR740, h->context.document()).ok());
        // Device and document start from the same template, so they share their ids; varying the
        // device's values then makes the old state distinguishable from the one about to be
        // written.
        h->tracker.loadParameters(h->context.document().rootElement());
        h->tracker.varyValues();
        h->tracker.setImei(QStringLiteral("356938035640001"));
        // Has to be taken before the write, which overwrites these values in the tracker. It is
        // the reference for what the backup must contain.
        QStringList before;
        for (const QString& id : h->tracker.ids())
            before.append(id + QLatin1Char('=') + h->tracker.value(id));

        DeviceIdentifier identifier(h->engine);
        // The IMEI comes from the device's answer and not from the constant above, and it then
        // names the backup's folder.
        const DeviceIdentifier::Identity identity = identify(identifier, 3000);
        QCOMPARE(identity.imei, QStringLiteral("356938035640001"));
        QCOMPARE(identity.deviceType, int(DeviceCatalogue::kZR740));

        QTemporaryDir folder;
        CheckedWrite write(h->engine);
        const CheckedWrite::Result result =
            runChecked(write, h->context.document().rootElement(), {folder.path(), identity.imei, true});
        ZR_VERIFY_OK(result.backup);
        QVERIFY(result.verification.ok());
        // The file lies in a subfolder named after the IMEI, directly under the chosen folder.
        QCOMPARE(QFileInfo(result.backup.value()).dir().path(), folder.filePath(identity.imei));
        QVERIFY(QFileInfo(result.backup.value()).fileName().endsWith(QLatin1String(".cf740")));
        // The name starts with date and time as eight digits, a hyphen and six digits, for example
        // 20261216-180509.
        QVERIFY(
            QFileInfo(result.backup.value()).fileName().contains(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}"))));
        // The device now holds the document's values; the backup the ones from before.
        for (const QString& item : valuesOf(h->context.document()))
            QCOMPARE(item.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') +
                         h->tracker.value(item.section(QLatin1Char('='), 0, 0)),
                     item);
        ConfigDocument backup;
        QVERIFY(ConfigFileReader::readFile(result.backup.value(), backup).ok());
        // A parameter listed in several places of the document yields the same "id=value" text
        // each time, so the repeats are dropped before comparing.
        QStringList backedUp = valuesOf(backup);
        backedUp.removeDuplicates();
        // Rebuilds each backed-up entry from the values noted before the write. The pattern is
        // anchored as "^id=", so one id can't match inside another entry, and section('=', 1)
        // keeps everything after the first '=', even if the value contains another one. An id
        // missing from the notes gets an empty value.
        QStringList expected;
        for (const QString& item : backedUp)
            expected.append(item.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') +
                            before
                                .filter(QRegularExpression(QLatin1Char('^') + item.section(QLatin1Char('='), 0, 0) +
                                                           QLatin1Char('=')))
                                .value(0)
                                .section(QLatin1Char('='), 1));
        QCOMPARE(backedUp, expected);

        // Restoring: the backup written back, then read back into a copy, gives the same bytes.
        QFile file(result.backup.value());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes are the reference for the round trip below.
        const QByteArray bytes = file.readAll();
        // Loads the backup over the open document, so writeAll() now sends the previous values
        // back to the device.
        QVERIFY(ConfigFileReader::readFile(result.backup.value(), h->context.document()).ok());
        const BulkTransfer::Outcome restored = h->writeAll();
        QVERIFY(restored.failedIds.isEmpty());
        // Reading into a copy matters here: the document already holds the backup's values, so
        // only a separate copy shows what the device really returned. An unanswered id would leave
        // the comparison without a device value, hence the check first.
        const CopyReader::Result readBack = readCopy(h->bulk, h->context, h->context.document().rootElement());
        QVERIFY(readBack.unansweredIds.isEmpty());
        QCOMPARE(ConfigFileWriter::toBytes(*readBack.copy).value(), bytes);
    }

    void failedBackupStopsTheWrite_data()
    {
        // Each row breaks the backup in a different place: at creating its folder, or at reading
        // the device.
        QTest::addColumn<bool>("folderIsFile");
        QTest::addColumn<QStringList>("silentIds");
        QTest::newRow("folder cannot be made") << true << QStringList();
        QTest::newRow("device leaves a parameter unanswered") << false << QStringList{QStringLiteral("0003")};
    }

    void failedBackupStopsTheWrite()
    {
        QFETCH(bool, folderIsFile);
        QFETCH(QStringList, silentIds);
        h->setDocument(numberedParams(4));
        h->tracker.setParameters(pairsOf(numberedParams(4)));
        h->tracker.setSilentIds(silentIds);
        QTemporaryDir dir;
        QString folder = dir.filePath(QStringLiteral("backups"));
        // An ordinary file under the folder's name makes it impossible to create that directory.
        // The file stays on disk when the QFile goes out of scope.
        if (folderIsFile) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        CheckedWrite write(h->engine);
        const CheckedWrite::Result result = runChecked(write, h->context.document().rootElement(), {folder, {}, false});
        QVERIFY(!result.backup);
        QVERIFY(!result.backup.error().isEmpty());
        // A write without its backup must not begin. The tracker's received lines confirm this
        // independently of the result: no setparam reached the device, and the operator is told of
        // the cancellation exactly once.
        QVERIFY(!result.started);
        QVERIFY(h->tracker.receivedLines().filter(QStringLiteral("setparam")).isEmpty());
        QVERIFY(h->replies().filter(QStringLiteral("Запись отменена")).size() == 1);
    }

    // Workers of a provisioning back up at the same time, and devices that give no IMEI (or the
    // same one) share a folder: a name another backup took while this device was being read
    // stays that backup's.
    void backupNeverReplacesAFileMadeDuringTheRead()
    {
        h->setDocument(numberedParams(4));
        h->tracker.setParameters(pairsOf(numberedParams(4)));
        // A fixed time makes the backup's name predictable, so the test can occupy that very name.
        const QDateTime when(QDate(2026, 12, 16), QTime(18, 5, 9), Qt::UTC);
        QTemporaryDir dir;
        // Nothing exists in the folder yet, so this is the plain name without a number, the one
        // the backup would pick first.
        const QString taken =
            ConfigBackup::backupPath(dir.path(), QString(), ConfigBackup::fileExtension(h->context.document()), when);
        const QByteArray other("the backup of another device");
        // The first line the tracker receives marks the moment when the read is under way but its
        // result is not yet saved. Single-shot, because creating the file a second time would
        // fail.
        connect(
            &h->tracker, &VirtualTracker::lineReceived, this,
            [&] {
                QFile file(taken);
                QVERIFY(QDir().mkpath(QFileInfo(taken).absolutePath()));
                // NewOnly fails if the file already exists, so this also proves that the backup
                // had not created its file before the read.
                QVERIFY(file.open(QIODevice::NewOnly));
                QCOMPARE(file.write(other), other.size());
            },
            Qt::SingleShotConnection);

        ConfigBackup backup(h->engine.bulk(), h->context, h->engine.link().logSink());
        // Gets the same folder, empty IMEI and time as the path above, so both backups compete for
        // one name.
        const Result<QString> saved =
            saveBackup(backup, h->context.document().rootElement(), dir.path(), QString(), when);
        ZR_VERIFY_OK(saved);
        QVERIFY(QFileInfo::exists(taken));
        QVERIFY2(saved.value() != taken, qPrintable(saved.value()));
        QFile first(taken);
        QVERIFY(first.open(QIODevice::ReadOnly));
        // The other backup must be untouched byte for byte, and this device's values must be
        // complete in the file under the other name.
        QCOMPARE(first.readAll(), other);
        ConfigDocument copy;
        QVERIFY(ConfigFileReader::readFile(saved.value(), copy).ok());
        QCOMPARE(valuesOf(copy), valuesOf(h->context.document()));
    }

    void backupPathWithoutImei()
    {
        const QDateTime when(QDate(2026, 12, 16), QTime(18, 5, 9), Qt::UTC);
        QTemporaryDir dir;
        const QString path = ConfigBackup::backupPath(dir.path(), QString(), QStringLiteral("cflumo"), when);
        // An empty IMEI puts the file into the shared folder unknown-imei.
        QCOMPARE(path, dir.filePath(QStringLiteral("unknown-imei/20261216-180509.cflumo")));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // An empty file is enough to occupy the name; the next call for the same second then adds
        // "-2" before the extension.
        QFile taken(path);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QCOMPARE(ConfigBackup::backupPath(dir.path(), QString(), QStringLiteral("cflumo"), when),
                 dir.filePath(QStringLiteral("unknown-imei/20261216-180509-2.cflumo")));
        // The IMEI becomes a folder name, so "../x" is reduced to "x" and the path stays below the
        // chosen folder.
        QCOMPARE(ConfigBackup::backupPath(dir.path(), QStringLiteral("../x"), QStringLiteral("cf740"), when),
                 dir.filePath(QStringLiteral("x/20261216-180509.cf740")));
    }

    void retries_data()
    {
        QTest::addColumn<BulkTransfer::Operation>("operation");
        QTest::addColumn<int>("retries");
        // More than one line in flight must not change which ids are retried or the order of the
        // retries.
        QTest::addColumn<int>("inFlight");
        QTest::newRow("read, no retries") << BulkTransfer::Operation::Read << 0 << 1;
        QTest::newRow("read, one retry") << BulkTransfer::Operation::Read << 1 << 1;
        QTest::newRow("write, no retries") << BulkTransfer::Operation::Write << 0 << 1;
        QTest::newRow("write, two retries") << BulkTransfer::Operation::Write << 2 << 1;
        QTest::newRow("read, no retries, 3 in flight") << BulkTransfer::Operation::Read << 0 << 3;
        QTest::newRow("read, one retry, 3 in flight") << BulkTransfer::Operation::Read << 1 << 3;
        QTest::newRow("write, two retries, 2 in flight") << BulkTransfer::Operation::Write << 2 << 2;
    }

    void retries()
    {
        QFETCH(BulkTransfer::Operation, operation);
        QFETCH(int, retries);
        QFETCH(int, inFlight);
        const bool reading = operation == BulkTransfer::Operation::Read;
        // With these settings seven parameters go out as two lines, which the line counts below
        // rely on.
        h->bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
        h->setDocument(numberedParams(7));
        // The device holds 91 to 97 against 1 to 7 in the document, so 92 for 0002 can only come
        // from a read and 2 only from a write.
        QList<QPair<QString, QString>> held;
        for (int i = 1; i <= 7; ++i)
            held.append({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("9%1").arg(i)});
        h->tracker.setParameters(held);
        // Both in one line, so the test waits out one allowance, not two.
        const QStringList silent{QStringLiteral("0002"), QStringLiteral("0003")};
        // These ids ignore the first request and answer the second, so a single retry is enough to
        // recover them.
        h->tracker.setSilentOnceIds(silent);
        h->engine.retry().setRetries(retries);

        const BulkTransfer::Outcome outcome = reading ? h->readAll() : h->writeAll();
        QVERIFY(outcome.started);
        QStringList lines;
        for (const auto& sent : h->bulk.sentLines())
            lines.append(sent.line);
        if (retries == 0) {
            // Exactly the ordinary operation: its two lines, its report and its substitutes.
            QCOMPARE(lines.size(), 2);
            QCOMPARE(outcome.failedIds, silent);
            QVERIFY(h->replies().filter(QStringLiteral("Повторный запрос")).isEmpty());
            // A read that gets no answer stores the substitute 0 in the document, not the device's
            // 92.
            if (reading)
                QCOMPARE(h->documentValue(QStringLiteral("0002")), QStringLiteral("0"));
            return;
        }
        QVERIFY(outcome.failedIds.isEmpty());
        QCOMPARE(h->engine.retry().recoveredIds(), silent);
        // Each retry line carries a single id, unlike the ordinary lines. Even with two retries
        // allowed there are just two such lines, because both ids answer in the first round;
        // mid(2) skips the two ordinary lines.
        const QStringList retried =
            reading ? QStringList{QStringLiteral("getparam 0002;"), QStringLiteral("getparam 0003;")}
                    : QStringList{QStringLiteral("setparam 0002 2;"), QStringLiteral("setparam 0003 3;")};
        QCOMPARE(lines.mid(2), retried);
        if (reading) {
            QCOMPARE(h->documentValue(QStringLiteral("0002")), QStringLiteral("92"));
            QCOMPARE(h->documentValue(QStringLiteral("0003")), QStringLiteral("93"));
        } else {
            QCOMPARE(h->tracker.value(QStringLiteral("0002")), QStringLiteral("2"));
            QCOMPARE(h->tracker.value(QStringLiteral("0003")), QStringLiteral("3"));
        }
        // Recovered ids count as successes, so the closing message about errors must not appear.
        QVERIFY(h->replies().filter(QStringLiteral("Были ошибки")).isEmpty());
    }

    // An id that never answers is asked once per round, then substituted and reported as without
    // retries; the one that answered on its second asking is not. Two retry lines in flight.
    void retriesEndWithTheOrdinaryReport()
    {
        // Four parameters fit into one line here, so everything after the first sent line is a
        // retry.
        h->bulk.setSettings(BulkSettings{3, 250, 10, 2});
        h->setDocument(numberedParams(4));
        h->tracker.setParameters(pairsOf(numberedParams(4)));
        h->tracker.setSilentIds({QStringLiteral("0003")});
        h->tracker.setSilentOnceIds({QStringLiteral("0004")});
        h->engine.retry().setRetries(2);

        const BulkTransfer::Outcome outcome = h->readAll();
        QCOMPARE(outcome.failedIds, QStringList{QStringLiteral("0003")});
        QCOMPARE(h->engine.retry().recoveredIds(), QStringList{QStringLiteral("0004")});
        QStringList retried;
        for (const auto& sent : h->bulk.sentLines().mid(1))
            retried.append(sent.line);
        // Round one asks 0003 and 0004, and 0004 answers; round two asks only 0003. With the
        // original request, 0003 is asked three times.
        QCOMPARE(retried, (QStringList{QStringLiteral("getparam 0003;"), QStringLiteral("getparam 0004;"),
                                       QStringLiteral("getparam 0003;")}));
        QCOMPARE(h->documentValue(QStringLiteral("0003")), QStringLiteral("0"));
        // Three unanswered requests still give one error message, since the report waits until the
        // retries are used up.
        QCOMPARE(h->replies().filter(QStringLiteral("Ошибка получения параметра")).size(), 1);
    }

    void retriesAfterARestart_data()
    {
        QTest::addColumn<BulkTransfer::Operation>("operation");
        QTest::newRow("read") << BulkTransfer::Operation::Read;
        QTest::newRow("write") << BulkTransfer::Operation::Write;
    }

    // A device that restarted during the operation wants the password again: the retries are
    // unlocked with it, so the ids it refused meanwhile are asked and answered.
    void retriesAfterARestart()
    {
        QFETCH(BulkTransfer::Operation, operation);
        const bool reading = operation == BulkTransfer::Operation::Read;
        h->bulk.setSettings(BulkSettings{0, 250, 10});
        h->setDocument(numberedParams(3));
        h->tracker.setParameters({{"0001", "91"}, {"0002", "92"}, {"0003", "93"}});
        bool restarted = false;
        // The leading space matches the id in both "getparam 0003;" and "setparam 0003 3;". The
        // flag limits this to one restart: the retry line contains the id as well and would
        // otherwise lock the device again.
        QObject::connect(&h->tracker, &VirtualTracker::lineReceived, &h->tracker, [&](const QString& line) {
            if (!restarted && line.contains(QLatin1String(" 0003"))) {
                restarted = true;
                h->tracker.forgetPassword();
            }
        });
        h->engine.retry().setRetries(1);

        const BulkTransfer::Outcome outcome = reading ? h->readAll() : h->writeAll();
        QVERIFY(restarted);
        QVERIFY(outcome.failedIds.isEmpty());
        // Only 0003 was refused; the ids before it were handled while the password still held.
        QCOMPARE(h->engine.retry().recoveredIds(), QStringList{QStringLiteral("0003")});
        if (reading)
            QCOMPARE(h->documentValue(QStringLiteral("0003")), QStringLiteral("93"));
        else
            QCOMPARE(h->tracker.value(QStringLiteral("0003")), QStringLiteral("3"));
    }

    void stoppedOperationIsNotRetried()
    {
        h->setDocument(numberedParams(4));
        h->tracker.setParameters(pairsOf(numberedParams(4)));
        // The silent id would give the retries something to do, so their absence is due to the
        // cancel.
        h->tracker.setSilentIds({QStringLiteral("0001")});
        h->engine.retry().setRetries(3);
        // Cancels as soon as the first line is out. A retry would show up as a second sent line.
        QObject::connect(&h->bulk, &BulkTransfer::lineSent, &h->bulk, [this] { h->bulk.cancel(); });
        const BulkTransfer::Outcome outcome = h->readAll();
        QVERIFY(outcome.stopped);
        QCOMPARE(h->bulk.sentLines().size(), 1);
    }

    void skipEqual_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QStringList>("differing");
        QTest::newRow("backup, two differ") << true << QStringList{QStringLiteral("0003"), QStringLiteral("0006")};
        QTest::newRow("read into a copy, two differ")
            << false << QStringList{QStringLiteral("0003"), QStringLiteral("0006")};
        // With nothing to send the operation still counts as started, and the read-back still
        // checks all eight parameters.
        QTest::newRow("read into a copy, none differs") << false << QStringList();
    }

    // Only the parameters whose value in the device differs from the file's are sent; the
    // read-back checks every one of them.
    void skipEqual()
    {
        QFETCH(bool, backup);
        QFETCH(QStringList, differing);
        const QList<QStringList> params = numberedParams(8);
        h->setDocument(params);
        QList<QPair<QString, QString>> held = pairsOf(params);
        // The binding refers to the pairs in the list, so the append changes them in place: 0003
        // becomes 30 on the device while the document keeps 3.
        for (auto& [id, value] : held)
            if (differing.contains(id))
                value += QStringLiteral("0");
        h->tracker.setParameters(held);
        // Only the lines of the checked write itself may be counted below.
        h->tracker.clearReceivedLines();

        QTemporaryDir folder;
        CheckedWrite write(h->engine);
        CheckedWrite::Options options;
        // An empty folder means no backup, so the current values have to be read into a copy to
        // find the differences.
        options.backupFolder = backup ? folder.path() : QString();
        options.imei = QStringLiteral("356938035640001");
        options.skipEqual = true;
        const CheckedWrite::Result result = runChecked(write, h->context.document().rootElement(), options);
        QVERIFY(result.started);
        QVERIFY(!result.stopped);
        QCOMPARE(bool(result.backup), backup);
        QCOMPARE(result.parameters, 8);
        // The result tells the parameters covered from those sent: 8 and 2 when two differ, 8 and
        // 0 when none does.
        QCOMPARE(result.sent, int(differing.size()));
        QVERIFY(result.unconfirmedIds.isEmpty());
        QVERIFY(result.verified);
        QVERIFY(result.verification.ok());
        QCOMPARE(result.verification.checked, 8);
        QStringList written;
        for (const QString& line : h->tracker.receivedLines())
            if (line.startsWith(QLatin1String("setparam")))
                written.append(line);
        // The differing parameters share one line, "setparam 0003 3;setparam 0006 6;", and no line
        // at all is expected when nothing differs. toInt() reads the id as decimal, which gives
        // the document's value.
        QStringList expected;
        for (const QString& id : differing)
            expected.append(QStringLiteral("setparam %1 %2;").arg(id).arg(id.toInt()));
        QCOMPARE(written, expected.isEmpty() ? QStringList() : QStringList{expected.join(QString())});
        for (const QStringList& p : params)
            QCOMPARE(h->tracker.value(p.at(0)), p.at(1));
    }

    // Through a buffer that loses lines sent ahead, a checked write at auto requests in flight ends
    // with every value right; the read-back starts within the limit the backup's read found, so
    // only the backup and the write lose a line to find their limits.
    void autoCheckedWriteThroughASmallBuffer()
    {
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, h->context.document()).ok());
        QVERIFY(h->tracker.setModel(QStringLiteral("Lumo")));
        QVERIFY(h->tracker.loadTemplate());
        h->tracker.varyValues();
        h->tracker.setBaudRate(115200);
        // The small buffer is what makes lines sent ahead get lost, so the automatic limit has
        // something to find.
        h->tracker.setReceiveBuffer(128);
        h->bulk.setSettings(BulkSettings{3, 250, 10, BulkSettings::kAutoInFlight});
        // The messages counted below must come from this checked write alone.
        h->log.clear();
        QTemporaryDir folder;
        CheckedWrite write(h->engine);
        const CheckedWrite::Result result =
            runChecked(write, h->context.document().rootElement(), {folder.path(), QStringLiteral("1"), true});
        ZR_VERIFY_OK(result.backup);
        QVERIFY(result.unconfirmedIds.isEmpty());
        QVERIFY(result.write.mismatches.isEmpty());
        QVERIFY(result.verified);
        QVERIFY(result.verification.ok());
        // Makes sure that bytes really were lost; otherwise the correct values would prove nothing
        // about recovery.
        QVERIFY(h->tracker.bytesLost() > 0);
        QCOMPARE(h->replies().filter(QStringLiteral("получила не все ответы")).size(), 2);
        // The template may list an id more than once, while the device holds one value for it;
        // only the first occurrence is compared.
        QStringList seen;
        for (const QString& item : valuesOf(h->context.document())) {
            const QString id = item.section(QLatin1Char('='), 0, 0);
            if (seen.contains(id))
                continue;
            seen.append(id);
            QCOMPARE(h->tracker.value(id), item.section(QLatin1Char('='), 1));
        }
    }
};

// Runs with an event loop but without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestWriteSteps)
#include "tst_writesteps.moc"
