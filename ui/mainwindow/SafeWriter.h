#pragma once

#include "device/CheckedWrite.h"
#include "device/ImeiQuery.h"
#include "settings/AppSettings.h"
#include "ui/mainwindow/DocumentHold.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace zr {

class ConfigElement;
class DeviceEngine;

// Every write the window makes (the whole document, one branch, the rows of a comparison) goes
// through here, so the operator's safe-writing settings apply to all of them alike: a backup of
// the device's values first, the retries of unanswered ids, and a read-back of what was sent.
// With the defaults it is the plain bulk write. write() returns at once; writeFinished()
// follows every write, at once for one refused at its start.
class SafeWriter final : public QObject
{
    Q_OBJECT
public:
    explicit SafeWriter(DeviceEngine& engine, QObject* parent = nullptr);

    void setSettings(const SafeWriteSettings& settings);
    // Taken while a backup or a read-back is part of the write: both read the device into a copy
    // of the document, and the write's own root is read back after it.
    void setDocumentHold(DocumentHold* hold) { m_hold = hold; }
    const SafeWriteSettings& settings() const { return m_settings; }
    // The folder backups go to: the operator's, or the default one.
    QString backupFolder() const;

    // False when a write is running already (nothing follows) or the bulk write refused to start
    // (its reason is logged, and writeFinished() has told it).
    bool write(ConfigElement* root);
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // After the last step, with the document back in the context: a read-back or backup ends
    // its own read while the context still holds their copy, so views refresh here.
    void writeFinished(const zr::CheckedWrite::Result& result);
    // For the status bar, after a verified write.
    void verificationReported(const QString& text);
    // The device holds some parameters otherwise than written, or did not answer when read back.
    void verificationFailed(const zr::WriteVerifier::Result& verification);

private:
    void plainWriteFinished(const zr::BulkTransfer::Outcome& outcome);
    void checkedWriteFinished(const zr::CheckedWrite::Result& result);
    void imeiKnown(const QString& imei);

    DeviceEngine& m_engine;
    CheckedWrite m_checked;
    DocumentHold::Guard m_held;
    QMetaObject::Connection m_plain;
    bool m_running = false;
    SafeWriteSettings m_settings;
    QPointer<DocumentHold> m_hold;
    // A backup is filed under the IMEI the device gives just before it; the write waits for it.
    ImeiQuery m_imei;
    ConfigElement* m_root = nullptr;
    CheckedWrite::Options m_options;
};

} // namespace zr
