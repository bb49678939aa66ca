// The keyboard walks the window as it reads: within each strip Tab goes left to right, top to
// bottom, and every button can be reached without the mouse.
#include "settings/AppPaths.h"
#include "support/ScriptedPrompts.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace zr;

namespace {

QRect rectIn(const QWidget* window, const QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Reading order: controls whose vertical extents share a line read left to right, lines top
// to bottom.
bool readsBefore(const QRect& a, const QRect& b)
{
    const bool sameLine = (a.center().y() >= b.top() && a.center().y() <= b.bottom()) ||
                          (b.center().y() >= a.top() && b.center().y() <= a.bottom());
    return sameLine ? a.left() < b.left() : a.center().y() < b.center().y();
}

// The next control after `widget` that Tab would give the focus to, found the way Qt does.
QWidget* nextTabStop(QWidget* widget)
{
    for (QWidget* next = widget->nextInFocusChain(); next != widget; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !next->focusProxy() && next->isVisible() &&
            next->isEnabled() && next->window() == widget->window())
            return next;
    }
    return widget;
}

QString describe(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

} // namespace

class TestTabOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tabLeavesEveryControl();
    void strips_data();
    void strips();
    void everyButtonIsReachable();

private:
    // The widgets that take the focus, in the order Tab gives it from the port list on, once
    // round the window.
    QList<QPointer<QWidget>> m_chain;
    // Controls that keep Tab for themselves, so the keyboard cannot leave them.
    QStringList m_stuck;
    std::unique_ptr<MainWindow> m_form;
};

void TestTabOrder::initTestCase()
{
    QFile::remove(AppPaths::settingsFilePath());
    m_form = std::make_unique<MainWindow>(std::make_shared<test::ScriptedPrompts>());
    MainWindow& form = *m_form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Everything a session can enable: the device's actions, a model's template in the tree, a
    // parameter in the editor with an edit waiting to be applied.
    form.enableDeviceWork();
    form.enableDeviceCommands();
    form.pageControl()->setCurrentIndex(2);
    auto* box = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QVERIFY(box->currentIndex() > 0);
    ParameterTree* tree = form.treeView();
    const ParameterTreeModel& model = *tree->treeModel();
    QModelIndex leaf = model.index(0, 0);
    while (model.rowCount(leaf) > 0)
        leaf = model.index(0, 0, leaf);
    QVERIFY(leaf.isValid());
    tree->setCurrentIndex(leaf);
    auto* value = form.findChild<QLineEdit*>(QStringLiteral("EBParValue"));
    QVERIFY(value->isEnabled());
    value->setFocus();
    QTest::keyClick(value, Qt::Key_End);
    QTest::keyClicks(value, QStringLiteral("1"));
    QVERIFY(form.findChild<QWidget*>(QStringLiteral("BApplyChanges"))->isEnabled());

    QWidget* start = form.findChild<QWidget*>(QStringLiteral("CBPorts"));
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    m_chain.append(start);
    for (int step = 0; step < 500; ++step) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == before) {
            // Noted, and passed over so that the rest of the window is still walked.
            m_stuck.append(describe(before));
            now = nextTabStop(before);
            now->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), now);
        }
        if (now == start)
            break;
        m_chain.append(now);
    }
}

void TestTabOrder::cleanupTestCase()
{
    m_form.reset();
}

void TestTabOrder::tabLeavesEveryControl()
{
    QVERIFY2(m_stuck.isEmpty(), qPrintable(QStringLiteral("Tab stays in ") + m_stuck.join(QLatin1String(", "))));
    QVERIFY(m_chain.size() > 20);
}

void TestTabOrder::strips_data()
{
    QTest::addColumn<QString>("container");
    QTest::newRow("port, device and custom-command strips") << "GroupBox1";
    QTest::newRow("quick-command panel") << "GBLow";
    QTest::newRow("filter bar, tree and editor") << "ConfigurationPage";
    QTest::newRow("editor") << "PanelEdit";
}

void TestTabOrder::strips()
{
    QFETCH(QString, container);
    const QWidget* strip = m_form->findChild<QWidget*>(container);
    QVERIFY(strip);
    QList<const QWidget*> visited;
    for (const QPointer<QWidget>& widget : std::as_const(m_chain)) {
        if (widget && strip->isAncestorOf(widget))
            visited.append(widget);
    }
    QVERIFY2(visited.size() >= 2,
             qPrintable(QStringLiteral("%1 controls of %2 take the focus").arg(visited.size()).arg(container)));
    QStringList order;
    for (const QWidget* widget : visited)
        order.append(describe(widget));
    for (int i = 1; i < visited.size(); ++i) {
        const QRect previous = rectIn(m_form.get(), visited.at(i - 1));
        const QRect current = rectIn(m_form.get(), visited.at(i));
        QVERIFY2(!readsBefore(current, previous),
                 qPrintable(QStringLiteral("%1 comes after %2 in: %3")
                                .arg(order.at(i), order.at(i - 1), order.join(QLatin1String(", ")))));
    }
}

void TestTabOrder::everyButtonIsReachable()
{
    QStringList missed;
    for (QAbstractButton* button : m_form->findChildren<QAbstractButton*>()) {
        // Parts of composite controls (a line edit's clear button, a tab bar's scroll arrows)
        // carry no name and are worked by their own keys.
        if (button->objectName().isEmpty() || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (!button->isVisible() || !button->isEnabled())
            continue;
        if (!m_chain.contains(QPointer<QWidget>(button)))
            missed.append(button->objectName());
    }
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Not reachable by Tab: ") + missed.join(QLatin1String(", "))));
}

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"
