#include "session/UnitRound.h"

#include "device/DeviceEngine.h"

namespace zr::session {

UnitRound::UnitRound(DeviceEngine& engine, const UnitPlan& plan, QObject* parent)
    : QObject(parent), m_engine(engine), m_plan(plan), m_identifier(engine), m_write(engine)
{
}

UnitRound::~UnitRound() = default;

void UnitRound::start() {}
void UnitRound::start(const DeviceIdentifier::Identity&) {}
void UnitRound::cancel() {}

QString UnitRound::sha256Of(const ConfigDocument&)
{
    return {};
}

} // namespace zr::session
