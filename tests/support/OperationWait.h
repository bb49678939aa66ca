/*
 * Turns the device operations' signals into blocking calls for tests: a helper starts an
 * operation, runs a local event loop until the finished signal or a time limit, and returns the
 * result. waitForSignal() does the waiting for the others. Where the signal carries the result, a
 * further connection stores it in a local variable; it is cut before returning, because its lambda
 * refers to that variable.
 */
#pragma once

#include "device/BulkTransfer.h"
#include "device/CheckedWrite.h"
#include "device/CommandExchange.h"
#include "device/ConfigBackup.h"
#include "device/CopyReader.h"
#include "device/DeviceIdentifier.h"

#include <QObject>
#include <QTestEventLoop>
#include <optional>

namespace zr::test {

// The tests' own wait for an operation: start() is called with the signal already watched (an
// operation may finish inside it); false from start() means nothing will follow. Bounded.
template <typename Sender, typename Signal, typename Start>
bool waitForSignal(Sender* sender, Signal signal, Start start, int timeoutMs = 120000)
{
    bool done = false;
    QTestEventLoop loop;
    const QMetaObject::Connection c = QObject::connect(sender, signal, &loop, [&] {
        done = true;
        loop.exitLoop();
    });
    // start() runs first, so done is tested after any signal sent inside it; entering the loop
    // then would wait out the whole limit for a signal already past.
    if (start() && !done)
        loop.enterLoopMSecs(timeoutMs);
    QObject::disconnect(c);
    // False covers both a refused start and an expired limit.
    return done;
}

inline BulkTransfer::Outcome runBulk(BulkTransfer& bulk, BulkTransfer::Operation operation, ConfigElement* root)
{
    BulkTransfer::Outcome outcome;
    // Connected before the start, so an outcome delivered inside start() is kept. If none arrives,
    // the default-constructed one is returned.
    const QMetaObject::Connection c =
        QObject::connect(&bulk, &BulkTransfer::finished, [&](const BulkTransfer::Outcome& o) { outcome = o; });
    waitForSignal(&bulk, &BulkTransfer::finished, [&] { return bulk.start(operation, root); });
    QObject::disconnect(c);
    return outcome;
}

inline CopyReader::Result readCopy(BulkTransfer& bulk, DeviceContext& context, ConfigElement* root)
{
    CopyReader reader(bulk, context);
    waitForSignal(&reader, &CopyReader::finished, [&] {
        reader.start(root);
        // Nothing from start() is checked here, so the wait ends only with the signal or the
        // default limit of 120000 ms.
        return true;
    });
    return reader.takeResult();
}

inline DeviceIdentifier::Identity identify(DeviceIdentifier& identifier, int timeoutMs)
{
    DeviceIdentifier::Identity identity;
    const QMetaObject::Connection c = QObject::connect(&identifier, &DeviceIdentifier::finished,
                                                       [&](const DeviceIdentifier::Identity& i) { identity = i; });
    waitForSignal(&identifier, &DeviceIdentifier::finished, [&] {
        // timeoutMs goes to the identifier alone; the wait around it keeps its own default limit.
        identifier.start(timeoutMs);
        return true;
    });
    QObject::disconnect(c);
    return identity;
}

inline Result<QString> saveBackup(ConfigBackup& backup, ConfigElement* root, const QString& folder, const QString& imei,
                                  const QDateTime& when)
{
    // This failure stands if no signal comes in time, so the caller gets an error and not an empty
    // file name.
    Result<QString> file = Failure{QStringLiteral("no answer")};
    const QMetaObject::Connection c =
        QObject::connect(&backup, &ConfigBackup::finished, [&](const Result<QString>& f) { file = f; });
    waitForSignal(&backup, &ConfigBackup::finished, [&] {
        backup.start(root, folder, imei, when);
        return true;
    });
    QObject::disconnect(c);
    return file;
}

inline CheckedWrite::Result runChecked(CheckedWrite& write, ConfigElement* root, const CheckedWrite::Options& options)
{
    waitForSignal(&write, &CheckedWrite::finished, [&] {
        write.start(root, options);
        return true;
    });
    // The result is read from the object itself, so no second connection is needed.
    return write.result();
}

// A command exchange run to its end; nothing when it did not start or did not end in time.
template <typename Start>
std::optional<CommandExchange::Outcome> runCommand(CommandExchange& exchange, Start start, int timeoutMs = 10000)
{
    std::optional<CommandExchange::Outcome> outcome;
    const QMetaObject::Connection c = QObject::connect(&exchange, &CommandExchange::finished,
                                                       [&](const CommandExchange::Outcome& o) { outcome = o; });
    // Here the caller's start decides: if it returns false, the wait is skipped and the optional
    // stays empty.
    waitForSignal(&exchange, &CommandExchange::finished, start, timeoutMs);
    QObject::disconnect(c);
    return outcome;
}

} // namespace zr::test
