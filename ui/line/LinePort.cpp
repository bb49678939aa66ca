#include "ui/line/LinePort.h"

#include "base/LogSink.h"
#include "device/BulkTransfer.h"
#include "device/CopyReader.h"
#include "device/SerialLink.h"
#include "device/UnansweredRetry.h"

#include <QFileInfo>
#include <QSysInfo>

namespace zr {

// The engine's log of one port: the tile and the results say what happened to each unit, and a
// line of several ports has no single log view to write into.
class LinePort::QuietLog final : public LogSink
{
public:
    void write(LogChannel, LogKind, const QString&, bool) override {}
};

LinePort::LinePort(const Setup& setup, QObject* parent)
    : QObject(parent), m_port(setup.port), m_log(std::make_unique<QuietLog>()),
      m_engine(std::make_unique<DeviceEngine>(m_context, *m_log))
{
    // The engine's operations work on its context's document: each port's copy of the file lives there.
    if (setup.configuration)
        CopyReader::copyDocument(*setup.configuration, m_context.document());
    SerialLink& link = m_engine->link();
    link.setPortName(setup.port);
    link.setBaudRate(setup.baudRate);
    m_engine->setPassword(setup.password);
    m_engine->bulk().setSettings(
        BulkSettings{setup.paramsCount, setup.paramsLen, setup.waitTime, setup.requestsInFlight});
    m_engine->retry().setRetries(setup.retries);

    session::UnitPlan plan;
    plan.document = &m_context.document();
    plan.configFile = setup.configFile;
    plan.unitValues = setup.unitValues;
    plan.backupFolder = setup.backupFolder;
    plan.verify = setup.verify;
    session::StationLoop::Options options;
    options.station = setup.station;
    options.pollMs = setup.pollMs;
    options.keepJournal = true;
    options.journal = setup.journal;
    options.stationName = QSysInfo::machineHostName();
    options.configFileName = QFileInfo(setup.configFile).fileName();
    m_loop = std::make_unique<session::StationLoop>(*m_engine, plan, options);
    m_loop->setPortName(setup.port);
}

LinePort::~LinePort()
{
    m_loop.reset();
    if (m_engine->link().isConnected())
        m_engine->link().closePort();
}

void LinePort::start()
{
    m_loop->start();
}

void LinePort::stop()
{
    m_loop->stop();
}

bool LinePort::isRunning() const
{
    return m_loop->isRunning();
}

} // namespace zr
