#pragma once

// A small window of its own for the tree, the editor and the file actions: the device-type box,
// the two file buttons, scripted prompts and a recording log, without the main window.

#include "device/DeviceContext.h"
#include "document/DeviceCatalogue.h"
#include "support/RecordingLogSink.h"
#include "ui/DocumentActions.h"
#include "ui/DocumentSession.h"
#include "ui/NodeData.h"
#include "ui/OperatorPrompts.h"
#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/ParameterTreeModel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace zr::test {

// Answers every prompt from a script and records what was asked.
class ScriptedPrompts final : public OperatorPrompts
{
public:
    QList<Answer> answers;
    QStringList openNames;
    QStringList saveNames;

    QStringList informations;
    QStringList warnings;
    QStringList questions;
    QList<FileRequest> openRequests;
    QList<FileRequest> saveRequests;

    void information(QWidget*, const QString& text) override { informations << text; }
    void warning(QWidget*, const QString& text) override { warnings << text; }
    Answer question(QWidget*, const QString& text, bool withCancel) override
    {
        questions << text;
        if (answers.isEmpty())
            return withCancel ? Answer::Cancel : Answer::No;
        return answers.takeFirst();
    }
    QString openFileName(QWidget*, const FileRequest& request) override
    {
        openRequests << request;
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    QString saveFileName(QWidget*, const FileRequest& request) override
    {
        saveRequests << request;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    void clear()
    {
        informations.clear();
        warnings.clear();
        questions.clear();
        openRequests.clear();
        saveRequests.clear();
    }
};

class TreeHarness
{
public:
    TreeHarness()
    {
        window.setObjectName(QStringLiteral("Form1"));
        auto* layout = new QVBoxLayout(&window);
        auto* strip = new QHBoxLayout;
        box = new QComboBox(&window);
        box->setObjectName(QStringLiteral("CBTrassType"));
        box->addItems(DeviceCatalogue::listTexts());
        openButton = new QPushButton(QStringLiteral("Открыть"), &window);
        openButton->setObjectName(QStringLiteral("BOpenXML"));
        saveButton = new QPushButton(QStringLiteral("Сохранить"), &window);
        saveButton->setObjectName(QStringLiteral("BSaveXML"));
        strip->addWidget(box);
        strip->addWidget(openButton);
        strip->addWidget(saveButton);
        layout->addLayout(strip);
        auto* body = new QHBoxLayout;
        tree = new ParameterTree(&window);
        editor = new ParameterEditor(context, session, prompts, &window);
        body->addWidget(tree);
        body->addWidget(editor, 1);
        layout->addLayout(body, 1);
        getItem = new QAction(QStringLiteral("Прочитать"), &window);
        getItem->setObjectName(QStringLiteral("AGetConfigItem"));
        putItem = new QAction(QStringLiteral("Записать"), &window);
        putItem->setObjectName(QStringLiteral("APutConfigItem"));
        editor->setItemActions(getItem, putItem);

        actions = new DocumentActions(context, session, *tree, *editor, prompts, log, *box, &window);
        actions->setFileButtons(openButton, saveButton);
        actions->setItemActions(getItem, putItem);
        actions->setDialogParent(&window);
        QObject::connect(box, qOverload<int>(&QComboBox::activated), actions, [this] { actions->CBTrassTypeSelect(); });
        QObject::connect(openButton, &QPushButton::clicked, actions, [this] { actions->ALoadConfigExecute(); });
        QObject::connect(saveButton, &QPushButton::clicked, actions, [this] { actions->ASaveConfigExecute(); });
        QObject::connect(&session, &DocumentSession::titleUpdateRequested, &window, [this] { ++titleUpdates; });

        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    template <typename T> T* find(const char* name) const
    {
        T* widget = window.findChild<T*>(QLatin1String(name));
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
        actions->CBTrassTypeSelect();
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
        prompts.openNames << writeFile(name, xml.toUtf8());
        actions->ALoadConfigExecute();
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
    DeviceContext context;
    DocumentSession session;
    ScriptedPrompts prompts;
    RecordingLogSink log;
    QWidget window;
    QComboBox* box = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* saveButton = nullptr;
    ParameterTree* tree = nullptr;
    ParameterEditor* editor = nullptr;
    QAction* getItem = nullptr;
    QAction* putItem = nullptr;
    DocumentActions* actions = nullptr;
    int titleUpdates = 0;
};

} // namespace zr::test
