#pragma once

#include "device/LineAssembler.h"
#include "device/ReplyGrammar.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace zr {

class ConfigElement;
class DeviceContext;
class LineRecorder;
class LogSink;
class ReplyAwaiter;

// The receiver of everything the tracker sends: assembles lines, writes each to the log file
// and the general log, and acts on the replies it recognises (stores values during a bulk
// read, tells the running operation which ids were answered, selects the model, reports
// firmware and IMEI).
//
// An error while a line is handled (the template loader failing or throwing) stops the
// handling: that line and the ones after it stay queued and are handled, from that line on,
// the next time data arrives or processPendingLines() is called.
class ResponseDispatcher final : public QObject
{
    Q_OBJECT
public:
    // Loads the template of the given device type into the context's document, synchronously.
    // Returns false (or throws) when it could not; it reports the reason to the operator itself.
    using TemplateLoader = std::function<bool(int deviceType)>;

    ResponseDispatcher(DeviceContext& context, LogSink& log, QObject* parent = nullptr);
    ~ResponseDispatcher() override;

    void setLogFile(LineRecorder* file) { m_logFile = file; }
    // The device password: a received line that repeats the password command is logged masked.
    void setPassword(const QString& password);
    void setTemplateLoader(TemplateLoader loader) { m_templateLoader = std::move(loader); }
    // The running operation that waits for parameter replies; null when none does. Not owned.
    void setAwaiter(ReplyAwaiter* awaiter) { m_awaiter = awaiter; }
    ReplyAwaiter* awaiter() const { return m_awaiter; }
    // Whether a value reply arriving now would be stored in the document.
    bool storesValues() const;

    LineAssembler& assembler() { return m_assembler; }
    const LineAssembler& assembler() const { return m_assembler; }

    // Reads at most `maxBytes` (everything waiting when negative) and handles the completed lines.
    void readFrom(QIODevice& device, qint64 maxBytes = -1);
    // Handles one chunk of received bytes.
    void receive(QByteArrayView bytes);
    // Handles the queued lines; false when a line failed and lines are left queued.
    bool processPendingLines();

    // The text shown for a position of the device-type list.
    static QString deviceTypeText(int deviceType);
    // Text with every "TPASS: <password>" masked (the password becomes DeviceCommands::kPasswordMask).
    QString maskSecrets(const QString& text) const;

Q_SIGNALS:
    void firmwareReceived(const QString& firmware); // the window's EFW
    void imeiReceived(const QString& imei);         // the window's EIMEI
    void valueStored(const QString& id, const QString& value);
    // A write confirmation ("New Val"), with the value the device says it now holds.
    void valueConfirmed(const QString& id, const QString& value);
    // The device refused a value for this parameter ("Invalid value ID").
    void valueRefused(const QString& id);
    // The device does not know this parameter ("Invalid param ID").
    void idUnknown(const QString& id);
    // A line no reply pattern recognises (an error or a refusal in the device's own words):
    // the operator sees it even where the general log is not shown.
    void lineNotRecognised(const QString& line);
    // Every line received, as the log file records it (trimmed, the password masked); error
    // when it holds "error" in any letter case.
    void lineReceived(const QString& line, bool error);
    void lineHandlingFailed(const QString& reason);
    // After a pass that handled at least one line, so a waiting operation can look at what is
    // still pending.
    void linesHandled();

private:
    void handleLine(const QString& line);
    void logReply(const QString& text);
    void flagStep();
    void applyMatch(const ReplyRule& rule, const ReplyMatch& match);
    ConfigElement* findParam(const QString& upperId);

    DeviceContext& m_context;
    LogSink& m_log;
    LineRecorder* m_logFile = nullptr;
    TemplateLoader m_templateLoader;
    ReplyAwaiter* m_awaiter = nullptr;
    LineAssembler m_assembler;
    QString m_password;
    QString m_passwordNeedle;
    QString m_passwordMask;
    QByteArray m_readBuffer;
    bool m_handling = false;
};

} // namespace zr
