#pragma once

#include "ui/mainwindow/DocumentHold.h"
#include "ui/tree/ParameterTree.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QWidget;

namespace zr {

class DeviceContext;
class DocumentSession;
class LogSink;
class OperatorPrompts;
class ParameterEditor;
class ParameterTree;
struct NodeData;

// Loading and saving configuration files, choosing the device model, and keeping the tree,
// the editor and the document in step. The window's handlers of the same names call in here;
// this class connects only the tree and the editor to each other, never the window's controls.
class DocumentActions final : public QObject
{
    Q_OBJECT
public:
    DocumentActions(DeviceContext& context, DocumentSession& session, ParameterTree& tree, ParameterEditor& editor,
                    OperatorPrompts& prompts, LogSink& log, QComboBox& deviceTypeBox, QObject* parent = nullptr);
    ~DocumentActions() override;

Q_SIGNALS:
    // For the status bar.
    void fileOpened(const QString& path);
    void fileSaved(const QString& path);
    // A file asked for by name (a recent file) is no longer there; the operator was told.
    void fileMissing(const QString& path);

public:
    // Controls disabled with the tree while a document operation runs (BOpenXML, BSaveXML).
    void setFileButtons(QWidget* openButton, QWidget* saveButton);
    // AGetConfigItem and APutConfigItem, disabled when "UNKNOWN" is chosen.
    void setItemActions(QAction* getConfigItem, QAction* putConfigItem);
    // Parent of the dialogs and message boxes (the main window).
    void setDialogParent(QWidget* parent);
    // Folder the open dialog starts in before any file was used.
    void setOpenDirectory(const QString& directory);
    // Folder the file dialogs start in; each file opened or saved makes its folder the next one.
    void setLastFolder(const QString& folder);
    QString lastFolder() const { return m_lastFolder; }
    // The IMEI of the device, empty while unknown: a document without a file is then proposed
    // to be saved as "<model>_<IMEI>.<extension>".
    void setImeiSource(std::function<QString()> imei);
    // While it is held, the document is neither replaced nor saved (see DocumentHold).
    void setDocumentHold(const DocumentHold* hold);

    // Before the window closes or another file opens: with a modified document or an unapplied
    // edit, asks Save / Discard / Cancel. False when the operator cancelled or the save failed.
    bool settleUnsavedWork();

    void openConfiguration();
    // Opens the named file as a chosen one would be; a file no longer there is reported instead.
    void openFile(const QString& path);
    void saveConfiguration();
    // Saves under a new name: the dialog proposes the model and IMEI name whenever the IMEI is known.
    void saveConfigurationAs();
    // Applies the model selected in the device-type box.
    void chooseModel();
    // The receiver's template loader: selects DeviceContext::deviceType() in the box and loads
    // that model's template at once.
    void selectIdentifiedModel();

    void lockDocumentViews();
    void unlockDocumentViews();
    // The unsaved-edit prompt; false keeps the selection where it is.
    bool canLeaveNode(const NodeData* target);

    // File-type list of both dialogs and the entry (0-based) preselected for the current model.
    static QStringList fileFilters();
    int preselectedFilter() const;

private:
    void loadFile(const QString& path);
    void save(bool underNewName);
    // "<model>_<IMEI>.<extension>", or empty without a known IMEI or model.
    QString modelAndImeiName() const;
    // The template of the model the box shows replaces the document, without a question.
    void loadChosenModel();
    // True, after telling the operator, while the context holds a stand-in for the document.
    bool refusedWhileHeld();
    void rebuildTree();
    void emptyDocumentAndViews();

    DeviceContext& m_context;
    DocumentSession& m_session;
    ParameterTree& m_tree;
    ParameterEditor& m_editor;
    OperatorPrompts& m_prompts;
    LogSink& m_log;
    QComboBox& m_deviceTypeBox;
    QPointer<ParameterTree> m_treeAlive;
    QPointer<QWidget> m_openButton;
    QPointer<QWidget> m_saveButton;
    QPointer<QAction> m_getItem;
    QPointer<QAction> m_putItem;
    QPointer<QWidget> m_dialogParent;
    QPointer<const DocumentHold> m_hold;
    QString m_openDirectory;
    QString m_lastFolder;
    std::function<QString()> m_imei;
};

} // namespace zr
