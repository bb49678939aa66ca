#pragma once

#include "document/DeviceCatalogue.h"

#include <QString>

// A tracker model that exists only as test data: its catalogue rows below and its template in
// fixtures/model_fixture.qrc, which a test lists among its sources. Adding it must be all it
// takes for the window, the command line and the catalogue's own checks to serve it.
inline int addFixtureModel()
{
    // The resource is compiled into the test executable; this registers it there.
    Q_INIT_RESOURCE(model_fixture);
    using namespace zr;
    return DeviceCatalogue::addModel(
        DeviceModel{0, QStringLiteral("ZR990"), QStringLiteral("ZR990"), QStringLiteral("RC_ZR990"),
                    QStringLiteral("Default_ZR990"), QStringLiteral("zr990"), QStringLiteral("ZR990 Config Files"),
                    QStringLiteral("cf990")},
        {VersionReply{0, QStringLiteral(R"(^<ZR990 FW (.+)>\r\n)"), QStringLiteral("<ZR990 FW "), true,
                      ReplyPart::WholeTrimmed, ReplyPart::Group1}},
        {TrackerIdentity{QStringLiteral("ZR990"), {}, 0, QStringLiteral("<ZR990 FW %1>"), QStringLiteral("9.9.0")}});
}
