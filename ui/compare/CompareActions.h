#pragma once

#include "device/CheckedWrite.h"
#include "device/CopyReader.h"
#include "device/WriteVerifier.h"
#include "document/ConfigDocument.h"
#include "ui/mainwindow/DocumentHold.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QWidget;

namespace zr {

class BulkTransfer;
class CompareDialog;
class DeviceContext;
class DocumentSession;
class OperatorPrompts;
class SafeWriter;
class SerialLink;

// "Сравнить с файлом…" and "Сравнить с устройством", and what the compare table does with its
// checked rows: take the other side's values into the document, or write the document's values
// of just those parameters to the device. The device is read into a copy of the document; the
// document itself never receives a value from a comparison except by the take button.
class CompareActions final : public QObject
{
    Q_OBJECT
public:
    enum class Source
    {
        None,
        File,
        Device,
    };

    // Writes go through `writer`, so the safe-writing settings hold for them too.
    CompareActions(DeviceContext& context, DocumentSession& session, BulkTransfer& bulk, SerialLink& link,
                   SafeWriter& writer, OperatorPrompts& prompts, QWidget* dialogParent, QObject* parent = nullptr);
    ~CompareActions() override;

    // Taken while the device is read for a comparison or checked rows are written: the context
    // holds a stand-in for the document then, which nothing may replace or save.
    void setDocumentHold(DocumentHold* hold) { m_hold = hold; }

    QAction* compareFileAction() const { return m_compareFile; }
    QAction* compareDeviceAction() const { return m_compareDevice; }
    // Sets the actions' texts in the language in force.
    void retranslate();

    void compareWithFile();
    void compareWithDevice();
    void takeIntoDocument(const QStringList& ids);
    void writeToDevice(const QStringList& ids);

    // A write's read-back found parameters the device holds otherwise: they are offered in the
    // table as a comparison with the device, its values as read back.
    void offerVerification(const WriteVerifier::Result& verification);

    // The document changed (a read, an Apply, another template): an open table follows it.
    void documentChanged();

    CompareDialog* dialog() const;
    Source source() const { return m_source; }
    // The device is being read for a comparison, or the checked rows written.
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // Values were taken into the document: the tree's marks and the editor follow.
    void documentValuesTaken();

private:
    void showComparison(bool fresh);
    bool documentReady();
    void deviceRead();
    void deviceWritten(const zr::CheckedWrite::Result& outcome);
    void restoreDocument();

    DeviceContext& m_context;
    DocumentSession& m_session;
    BulkTransfer& m_bulk;
    SerialLink& m_link;
    SafeWriter& m_writer;
    OperatorPrompts& m_prompts;
    QPointer<QWidget> m_dialogParent;
    QAction* m_compareFile;
    QAction* m_compareDevice;
    QPointer<CompareDialog> m_dialog;
    QPointer<DocumentHold> m_hold;
    ConfigDocument m_other;
    QString m_otherName;
    QStringList m_unknownThere; // ids the device did not answer
    Source m_source = Source::None;
    bool m_busy = false;
    CopyReader m_reader;        // the device read into a copy for a comparison
    DocumentHold::Guard m_held; // while the device is read or written
    ConfigDocument m_written;   // while the checked rows are written: the document itself
    QStringList m_writtenIds;
    bool m_writtenModified = false;
    QMetaObject::Connection m_writeDone;
};

} // namespace zr
