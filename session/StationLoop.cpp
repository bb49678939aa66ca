#include "session/StationLoop.h"

#include "device/DeviceEngine.h"

namespace zr::session {

StationLoop::StationLoop(DeviceEngine& engine, const UnitPlan& plan, const Options& options, QObject* parent)
    : QObject(parent), m_engine(engine), m_plan(plan), m_options(options), m_round(engine, plan), m_identifier(engine)
{
}

StationLoop::~StationLoop() = default;

void StationLoop::setPortName(const QString& port)
{
    m_port = port;
}

void StationLoop::start() {}
void StationLoop::stop() {}

} // namespace zr::session
