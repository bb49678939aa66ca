#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zr {

class DeviceEngine;

// Asks the device on the port for its IMEI alone, just before something is filed or confirmed
// under it: the field of the window may still show a tracker that was on the port before. The
// identification request goes out, but the model it names is neither chosen nor its template
// loaded, so the document and the model list stay as they are. start() returns at once;
// finished() follows every start, with an empty IMEI when the device named none in time, the
// port closed, or the question was cancelled.
class ImeiQuery final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultWaitMs = 3000;

    explicit ImeiQuery(DeviceEngine& engine, QObject* parent = nullptr);
    ~ImeiQuery() override;

    void start(int waitMs = kDefaultWaitMs);
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(const QString& imei);

private:
    void finish();
    void finishLater();

    DeviceEngine& m_engine;
    QString m_imei;
    QTimer m_timer;
    bool m_running = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zr
