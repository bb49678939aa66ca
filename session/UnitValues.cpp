#include "session/UnitValues.h"

#include "document/ConfigDocument.h"

namespace zr::session {

Result<UnitValues> UnitValues::load(const QString&, const ConfigDocument&)
{
    return Failure{QString()};
}

Result<UnitValues> UnitValues::parse(const QByteArray&, const QString&, const ConfigDocument&)
{
    return Failure{QString()};
}

QList<UnitValues::Problem> UnitValues::check(const QByteArray&, const ConfigDocument&)
{
    return {};
}

UnitValues::Previous UnitValues::applyTo(const QString&, ConfigDocument&) const
{
    return {};
}

void UnitValues::restore(const Previous&, ConfigDocument&) {}

} // namespace zr::session
