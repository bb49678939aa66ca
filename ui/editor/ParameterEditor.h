#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QLabel;

namespace zr {

namespace Ui {
class ParameterEditor;
}

class ConfigElement;
class DeviceContext;
class DocumentSession;
class OperatorPrompts;
struct NodeData;

// Index among element's children of the first one whose attribute attr equals text,
// letter case ignored; -1 when there is none.
int indexOfChildWithAttribute(const ConfigElement* element, const QString& attr, const QString& text);

// The editor panel (PanelEdit): shows the element of the edited node and stores the operator's
// changes into it only on Apply, after checking them against the parameter's type and limits.
class ParameterEditor final : public QWidget
{
    Q_OBJECT
public:
    // When the fields are made: at once, or when first needed (when the panel is about to be
    // shown, a node is edited or a button handler runs). The window starts with the panel on a
    // page that is not shown, and making and measuring the fields would only delay its first paint.
    enum class Fields
    {
        Now,
        WhenNeeded
    };
    ParameterEditor(DeviceContext& context, DocumentSession& session, OperatorPrompts& prompts,
                    QWidget* parent = nullptr, Fields fields = Fields::Now);
    ~ParameterEditor() override;

    // Makes node the edited node and fills the panel from its element (null: only forgets).
    void showNode(const NodeData* node);
    void applyChanges();
    void cancelChanges();
    // Puts the model template's default values into the fields: an ordinary edit, stored by Apply.
    void resetToDefault();
    // The state without a document: fields disabled and emptied, IO box hidden, buttons off.
    void resetToEmpty();

    // The single-node read and write buttons take the window's actions.
    void setItemActions(QAction* getConfigItem, QAction* putConfigItem);

    // Makes the fields now if they were not made yet (see Fields).
    void ensureFields();

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // A value or the structure of the edited element changed (the tree repaints its labels).
    void elementApplied(zr::ConfigElement* element);

private:
    void buildControls();
    void emptyFields();
    void markPending();
    bool applyCommonPart(ConfigElement* element);
    bool applyIoPart(ConfigElement* element);
    void fillIoBlock(ConfigElement* element);
    void showError(const QString& text);
    void showValueHint();
    void revealValue();
    void showValueProblem();
    bool hasDefaults(const ConfigElement* element) const;

    DeviceContext& m_context;
    DocumentSession& m_session;
    OperatorPrompts& m_prompts;
    bool m_filling = false;

    std::array<QLabel*, 6> numberLabels() const;

    std::unique_ptr<Ui::ParameterEditor> m_ui;
    // Brings the value field into view once the fields are laid out.
    QTimer m_revealValue;
    QAction* m_getConfigItem = nullptr;
    QAction* m_putConfigItem = nullptr;
    // Looked up again when the language changes.
    const char* m_profileCaption = QT_TR_NOOP("Place");
    // The operator typed in the description since the fields were filled.
    bool m_descriptionEdited = false;
};

} // namespace zr
