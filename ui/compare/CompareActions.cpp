/*
 * Compares the context's document with values from a file, the device or a write's read-back, and
 * carries out what the table asks for its checked rows. Each source fills m_other, m_unknownThere
 * and m_source, from which showComparison() works out the rows. Device work starts in one method
 * and ends in another: compareWithDevice() in deviceRead(), writeToDevice() in deviceWritten(),
 * with m_busy set and m_held taken in between. During a write the context holds a small subset and
 * m_written the real document, so restoreDocument() must run before the document is used again.
 */
#include "ui/compare/CompareActions.h"

#include "device/BulkTransfer.h"
#include "device/CopyReader.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigNames.h"
#include "document/DeviceCatalogue.h"
#include "document/DocumentCompare.h"
#include "ui/OperatorPrompts.h"
#include "ui/compare/CompareDialog.h"
#include "ui/mainwindow/DocumentHold.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/SafeWriter.h"

#include <QAction>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

namespace zr {

namespace {

} // namespace

// Sets just the two actions; the texts of an open dialog stay as they are.
void CompareActions::retranslate()
{
    m_compareFile->setText(tr("Сравнить с файлом…"));
    m_compareFile->setToolTip(tr("Сравнить документ с файлом конфигурации"));
    m_compareDevice->setText(tr("Сравнить с устройством"));
    m_compareDevice->setToolTip(tr("Прочитать параметры документа из устройства в копию и сравнить"));
}

CompareActions::CompareActions(DeviceContext& context, DocumentSession& session, BulkTransfer& bulk, SerialLink& link,
                               SafeWriter& writer, OperatorPrompts& prompts, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_context(context), m_session(session), m_bulk(bulk), m_link(link), m_writer(writer),
      m_prompts(prompts), m_dialogParent(dialogParent), m_compareFile(new QAction(tr("Сравнить с файлом…"), this)),
      m_compareDevice(new QAction(tr("Сравнить с устройством"), this)), m_reader(bulk, context)
{
    connect(&m_reader, &CopyReader::finished, this, &CompareActions::deviceRead);
    m_compareFile->setObjectName(QStringLiteral("ACompareFile"));
    m_compareDevice->setObjectName(QStringLiteral("ACompareDevice"));
    retranslate();
    connect(m_compareFile, &QAction::triggered, this, &CompareActions::compareWithFile);
    connect(m_compareDevice, &QAction::triggered, this, &CompareActions::compareWithDevice);
    // Only a dialog that exists is told; one created later gets the link's state from
    // showComparison().
    connect(&m_link, &SerialLink::portOpened, this, [this] {
        if (m_dialog)
            m_dialog->setWriteAvailable(true);
    });
    connect(&m_link, &SerialLink::portClosed, this, [this] {
        if (m_dialog)
            m_dialog->setWriteAvailable(false);
    });
}

CompareActions::~CompareActions() = default;

// Null until the first comparison is shown, and again if the parent widget has destroyed the
// dialog.
CompareDialog* CompareActions::dialog() const
{
    return m_dialog;
}

// Tells the operator when there is no document. Callers test it last, so a call refused for being
// busy shows no message.
bool CompareActions::documentReady()
{
    if (m_context.document().isEmpty()) {
        m_prompts.information(m_dialogParent, tr("Загрузите шаблон или конфигурацию !!!!"));
        return false;
    }
    return true;
}

void CompareActions::compareWithFile()
{
    if (m_busy || !documentReady())
        return;
    OperatorPrompts::FileRequest request;
    request.title = tr("Сравнить с файлом…");
    request.filters = DeviceCatalogue::fileDialogFilters();
    // The request's index is one lower than the catalogue's, so catalogue index 1 selects filter
    // 0.
    request.filterIndex = DeviceCatalogue::fileTypeIndex(m_context.deviceType()) - 1;
    // The document's name need not be a file on disk; the request then keeps its default
    // directory.
    if (QFileInfo(m_session.documentName()).isFile())
        request.directory = QFileInfo(m_session.documentName()).absolutePath();
    const QString path = m_prompts.openFileName(m_dialogParent, request);
    if (path.isEmpty())
        return;
    ConfigDocument other;
    // Read into a local document, so a failed read leaves the comparison already on show intact.
    const LoadResult result = ConfigFileReader::readFile(path, other);
    // A file that reads without error but holds no parameters is refused too; its error message is
    // empty, so the warning gives "нет параметров" instead.
    if (!result.ok() || other.isEmpty()) {
        m_prompts.warning(m_dialogParent,
                          tr("Файл не прочитан: %1\n%2")
                              .arg(QFileInfo(path).fileName(),
                                   result.error.message.isEmpty() ? tr("нет параметров") : result.error.message));
        return;
    }
    m_other.swap(other);
    m_otherName = QFileInfo(path).fileName();
    // A file has no unanswered ids; those left from an earlier device comparison would wrongly
    // block takeIntoDocument().
    m_unknownThere.clear();
    m_source = Source::File;
    showComparison(true);
}

void CompareActions::compareWithDevice()
{
    if (m_busy || m_bulk.isRunning() || !documentReady())
        return;
    m_busy = true;
    // Taken before the read starts and kept until deviceRead(). Without a hold set, the guard is
    // an empty one.
    m_held = m_hold ? m_hold->hold() : DocumentHold::Guard();
    // Into a copy: the document, its values and its modified flag stay as they were.
    m_reader.start(m_context.document().rootElement());
}

void CompareActions::deviceRead()
{
    // Cleared and released before any early return, so a read that failed or was stopped does not
    // block later commands.
    m_busy = false;
    m_held.release();
    CopyReader::Result read = m_reader.takeResult();
    // A read that did not start, was stopped or met a silent device leaves the former comparison
    // in place.
    if (!read.started || read.stopped || read.deviceSilent)
        return;
    m_other.swap(*read.copy);
    m_otherName.clear();
    m_unknownThere = read.unansweredIds;
    m_source = Source::Device;
    showComparison(true);
}

// With `fresh` the dialog gets a new title and captions and is brought to the front; without it
// only the rows are replaced, and a closed dialog stays closed. Either way the rows are worked out
// anew from the document as it is now.
void CompareActions::showComparison(bool fresh)
{
    if (!m_dialog) {
        // Made once and reused: closing just hides it, and its parent owns it.
        m_dialog = new CompareDialog(m_dialogParent);
        connect(m_dialog, &CompareDialog::takeRequested, this, &CompareActions::takeIntoDocument);
        connect(m_dialog, &CompareDialog::writeRequested, this, &CompareActions::writeToDevice);
    }
    const CompareResult result =
        compareDocuments(m_context.document().rootElement(), m_other.rootElement(), m_unknownThere);
    m_dialog->setWriteAvailable(m_link.isConnected());
    if (fresh) {
        const bool device = m_source == Source::Device;
        m_dialog->showResult(
            result, device ? tr("Сравнение с устройством") : tr("Сравнение с файлом %1").arg(m_otherName),
            device ? tr("В устройстве") : tr("В файле"),
            device ? tr("Взять значения устройства в документ") : tr("Взять значения файла в документ"));
        m_dialog->show();
        m_dialog->raise();
    } else
        m_dialog->updateResult(result);
}

void CompareActions::documentChanged()
{
    // While busy the context may hold a copy or a subset, and comparing that would give false
    // rows. A hidden table is skipped, as the next comparison computes its own.
    if (m_busy || !m_dialog || !m_dialog->isVisible() || m_source == Source::None)
        return;
    showComparison(false);
}

void CompareActions::takeIntoDocument(const QStringList& ids)
{
    // While the device is read for a comparison the context holds a copy, not the document; and
    // the table outlives a document that went (the model "UNKNOWN", a file that failed to open).
    if (m_busy || !documentReady())
        return;
    // A safe write's backup or read-back holds a copy in the context too, and drops it after.
    if (m_hold && m_hold->isHeld()) {
        m_prompts.information(m_dialogParent, tr("Дождитесь окончания чтения или записи устройства"));
        return;
    }
    ConfigElement* root = m_context.document().rootElement();
    int taken = 0;
    for (const QString& id : ids) {
        const ConfigElement* source = ConfigDocument::findParamElement(m_other.rootElement(), id);
        ConfigElement* target = ConfigDocument::findParamElement(root, id);
        // Skips rows that exist on one side only and ids the device did not answer. With three ids
        // checked, one missing from the file and two present on both sides, taken ends at 2.
        if (!source || !target || m_unknownThere.contains(id))
            continue;
        target->setAttribute(xml::ParamValue, source->attribute(xml::ParamValue));
        ++taken;
    }
    // When nothing was taken the document keeps its modified flag and no signal goes out.
    if (taken > 0) {
        m_context.setDocumentModified(true);
        m_session.requestTitleUpdate();
        Q_EMIT documentValuesTaken();
    }
    showComparison(false);
}

// Rebuilds the device's side from the document: a copy in which just the mismatched values are
// replaced. If the document has 5 and the device read back 7, the copy gets 7 and the row shows 5
// against 7.
void CompareActions::offerVerification(const WriteVerifier::Result& verification)
{
    if (m_busy || m_context.document().isEmpty())
        return;
    ConfigDocument held;
    CopyReader::copyDocument(m_context.document(), held);
    for (const WriteVerifier::Mismatch& mismatch : verification.mismatches)
        if (ConfigElement* element = ConfigDocument::findParamElement(held.rootElement(), mismatch.id))
            element->setAttribute(xml::ParamValue, mismatch.read);
    m_other.swap(held);
    m_otherName.clear();
    m_unknownThere = verification.unreadIds;
    m_source = Source::Device;
    showComparison(true);
}

void CompareActions::writeToDevice(const QStringList& ids)
{
    if (m_busy || m_bulk.isRunning() || ids.isEmpty() || !documentReady())
        return;
    // Just these parameters, with the document's values, as a document of their own under the
    // model's root name: a backup or read-back of the write then covers exactly them.
    ConfigElement* root = m_context.document().rootElement();
    ConfigDocument subset;
    ConfigElement* subsetRoot = subset.createRoot(root->name());
    QStringList written;
    for (const QString& id : ids) {
        const ConfigElement* element = ConfigDocument::findParamElement(root, id);
        if (!element)
            continue;
        ConfigElement* copy = subsetRoot->appendChild(QStringLiteral("param"));
        copy->setAttribute(xml::ParamName, element->attribute(xml::ParamName));
        copy->setAttribute(xml::ParamNum, id);
        copy->setAttribute(xml::ParamValue, element->attribute(xml::ParamValue));
        written << id;
    }
    // Must come before the swaps below, so that leaving here has nothing to undo.
    if (written.isEmpty())
        return;
    m_busy = true;
    m_held = m_hold ? m_hold->hold() : DocumentHold::Guard();
    // The safe-writing steps work on the context's document: it holds the subset meanwhile,
    // and the tree's elements wait untouched in m_written until they are swapped back.
    m_writtenModified = m_context.documentModified();
    m_writtenIds = written;
    // After the first swap m_written holds the subset; after the second the context holds it and
    // m_written has the document. No element is copied.
    m_written.swap(subset);
    m_context.document().swap(m_written);
    // Connected for this one write, because the writer serves other writes too, and their results
    // must not reach deviceWritten(). It is done before write() so that a finish inside the call
    // is caught; that clears m_busy, which keeps the check below from restoring twice.
    m_writeDone = connect(&m_writer, &SafeWriter::writeFinished, this, &CompareActions::deviceWritten);
    // Another write runs: nothing was started, and nothing follows.
    if (!m_writer.write(m_context.document().rootElement()) && m_busy)
        restoreDocument();
}

// The document back in the context's place after the checked rows were written (or not).
void CompareActions::restoreDocument()
{
    disconnect(m_writeDone);
    // This swap is its own inverse, so it must run exactly once for each write; a second run would
    // put the cleared m_written in the document's place.
    m_context.document().swap(m_written);
    // Writing the subset may have changed the flag, which describes the whole document.
    m_context.setDocumentModified(m_writtenModified);
    m_written.clear();
    m_busy = false;
    // Released last, when the document is back and may be saved or replaced again.
    m_held.release();
}

void CompareActions::deviceWritten(const CheckedWrite::Result& outcome)
{
    // Comes first, so that `root` below is the document and not the subset.
    restoreDocument();
    const QStringList written = std::exchange(m_writtenIds, QStringList());
    ConfigElement* root = m_context.document().rootElement();
    if (!outcome.started)
        return;
    // Only a device comparison needs its other side updated; a file's values do not change through
    // a write.
    if (m_source == Source::Device) {
        // What the device confirmed it now holds; the rest stays as read.
        QSet<QString> failed(outcome.unconfirmedIds.cbegin(), outcome.unconfirmedIds.cend());
        // A device that confirmed another value holds that one, not ours.
        for (const BulkTransfer::Mismatch& mismatch : outcome.write.mismatches)
            if (ConfigElement* device = ConfigDocument::findParamElement(m_other.rootElement(), mismatch.id)) {
                // If the document has 5 and the device confirmed 4, the device's side becomes 4,
                // and the id joins `failed` so that the last loop does not overwrite it with 5.
                device->setAttribute(xml::ParamValue, mismatch.confirmed);
                failed.insert(mismatch.id.toUpper());
            }
        // And one that read back otherwise holds what was read.
        for (const WriteVerifier::Mismatch& mismatch : outcome.verification.mismatches)
            if (ConfigElement* device = ConfigDocument::findParamElement(m_other.rootElement(), mismatch.id)) {
                // Runs after the confirmed values, so the read-back wins: confirmed 4 but read 3
                // leaves 3.
                device->setAttribute(xml::ParamValue, mismatch.read);
                failed.insert(mismatch.id.toUpper());
            }
        // An id the read-back could not check is not assumed to hold the document's value.
        for (const QString& id : outcome.verification.unreadIds)
            failed.insert(id.toUpper());
        for (const QString& id : written) {
            // A stopped write copies no values from the document, though mismatches already
            // reported were applied above.
            if (failed.contains(id) || outcome.stopped)
                continue;
            // The lookup in `root` needs no check, because writeToDevice() kept only ids it had
            // found in this same document.
            if (ConfigElement* device = ConfigDocument::findParamElement(m_other.rootElement(), id))
                device->setAttribute(xml::ParamValue,
                                     ConfigDocument::findParamElement(root, id)->attribute(xml::ParamValue));
        }
    }
    showComparison(false);
}

} // namespace zr
