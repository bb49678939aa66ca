#include "ui/mainwindow/DocumentActions.h"

#include "base/LogSink.h"
#include "device/DeviceContext.h"
#include "document/DeviceCatalogue.h"
#include "document/LoadErrorReport.h"
#include "session/DocumentStore.h"
#include "ui/IntegerText.h"
#include "ui/OperatorPrompts.h"
#include "ui/editor/ParameterEditor.h"
#include "ui/mainwindow/DocumentHold.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/tree/NodeData.h"
#include "ui/tree/ParameterTree.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWidget>

namespace zr {

DocumentActions::DocumentActions(DeviceContext& context, DocumentSession& session, ParameterTree& tree,
                                 ParameterEditor& editor, OperatorPrompts& prompts, LogSink& log,
                                 QComboBox& deviceTypeBox, QObject* parent)
    : QObject(parent), m_context(context), m_session(session), m_tree(tree), m_editor(editor), m_prompts(prompts),
      m_log(log), m_deviceTypeBox(deviceTypeBox), m_treeAlive(&tree)
{
    // The editor's node belongs to the tree: it is forgotten before any node is released.
    connect(&m_tree, &ParameterTree::nodesAboutToBeReleased, this, [this] {
        m_session.setEditedNode(nullptr);
        m_session.setEditPending(false);
    });
    connect(&m_tree, &ParameterTree::selectedNodeChanged, this, [this](const NodeData* node) {
        if (node)
            m_editor.showNode(node);
        else
            m_editor.resetToEmpty();
    });
    m_tree.setChangingHandler([this](const NodeData* target) { return canLeaveNode(target); });
    // An applied IO block changes its label; the tree repaints instead of rebuilding.
    connect(&m_editor, &ParameterEditor::elementApplied, &m_tree, [this] { m_tree.viewport()->update(); });
}

DocumentActions::~DocumentActions()
{
    // The window may release the tree first; a surviving tree must not call back into us.
    if (m_treeAlive)
        m_tree.setChangingHandler(nullptr);
}

void DocumentActions::setFileButtons(QWidget* openButton, QWidget* saveButton)
{
    m_openButton = openButton;
    m_saveButton = saveButton;
}

void DocumentActions::setItemActions(QAction* getConfigItem, QAction* putConfigItem)
{
    m_getItem = getConfigItem;
    m_putItem = putConfigItem;
}

void DocumentActions::setDialogParent(QWidget* parent)
{
    m_dialogParent = parent;
}

void DocumentActions::setOpenDirectory(const QString& directory)
{
    m_openDirectory = directory;
}

void DocumentActions::setLastFolder(const QString& folder)
{
    m_lastFolder = folder;
}

void DocumentActions::setImeiSource(std::function<QString()> imei)
{
    m_imei = std::move(imei);
}

QString DocumentActions::modelAndImeiName() const
{
    const QString imei = m_imei ? m_imei().trimmed() : QString();
    const DeviceModel* model = DeviceCatalogue::model(m_context.deviceType());
    if (imei.isEmpty() || !model || model->fileExtension.isEmpty())
        return {};
    // Only what a file name may hold anywhere.
    QString safeImei = imei;
    safeImei.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return model->modelName + QLatin1Char('_') + safeImei + QLatin1Char('.') + model->fileExtension;
}

void DocumentActions::setDocumentHold(const DocumentHold* hold)
{
    m_hold = hold;
}

bool DocumentActions::refusedWhileHeld()
{
    if (!m_hold || !m_hold->isHeld())
        return false;
    m_prompts.information(m_dialogParent, tr("Дождитесь окончания чтения или записи устройства"));
    return true;
}

QStringList DocumentActions::fileFilters()
{
    return DeviceCatalogue::fileDialogFilters();
}

int DocumentActions::preselectedFilter() const
{
    // The box's own text decides, as the operator sees it.
    const int position = m_deviceTypeBox.findText(m_deviceTypeBox.currentText());
    return DeviceCatalogue::fileTypeIndex(position) - 1;
}

void DocumentActions::lockDocumentViews()
{
    m_tree.setEnabled(false);
    m_editor.setEnabled(false);
    if (m_openButton)
        m_openButton->setEnabled(false);
    if (m_saveButton)
        m_saveButton->setEnabled(false);
}

void DocumentActions::unlockDocumentViews()
{
    m_tree.setEnabled(true);
    m_editor.setEnabled(true);
    if (m_openButton)
        m_openButton->setEnabled(true);
    if (m_saveButton)
        m_saveButton->setEnabled(true);
    // After a bulk read the editor shows the freshly read values of the node it shows.
    const NodeData* selected = m_tree.selectedNode();
    if (selected != m_tree.firstTopLevelNode())
        m_editor.showNode(selected);
}

bool DocumentActions::canLeaveNode(const NodeData*)
{
    if (!m_session.editPending())
        return true;
    OperatorPrompts::Question question;
    question.text = tr("Сохранить изменения?\n\rВНИМАНИЕ: сохранение в файл конфигурации не выполняется!!!");
    question.withCancel = true;
    question.caption = tr("Настройки ");
    question.icon = false;
    const auto answer = m_prompts.ask(m_dialogParent, question);
    switch (answer) {
    case OperatorPrompts::Answer::Yes:
        m_editor.applyChanges();
        // A value that cannot be applied keeps the node, as Cancel does: it waits to be mended.
        return !m_session.editPending();
    case OperatorPrompts::Answer::No:
        m_session.setEditPending(false);
        m_editor.cancelChanges();
        return true;
    default:
        return false;
    }
}

void DocumentActions::rebuildTree()
{
    m_tree.buildParameterTree(m_context.document().rootElement());
}

void DocumentActions::emptyDocumentAndViews()
{
    m_tree.clearTree();
    m_context.document().clear();
    m_editor.resetToEmpty();
    m_session.setDocumentLoaded(false);
    m_session.setEditPending(false);
    m_session.setDocumentName(DocumentStore::noDocumentName());
    m_context.setDocumentModified(false);
}

bool DocumentActions::settleUnsavedWork()
{
    if (!m_session.documentLoaded() || (!m_context.documentModified() && !m_session.editPending()))
        return true;
    OperatorPrompts::Question question;
    question.text = tr("Конфигурация не сохранена в файл. Сохранить изменения?");
    question.withCancel = true;
    switch (m_prompts.ask(m_dialogParent, question)) {
    case OperatorPrompts::Answer::Yes:
        // Refused before the edit is applied: the operation ends by setting the document's
        // modified flag back as it found it, and an edit applied meanwhile would go unmarked.
        if (refusedWhileHeld())
            return false;
        if (m_session.editPending()) {
            m_editor.applyChanges();
            // A refused value stays in the editor for the operator to mend.
            if (m_session.editPending())
                return false;
        }
        saveConfiguration();
        return !m_context.documentModified();
    case OperatorPrompts::Answer::No:
        return true;
    default:
        return false;
    }
}

void DocumentActions::openConfiguration()
{
    if (refusedWhileHeld() || !settleUnsavedWork())
        return;
    OperatorPrompts::FileRequest request;
    request.directory = m_lastFolder.isEmpty() ? m_openDirectory : m_lastFolder;
    request.filters = fileFilters();
    request.filterIndex = preselectedFilter();
    const QString path = m_prompts.openFileName(m_dialogParent, request);
    if (path.isEmpty())
        return;
    loadFile(path);
}

void DocumentActions::openFile(const QString& path)
{
    if (refusedWhileHeld())
        return;
    if (!QFileInfo(path).isFile()) {
        m_prompts.warning(
            m_dialogParent,
            tr("Файл не найден: %1\nОн убран из списка последних файлов.").arg(QDir::toNativeSeparators(path)));
        Q_EMIT fileMissing(path);
        return;
    }
    if (!settleUnsavedWork())
        return;
    loadFile(path);
}

void DocumentActions::loadFile(const QString& path)
{
    // The tree lets go of the old elements before the document changes under it.
    m_tree.clearTree();
    m_context.document().clear();
    const OpenedFile opened = DocumentStore::open(path, m_context.document());
    bool loaded = false;
    if (!opened.read()) {
        m_log.write(LogChannel::General, LogKind::Error, exceptionReport(opened.load.error), false);
    } else if (m_context.document().isEmpty()) {
        m_log.write(LogChannel::General, LogKind::Error, QStringLiteral("ERROR load config"), false);
    } else {
        lockDocumentViews();
        try {
            rebuildTree();
            loaded = true;
        } catch (const IntegerConversionError& error) {
            m_log.write(LogChannel::General, LogKind::Error, exceptionReport(error.trace()), false);
        }
        // A failed build must not leave the views disabled: the program stays usable.
        unlockDocumentViews();
    }

    if (loaded) {
        m_session.setDocumentLoaded(true);
        m_session.setEditPending(false);
        m_session.setDocumentName(path);
        m_context.setDocumentModified(false);
        m_lastFolder = QFileInfo(path).absolutePath();
        Q_EMIT fileOpened(path);
    } else {
        emptyDocumentAndViews();
        if (m_getItem)
            m_getItem->setEnabled(false);
        if (m_putItem)
            m_putItem->setEnabled(false);
    }
    m_session.requestTitleUpdate();
}

void DocumentActions::saveConfiguration()
{
    save(false);
}

void DocumentActions::saveConfigurationAs()
{
    save(true);
}

void DocumentActions::save(bool underNewName)
{
    if (refusedWhileHeld())
        return;
    if (!m_session.documentLoaded()) {
        const QString text = tr("Загрузите шаблон или конфигурацию !!!!");
        m_prompts.information(m_dialogParent, text);
        m_log.write(LogChannel::Replies, LogKind::Error, text, true);
        return;
    }
    OperatorPrompts::FileRequest request;
    request.filters = fileFilters();
    request.filterIndex = preselectedFilter();
    request.fileName = m_session.documentName();
    // A document that has a file of its own is saved there again unless a new name is asked for;
    // otherwise the model and the IMEI name it, once the IMEI is known.
    const bool hasFile = QFileInfo(request.fileName).isAbsolute();
    if (underNewName || !hasFile) {
        const QString proposed = modelAndImeiName();
        if (!proposed.isEmpty())
            request.fileName = proposed;
        else if (hasFile)
            request.fileName = QFileInfo(request.fileName).fileName();
        request.directory = m_lastFolder;
    }
    // A name typed without an extension gets the one of the preselected model.
    const QString pattern = request.filters.value(request.filterIndex);
    const int open = static_cast<int>(pattern.lastIndexOf(QLatin1String("(*.")));
    if (open >= 0 && pattern.endsWith(QLatin1Char(')'))) {
        const QString suffix = pattern.mid(open + 3, pattern.size() - open - 4);
        if (!suffix.contains(QLatin1Char('*')))
            request.defaultSuffix = suffix;
    }
    const QString path = m_prompts.saveFileName(m_dialogParent, request);
    if (path.isEmpty())
        return;

    const SaveResult result =
        DocumentStore::save(m_context.document(), path, DocumentStore::ReaderWait::FailWithoutReader);
    if (!result.ok()) {
        // The previous file is untouched; the document keeps its name and its unsaved mark.
        m_prompts.warning(m_dialogParent, result.error());
        m_session.requestTitleUpdate();
        return;
    }
    m_session.setDocumentName(path);
    m_context.setDocumentModified(false);
    m_lastFolder = QFileInfo(path).absolutePath();
    m_session.requestTitleUpdate();
    Q_EMIT fileSaved(path);
}

void DocumentActions::chooseModel()
{
    // A modified document or an edit not applied is settled first; Cancel leaves both as they were.
    if (refusedWhileHeld() || !settleUnsavedWork()) {
        const QSignalBlocker blocker(&m_deviceTypeBox);
        m_deviceTypeBox.setCurrentIndex(m_context.deviceType());
        return;
    }
    loadChosenModel();
}

void DocumentActions::loadChosenModel()
{
    m_session.setEditedNode(nullptr);
    const int position = m_deviceTypeBox.currentIndex();
    m_context.setDeviceType(position);
    const DeviceModel* model = DeviceCatalogue::model(position);
    if (model && position != DeviceCatalogue::kUnknown) {
        m_session.setDocumentName(model->defaultDocumentName);
        lockDocumentViews();
        m_tree.clearTree();
        QString failure;
        const ChosenTemplate chosen = DocumentStore::loadTemplate(position, m_context.document());
        if (chosen.ok()) {
            try {
                rebuildTree();
            } catch (const IntegerConversionError& error) {
                failure = error.message();
            }
        } else
            failure = chosen.load.error.message;
        if (!failure.isEmpty()) {
            // Never leave the old document behind an empty tree.
            m_tree.clearTree();
            m_context.document().clear();
            m_editor.resetToEmpty();
        }
        unlockDocumentViews();
        m_session.setDocumentLoaded(true);
        m_session.setEditPending(false);
        m_context.setDocumentModified(false);
        m_session.requestTitleUpdate();
        if (!failure.isEmpty())
            m_prompts.warning(m_dialogParent, failure);
        return;
    }

    lockDocumentViews();
    m_tree.clearTree();
    m_context.document().clear();
    m_session.setDocumentLoaded(false);
    m_session.setEditPending(false);
    if (m_getItem)
        m_getItem->setEnabled(false);
    if (m_putItem)
        m_putItem->setEnabled(false);
    m_editor.resetToEmpty();
    unlockDocumentViews();
    m_session.setDocumentName(DocumentStore::noDocumentName());
    m_context.setDocumentModified(false);
    m_session.requestTitleUpdate();
}

void DocumentActions::selectIdentifiedModel()
{
    if (m_hold && m_hold->isHeld()) {
        // The identified model stays known (DeviceType); only its template waits for the operator.
        m_log.write(LogChannel::Replies, LogKind::Error,
                    tr("Шаблон модели не загружен: дождитесь окончания чтения или записи устройства и повторите "
                       "AutoDef"),
                    true);
        return;
    }
    {
        // Selecting by program must not run the operator's handler a second time.
        const QSignalBlocker blocker(&m_deviceTypeBox);
        m_deviceTypeBox.setCurrentIndex(m_context.deviceType());
    }
    // The operator settled the document when AutoDef was asked for.
    loadChosenModel();
}

} // namespace zr
