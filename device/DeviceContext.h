#pragma once

#include "document/ConfigDocument.h"

#include <QObject>

namespace zr {

// The operator's state that the receiver, the operations and the window share: the document,
// the model in use and whether identification loads its template. What an operation waits
// for is its own (see ReplyAwaiter). The window (or the command line) owns exactly one.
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

    // Position of the device-type list: 0 UNKNOWN, 1 ZR740, 2 ZR720, 3 Lumo, 4 Wren (ZR330).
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
