#pragma once

#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "document/ConfigDocument.h"
#include "session/StationLoop.h"

#include <QObject>
#include <memory>

namespace zr {

struct CommunicationSettings;

// One port of the line window: its own engine, its own copy of the configuration (in the engine's
// context) and the
// station loop that runs units' rounds on it. The one place where the window meets the line's
// session layer; the tiles and tables connect to its station loop's signals.
class LinePort final : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        QString port;
        const ConfigDocument* configuration = nullptr; // copied: each port puts its units' values over its own
        QString configFile;
        const session::UnitValues* unitValues = nullptr;
        QString backupFolder;
        bool verify = true;
        bool station = true;
        int retries = 0;
        int requestsInFlight = 1; // or BulkSettings::kAutoInFlight
        int baudRate = 115200;
        QString password;
        int paramsCount = 3;
        int paramsLen = 250;
        int waitTime = 10;
        QString journal; // a journal location as Journal::open takes it
        // Between two looks at an empty port or at a tracker left plugged in.
        int pollMs = 1000;
    };

    explicit LinePort(const Setup& setup, QObject* parent = nullptr);
    ~LinePort() override;

    QString port() const { return m_port; }
    void start();
    void stop();
    bool isRunning() const;
    // What the port does, unit by unit: the tiles and tables connect to its signals.
    session::StationLoop* loop() const { return m_loop.get(); }

private:
    class QuietLog;

    QString m_port;
    DeviceContext m_context;
    std::unique_ptr<QuietLog> m_log;
    std::unique_ptr<DeviceEngine> m_engine;
    std::unique_ptr<session::StationLoop> m_loop;
};

} // namespace zr
