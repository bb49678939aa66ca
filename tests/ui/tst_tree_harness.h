#pragma once

// The tree, the editor and the file actions as the main window wires them, with the controls
// the tests drive at hand.

#include "device/DeviceContext.h"
#include "document/DeviceCatalogue.h"
#include "support/ScriptedPrompts.h"
#include "support/WindowHarness.h"
#include "ui/OperatorPrompts.h"
#include "ui/editor/ParameterEditor.h"
#include "ui/mainwindow/DocumentActions.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/tree/NodeData.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace zr::test {

class TreeHarness : public WindowHarness
{
public:
    TreeHarness()
        : window(*form), context(form->context()), session(form->session()), prompts(*WindowHarness::prompts),
          box(form->deviceTypeBox()), openButton(WindowHarness::find<QPushButton>("BOpenXML")),
          saveButton(WindowHarness::find<QPushButton>("BSaveXML")), tree(form->treeView()), editor(form->editorPanel()),
          getItem(form->action("AGetConfigItem")), putItem(form->action("APutConfigItem")),
          actions(&form->documentActions())
    {
        // The operator who does not answer stays where the question found them.
        prompts.fallbackAnswer = OperatorPrompts::Answer::Cancel;
        QObject::connect(&session, &DocumentSession::titleUpdateRequested, form.get(), [this] { ++titleUpdates; });
        form->pageControl()->setCurrentIndex(2);
        window.resize(900, 600);
        QVERIFY(show());
    }

    template <typename T> T* find(const char* name) const
    {
        T* widget = form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no widget named %s", name);
        return widget;
    }

    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    void chooseModel(int position)
    {
        box->setCurrentIndex(position);
        actions->chooseModel();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

    // Loads XML text through the operator's open action.
    void loadXml(const QString& xml, const QString& name = QStringLiteral("fixture.cf740"))
    {
        prompts.openPaths << writeFile(name, xml.toUtf8());
        actions->openConfiguration();
    }

    ParameterTreeModel* model() const { return tree->treeModel(); }

    // Finds a node by its labels from the top, as the build gave them.
    QModelIndex nodeAt(const QStringList& labels) const
    {
        QModelIndex parent;
        QModelIndex found;
        for (const QString& label : labels) {
            found = QModelIndex();
            for (int row = 0; row < model()->rowCount(parent); ++row) {
                const QModelIndex index = model()->index(row, 0, parent);
                if (model()->nodeData(index)->element->attribute(QStringLiteral("param_name")) == label) {
                    found = index;
                    break;
                }
            }
            if (!found.isValid())
                return {};
            parent = found;
        }
        return found;
    }

    const NodeData* node(const QStringList& labels) const { return model()->nodeData(nodeAt(labels)); }

    // Clicks a node the way the operator does.
    void click(const QModelIndex& index)
    {
        tree->scrollTo(index);
        const QRect rect = tree->visualRect(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void click(const QStringList& labels) { click(nodeAt(labels)); }

    // Types into a field the way the operator does (the field takes the focus first).
    static void type(QWidget* field, const QString& text)
    {
        field->setFocus();
        typeKeys(field, text);
    }

    static void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        typeKeys(field, text);
    }

    // QTest::keyClicks takes Latin-1 only; other letters go as key events carrying their text.
    static void typeKeys(QWidget* field, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(field, c.toLatin1());
            else {
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    // Chooses an entry of a list the way the operator does: opens it and picks with the keys.
    static void choose(QComboBox* list, int index)
    {
        list->setFocus();
        const int steps = index - qMax(list->currentIndex(), 0);
        if (list->currentIndex() < 0) {
            QTest::keyClick(list, Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            return;
        }
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    ConfigElement* selectedElement() const { return tree->selectedElement(); }

    QTemporaryDir dir;
    MainWindow& window;
    DeviceContext& context;
    DocumentSession& session;
    ScriptedPrompts& prompts;
    QComboBox* box;
    QPushButton* openButton;
    QPushButton* saveButton;
    ParameterTree* tree;
    ParameterEditor* editor;
    QAction* getItem;
    QAction* putItem;
    DocumentActions* actions;
    int titleUpdates = 0;
};

} // namespace zr::test
