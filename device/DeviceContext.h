#pragma once

#include "document/ConfigDocument.h"

#include <QObject>
#include <QStringList>

namespace zr {

// The state of one port's work that the receiver, the operations, identification and the front
// end share: the document and the chosen model. Whoever drives a port (the window, a command of
// the command line, a test) owns one and hands it to that port's DeviceEngine.
class DeviceContext final : public QObject
{
    Q_OBJECT
public:
    explicit DeviceContext(QObject* parent = nullptr) : QObject(parent) {}

    ConfigDocument& document() { return m_document; }
    const ConfigDocument& document() const { return m_document; }

    // Ordered id lists; an id may occur more than once, removal takes its first occurrence.
    QStringList batchPending;
    QStringList unansweredIds;

    bool stopRequested = false;
    bool bulkReadActive = false;
    bool templateOnIdentify = false;

    bool documentModified() const { return m_documentModified; }
    void setDocumentModified(bool modified)
    {
        if (m_documentModified == modified)
            return;
        m_documentModified = modified;
        Q_EMIT documentModifiedChanged(modified);
    }

    // The model's position in DeviceCatalogue, which is also its row of the device-type list;
    // DeviceCatalogue::kUnknown while no model is chosen.
    int deviceType() const { return m_deviceType; }
    void setDeviceType(int type)
    {
        if (m_deviceType == type)
            return;
        m_deviceType = type;
        Q_EMIT deviceTypeChanged(type);
    }

Q_SIGNALS:
    void documentModifiedChanged(bool modified);
    void deviceTypeChanged(int type);
    // The line to the device failed (not an ordinary close); the receiver drops its unfinished line.
    void connectionLost();

private:
    ConfigDocument m_document;
    bool m_documentModified = false;
    int m_deviceType = 0;
};

} // namespace zr
