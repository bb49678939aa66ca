#pragma once

#include "document/ConfigDocument.h"

#include <QObject>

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

    // Whether the next version reply loads the identified model's template (identification
    // with the template asked for); the receiver clears it when it applies a version reply.
    bool templateOnIdentify() const { return m_templateOnIdentify; }
    void setTemplateOnIdentify(bool load) { m_templateOnIdentify = load; }

    // The IMEI alone is being asked (ImeiQuery): a version reply names a model without choosing it.
    bool identityOnly() const { return m_identityOnly; }
    void setIdentityOnly(bool only) { m_identityOnly = only; }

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
    bool m_templateOnIdentify = false;
    bool m_identityOnly = false;
    int m_deviceType = 0;
};

} // namespace zr
