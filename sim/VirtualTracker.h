#pragma once

#include "base/Outcome.h"
#include "document/DeviceCatalogue.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QRandomGenerator>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTemporaryDir;

namespace zr {

class ConfigDocument;
class ConfigElement;
class PreciseTimer;
struct LoadResult;

// A tracker on a pseudo-terminal. It holds one model's parameters and answers the command
// language the way a device does, so the engine can be driven through a real serial port
// (QSerialPort opens portPath()). Knobs make it slow, terse, noisy or broken on purpose.
class VirtualTracker final : public QObject
{
    Q_OBJECT
public:
    enum class LineEnd
    {
        CrLf,
        Cr,
        Lf,
    };
    struct Parameter
    {
        QString id; // upper case
        QString value;
        QString type;
        QString min;
        QString max;
    };

    explicit VirtualTracker(QObject* parent = nullptr);
    ~VirtualTracker() override;

    // Opens the pseudo-terminal; fails with the reason when the system refuses.
    Outcome start();
    bool isRunning() const { return m_master >= 0; }
    // The slave side, e.g. /dev/pts/7, for QSerialPort::setPortName.
    QString portPath() const { return m_portPath; }
    // A symbolic link to the terminal, unique to this tracker. The serial port locks the path it
    // opens and terminal numbers are reused at once, so a process that still holds a port on a
    // terminal that has gone blocks that number; open this path where trackers come and go
    // quickly (tests). Falls back to portPath() when no link can be made.
    QString privatePortPath();
    // Pulls the cable: both sides of the pseudo-terminal close at once.
    void unplug();

    // The device the tracker plays, by a name of the catalogue's virtual trackers ("ZR740",
    // "ZR950", ...): its version reply and the parameter set loadTemplate() serves. False, and
    // no change, for a name the catalogue does not know.
    bool setModel(const QString& name);
    const TrackerIdentity& model() const { return m_model; }

    // Parameters: the model's built-in template, a configuration file, every `param` element
    // of a document subtree, or a plain id/value list.
    Outcome loadTemplate();
    Outcome loadFile(const QString& path);
    void loadParameters(const ConfigElement* root);
    void setParameters(const QList<QPair<QString, QString>>& idValues);
    int parameterCount() const { return static_cast<int>(m_order.size()); }
    QStringList ids() const { return m_order; }
    bool hasParameter(const QString& id) const;
    QString value(const QString& id) const;
    void setValue(const QString& id, const QString& value);
    // Gives every parameter a value other than the one it holds, inside its limits where it
    // has any, so a read that stores nothing cannot pass for one that worked.
    void varyValues();

    // Knobs.
    void setPassword(const QString& password) { m_password = password; }
    void setPasswordRequired(bool required) { m_passwordRequired = required; }
    void setReplyLatencyMs(int ms) { m_latencyNs = qint64(ms) * 1000000; }
    // 0 leaves the line unpaced; otherwise both directions move at 10 bits per byte.
    void setBaudRate(int baud) { m_baud = baud; }
    void setLineEnd(LineEnd lineEnd) { m_lineEnd = lineEnd; }
    // A receive buffer of this many bytes (0, the default: unlimited, every line is taken as it
    // arrives). A line stays in the buffer from its arrival until the replies to its commands
    // have left; the next line is taken only then, and bytes that arrive while the buffer is
    // full are lost, as on a device that cannot keep up with request lines sent ahead.
    void setReceiveBuffer(int bytes) { m_rxCapacity = bytes < 0 ? 0 : bytes; }
    int receiveBuffer() const { return m_rxCapacity; }
    void setSplitWrites(bool split, quint32 seed = 1);
    void setLowerCaseIds(bool lower) { m_lowerCaseIds = lower; }
    void setSilentIds(const QStringList& ids);
    void setInvalidIds(const QStringList& ids);
    // A device that keeps another value than the one sent (a firmware limit, a clamp): a
    // setparam of one of these ids stores and confirms the value given here.
    void setStoredValues(const QHash<QString, QString>& idValues);
    // Ids whose every write the tracker refuses ("Invalid value ID"), keeping the value it held.
    void setRefusedValueIds(const QStringList& ids);
    // Ids whose write the tracker confirms with the value sent while keeping the value it held:
    // the failure that only reading back can catch.
    void setStaleWriteIds(const QStringList& ids);
    // Ids left unanswered the first time they are asked for (read or write) and answered after.
    void setSilentOnceIds(const QStringList& ids);
    // A device whose transmit line is broken: it hears and obeys every command, and nothing it
    // says reaches the port.
    void setRepliesLost(bool lost) { m_repliesLost = lost; }
    // Asks for the password again before the next command, as after a restart.
    void forgetPassword() { m_unlocked = false; }
    void setImei(const QString& imei) { m_imei = imei; }
    void setFirmware(const QString& firmware) { m_firmware = firmware; }

    // Every line the tracker received, without its line end, in arrival order.
    QStringList receivedLines() const { return m_received; }
    void clearReceivedLines() { m_received.clear(); }
    qint64 bytesReceived() const { return m_bytesIn; }
    qint64 bytesSent() const { return m_bytesOut; }
    // Bytes a full receive buffer had no room for.
    qint64 bytesLost() const { return m_bytesLost; }

Q_SIGNALS:
    void lineReceived(const QString& line);
    void unplugged();

private:
    Outcome loadRead(const LoadResult& read, const ConfigDocument& document);

    struct Chunk
    {
        QByteArray bytes;
        qint64 dueNs;
        qsizetype taken = 0; // bytes already delivered into the receive buffer
    };

    void readMaster();
    void writeMaster();
    void service();
    void serviceBuffered(qint64 now);
    qint64 bufferedTakeNs() const;
    void scheduleNext();
    void handleLine(const QByteArray& raw, qint64 arrivedNs);
    void handleCommand(const QString& command, qint64 readyNs);
    void reply(const QString& text, qint64 readyNs);
    QString replyId(const QString& id) const;
    qint64 nsPerByte() const;
    void closeFds();

    TrackerIdentity m_model;
    QHash<QString, Parameter> m_params;
    QStringList m_order;

    QString m_password = QStringLiteral("58203");
    bool m_passwordRequired = true;
    bool m_unlocked = false;
    qint64 m_latencyNs = 0;
    int m_baud = 0;
    LineEnd m_lineEnd = LineEnd::CrLf;
    bool m_split = false;
    QRandomGenerator m_random;
    bool m_lowerCaseIds = false;
    QStringList m_silentIds;
    bool m_repliesLost = false;
    QStringList m_invalidIds;
    QHash<QString, QString> m_storedValues;
    QStringList m_staleWriteIds;
    QStringList m_refusedValueIds;
    QStringList m_silentOnceIds; // ids still to be ignored once
    QString m_imei = QStringLiteral("356938035643809");
    QString m_firmware;

    int m_master = -1;
    int m_slave = -1;
    QString m_portPath;
    std::unique_ptr<QTemporaryDir> m_linkDir;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::unique_ptr<PreciseTimer> m_timer;

    std::deque<Chunk> m_inbound;  // bytes still crossing towards the tracker
    QByteArray m_lineBuffer;      // arrived bytes of an unfinished line
    std::deque<Chunk> m_outbound; // reply pieces waiting for their time to leave
    QByteArray m_writeBacklog;    // due bytes the pseudo-terminal could not take yet
    qint64 m_rxFreeNs = 0;
    // The receive buffer, when it has a size: the line being obeyed first (m_rxObeyed bytes,
    // released once its replies have left), then the lines waiting.
    int m_rxCapacity = 0;
    QByteArray m_rxHeld;
    qsizetype m_rxObeyed = 0;
    qint64 m_rxClockNs = 0; // the time up to which arrivals and takes have been played
    qint64 m_txFreeNs = 0;

    QStringList m_received;
    qint64 m_bytesIn = 0;
    qint64 m_bytesOut = 0;
    qint64 m_bytesLost = 0;
};

} // namespace zr
