// Every text of the three windows shows whole at the scale the test runs at (QT_SCALE_FACTOR
// is set per ctest entry): a widget is at least as wide as its text needs, a wrapping label
// as tall, or it elides on purpose and carries the whole text in its tooltip; and inside a
// scroll area it lies within the viewport's width, since a widget there keeps its size hint
// while the viewport cuts it.

#include "document/ConfigDocument.h"
#include "settings/AppPaths.h"
#include "settings/Language.h"
#include "support/ScriptedPrompts.h"
#include "ui/NodeData.h"
#include "ui/ParameterTree.h"
#include "ui/ParameterTreeModel.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zr;

namespace {

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 \"%2\" (%3x%4)")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(), text)
        .arg(w->width())
        .arg(w->height());
}

// Whether the viewport of a scroll area within `scope` holding w cuts it at a side. A pane taller
// than the window scrolls down on purpose; a text that needs scrolling sideways is cut.
bool cutByViewport(const QWidget* w, const QWidget* scope)
{
    for (const QWidget* p = w->parentWidget(); p && p != scope; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (!area || area->viewport() != p)
            continue;
        const int left = w->mapTo(p, QPoint(0, 0)).x();
        if (left < 0 || left + w->width() > p->width())
            return true;
    }
    return false;
}

QString textOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return {};
}

// The widgets of `window` whose text is cut, each described; those within `scrolled` also when a
// scroll area's viewport shows only part of them.
QStringList clippedTexts(const QWidget& window, const QWidget& scrolled)
{
    QStringList clipped;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->width() <= 0)
            continue;
        if (const QString text = textOf(w);
            !text.isEmpty() && scrolled.isAncestorOf(w) && cutByViewport(w, &scrolled)) {
            clipped << describe(w, text) + QStringLiteral(" past a side of its scroll area's viewport");
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->toolTip() == text)
                continue;
            const bool fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                                : label->width() >= label->sizeHint().width();
            if (!fits)
                clipped << describe(w, text);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->toolTip() != button->text() &&
                button->width() < button->sizeHint().width())
                clipped << describe(w, button->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            const int needed = box->fontMetrics().horizontalAdvance(box->title()) +
                               2 * box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
            if (!box->title().isEmpty() && box->width() < needed)
                clipped << describe(w, box->title());
        }
    }
    return clipped;
}

} // namespace

class TestTextsFit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each window opens at its designed size: a fresh home holds no geometry stored by another
    // run (the scaled runs share one home) or by the test before.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv(AppPaths::HomeVariable, m_home->path().toUtf8());
        Language::apply(QString::fromLatin1(Language::Russian));
    }
    void cleanup() { Language::apply(QString::fromLatin1(Language::Russian)); }
    void mainWindowPages();
    void editorAtDefaultSize_data();
    void editorAtDefaultSize();
    void dialogs();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestTextsFit::mainWindowPages()
{
    TForm1 form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QTRY_VERIFY(pages->currentWidget()->isVisible());
        // A page shown for the first time is laid out in posted events.
        QStringList clipped;
        QTRY_VERIFY2_WITH_TIMEOUT((clipped = clippedTexts(form, *pages)).isEmpty(),
                                  qPrintable(clipped.join(QLatin1Char('\n'))), 2000);
    }
}

void TestTextsFit::editorAtDefaultSize_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ioBlock");
    QTest::newRow("parameter, Russian") << QString::fromLatin1(Language::Russian) << false;
    QTest::newRow("IO block, Russian") << QString::fromLatin1(Language::Russian) << true;
    QTest::newRow("parameter, English") << QString::fromLatin1(Language::English) << false;
    QTest::newRow("IO block, English") << QString::fromLatin1(Language::English) << true;
}

// The configuration page of a window opened at its designed size, with a node of the model's
// template in the editor: a plain parameter, or an IO block with its events box.
void TestTextsFit::editorAtDefaultSize()
{
    QFETCH(QString, language);
    QFETCH(bool, ioBlock);
    Language::apply(language);
    TForm1 form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.pageControl()->setCurrentIndex(2);
    auto* models = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
    QVERIFY(models);
    models->setCurrentIndex(1);
    Q_EMIT models->activated(1);

    ParameterTree* tree = form.treeView();
    const ParameterTreeModel* model = tree->treeModel();
    QModelIndex chosen;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty() && !chosen.isValid()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent) && !chosen.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const NodeData* node = model->nodeData(index);
            const bool isIo = node && node->element->name() == QLatin1String("IO");
            const bool isParameter =
                node && node->element->hasAttribute(QStringLiteral("param_num")) && model->rowCount(index) == 0;
            if (ioBlock ? isIo : isParameter)
                chosen = index;
            pending << index;
        }
    }
    QVERIFY(chosen.isValid());
    tree->setCurrentIndex(chosen);
    auto* events = form.findChild<QGroupBox*>(QStringLiteral("GBIO"));
    QVERIFY(events);
    QTRY_COMPARE(events->isVisible(), ioBlock);

    // The layouts settle in posted events after the fields are filled.
    const QWidget* page = form.findChild<QWidget*>(QStringLiteral("Splitter1"));
    QStringList clipped;
    QTRY_VERIFY2_WITH_TIMEOUT((clipped = clippedTexts(*page, *page)).isEmpty(),
                              qPrintable(clipped.join(QLatin1Char('\n'))), 2000);
}

void TestTextsFit::dialogs()
{
    TForm1 form(std::make_shared<test::ScriptedPrompts>());
    for (QWidget* dialog : {static_cast<QWidget*>(form.settingsDialog()), static_cast<QWidget*>(form.aboutBox())}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QStringList clipped = clippedTexts(*dialog, *dialog);
        dialog->hide();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
