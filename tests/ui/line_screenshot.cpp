// Draws the production-line window on three virtual trackers (one written, one of another model,
// one without a row in the units' values) and saves two PNG pictures for the README: during the
// round (the written unit's tile halfway through its write) and after it.
// Usage: line_screenshot DURING.png AFTER.png [ru|en]; QT_SCALE_FACTOR=2 draws at twice the scale.
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/ConfigNames.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/Language.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "ui/line/LinePort.h"
#include "ui/line/LineRun.h"
#include "ui/line/LineWindow.h"
#include "ui/line/ShiftResultsModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zr;

// Sets up files, trackers and settings first, then lets signals drive the run. The exit status
// tells how it ended: 1 for missing arguments, 2 for a failed setup step, 3 for a warning at start
// or a run that ended before three results, 4 for a picture not taken or not saved, 5 for the time
// limit.
int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: line_screenshot DURING.png AFTER.png [ru|en]\n");
        return 1;
    }
    // Declared before the other objects, so it is destroyed after them: the links, the
    // configuration and the backups stay in place while the window lives.
    QTemporaryDir home;
    qputenv(AppPaths::HomeVariable, home.path().toUtf8());
    qputenv("ZRCONFIG_NO_KEYRING", "1");
    QApplication app(argc, argv);
    Language::apply(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString::fromLatin1(Language::Russian));

    // The file: the ZR740 template; the units' values give the first unit its own APN-like number.
    ConfigDocument document;
    if (!DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR740, document).ok())
        return 2;
    QString unitId;
    // Makes the document valid and finds a parameter for the units' file in one pass. A value that
    // fails validation becomes the parameter's own minimum.
    visitInDocumentOrder(document.rootElement(), [&unitId](ConfigElement* e) {
        if (!e->hasAttribute(xml::ParamNum))
            return;
        if (!validateParamValue(e, e->attribute(xml::ParamValue)))
            e->setAttribute(xml::ParamValue, e->attribute(xml::ParamMin));
        // The first match wins. Text parameters are passed over, and so are those whose minimum
        // equals the maximum, as they allow one value only.
        if (unitId.isEmpty() && e->attribute(xml::ParamType) != QLatin1String("string") &&
            e->attribute(xml::ParamMin) != e->attribute(xml::ParamMax))
            unitId = e->attribute(xml::ParamNum).toUpper();
    });
    const QString config = home.filePath(QStringLiteral("fleet.cf740"));
    const QString units = home.filePath(QStringLiteral("units.csv"));
    QFile unitsFile(units);
    if (!ConfigFileWriter::writeFile(document, config).ok() || !unitsFile.open(QIODevice::WriteOnly))
        return 2;
    // One header and one row: only the first bench's IMEI is listed, so the third, of the same
    // model, has no row.
    unitsFile.write(QStringLiteral("imei,%1\n356938035660001,1\n").arg(unitId).toUtf8());
    unitsFile.close();

    // Three benches, named as the adapters of a line would be.
    const struct
    {
        const char* model;
        const char* imei;
    } benches[] = {{"ZR740", "356938035660001"}, {"ZR720", "356938035660002"}, {"ZR740", "356938035660003"}};
    std::vector<std::unique_ptr<VirtualTracker>> trackers;
    QStringList ports;
    for (const auto& bench : benches) {
        auto tracker = std::make_unique<VirtualTracker>();
        tracker->setModel(QLatin1String(bench.model));
        if (!tracker->loadTemplate() || !tracker->start())
            return 2;
        tracker->varyValues();
        tracker->setImei(QLatin1String(bench.imei));
        tracker->setBaudRate(115200);
        // The size is taken before the tracker is added, so the links are numbered ttyUSB0,
        // ttyUSB1 and ttyUSB2.
        const QString link = home.filePath(QStringLiteral("ttyUSB%1").arg(trackers.size()));
        if (!QFile::link(tracker->portPath(), link))
            return 2;
        ports.append(link);
        trackers.push_back(std::move(tracker));
    }
    qputenv(AppPaths::ExtraPortsVariable, ports.join(QLatin1Char(':')).toUtf8());

    AppSettings settings;
    LineSettings line;
    line.configFile = config;
    line.unitValues = units;
    line.ports = ports;
    line.backupFolder = home.filePath(QStringLiteral("backups"));
    settings.setLineSettings(line);
    test::ScriptedPrompts prompts;
    LineWindow window(settings, prompts);
    window.resize(980, 680);
    window.show();

    bool duringSaved = false;
    bool writing = false;
    // Stays 3 if the run finishes before the last picture is attempted.
    int result = 3;
    QObject::connect(&window.run(), &LineRun::portAdded, &window, [&](LinePort* port) {
        if (port->port() != ports.first())
            return;
        QObject::connect(port->loop(), &zr::session::StationLoop::phaseChanged, &window,
                         [&writing](session::UnitPhase phase) { writing = phase == session::UnitPhase::Writing; });
        QObject::connect(port->loop(), &zr::session::StationLoop::progress, &window, [&](int done, int total) {
            // Waits for the first report at half or more: with a total of 7, 3 is too early (6 <
            // 7) and 4 is drawn (8).
            if (duringSaved || !writing || total <= 0 || done * 2 < total)
                return;
            duringSaved = true;
            if (!window.grab().save(QString::fromLocal8Bit(argv[1])))
                QApplication::exit(4);
        });
    });
    QObject::connect(&window.run(), &LineRun::unitFinished, &window, [&] {
        // Returns for the first two units; the last picture needs a result row for all three
        // ports.
        if (window.results()->rowCount() < int(ports.size()))
            return;
        // The last tile's colour and the counts are drawn first.
        QTimer::singleShot(200, &window, [&] {
            // Set before stop(), because runFinished passes this value to exit(). Without the
            // first picture the second is not saved either, and the result is 4.
            result = duringSaved && window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 4;
            window.stop();
        });
    });
    QObject::connect(&window, &LineWindow::runFinished, &app, [&] { QApplication::exit(result); });
    // Deferred until the event loop runs, since exit() called before exec() has no effect.
    QTimer::singleShot(0, &window, [&] {
        window.start();
        if (!prompts.warnings.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(prompts.warnings.join(QLatin1Char('\n'))));
            QApplication::exit(3);
        }
    });
    QTimer::singleShot(120000, &app, [] { QApplication::exit(5); });
    return QApplication::exec();
}
