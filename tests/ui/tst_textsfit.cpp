// Every text of the three windows shows whole at the scale the test runs at (QT_SCALE_FACTOR
// is set per ctest entry): a widget is at least as wide as its text needs, a wrapping label
// as tall, or it elides on purpose and carries the whole text in its tooltip; and inside a
// scroll area it lies within the viewport's width, since a widget there keeps its size hint
// while the viewport cuts it. The controls of the top strip and of the command column show
// whole without scrolling, and the tree with its scroll bar fits the page at the designed size.

#include "document/ConfigDocument.h"
#include "settings/AppPaths.h"
#include "settings/Language.h"
#include "support/ScriptedPrompts.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/line/LineWindow.h"
#include "ui/line/PortTile.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tree/NodeData.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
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

// The part of w that its ancestors up to the window leave in view, in w's coordinates.
QRect shownPart(const QWidget* w)
{
    QRect shown = w->rect();
    for (const QWidget* p = w; !p->isWindow() && p->parentWidget(); p = p->parentWidget())
        shown &= QRect(w->mapFrom(p->parentWidget(), QPoint(0, 0)), p->parentWidget()->size());
    return shown;
}

// The controls within `scope` of which a side is out of view (scrolled away or past the window).
QStringList controlsCutAtASide(const QWidget& scope)
{
    QStringList cut;
    for (const QWidget* w : scope.findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                             qobject_cast<const QComboBox*>(w) ||
                             (qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(w->parentWidget()));
        if (!control || !w->isVisibleTo(scope.window()) || w->width() <= 0)
            continue;
        const QRect shown = shownPart(w);
        if (shown.isEmpty() || shown.left() > 0 || shown.right() < w->width() - 1)
            cut << describe(w, textOf(w)) + QStringLiteral(" shows only x %1..%2").arg(shown.left()).arg(shown.right());
    }
    return cut;
}

// The vertical centre of a named control in the coordinates of `scope`.
int centreIn(const QWidget& scope, const char* name)
{
    const auto* w = scope.findChild<QWidget*>(QLatin1String(name));
    return w ? w->mapTo(&scope, w->rect().center()).y() : -1;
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
    void topStrips_data();
    void topStrips();
    void treeFitsThePage_data();
    void treeFitsThePage();
    void editorAtDefaultSize_data();
    void editorAtDefaultSize();
    void dialogs();
    void lineWindow_data();
    void lineWindow();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestTextsFit::mainWindowPages()
{
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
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

void TestTextsFit::topStrips_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian") << QString::fromLatin1(Language::Russian);
    QTest::newRow("English") << QString::fromLatin1(Language::English);
}

// The strip "Настройки" and the command column at their designed places: every control shows
// whole, its rows taking further lines in a narrow window rather than scrolling sideways. At the
// default scale the strip keeps its designed height and three rows.
void TestTextsFit::topStrips()
{
    QFETCH(QString, language);
    Language::apply(language);
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const char* name : {"GroupBox1", "GBLow"}) {
        const auto* strip = form.findChild<QWidget*>(QLatin1String(name));
        QVERIFY(strip);
        QStringList cut;
        QTRY_VERIFY2_WITH_TIMEOUT((cut = controlsCutAtASide(*strip)).isEmpty(),
                                  qPrintable(QLatin1String(name) + QLatin1Char('\n') + cut.join(QLatin1Char('\n'))),
                                  2000);
    }
    if (form.devicePixelRatio() != 1.0)
        return;

    const auto* strip = form.findChild<QWidget*>(QStringLiteral("GroupBox1"));
    QCOMPARE(strip->height(), 113);
    const QList<QList<const char*>> rows = {{"CBPorts", "SBPortRefresh", "SBSettings", "BPortOpen", "BPortClose",
                                             "BReadConfig", "BSendConfig", "BStopConfig", "BOpenXML", "BSaveXML"},
                                            {"CBTrassType", "BAutoTypeConfLoad", "DAutoDef", "EIMEI"},
                                            {"EFW", "cbCustomCommand", "bSendCommand"}};
    int above = -1;
    for (const QList<const char*>& row : rows) {
        const int centre = centreIn(*strip, row.first());
        QVERIFY2(centre > above, row.first());
        for (const char* name : row)
            QVERIFY2(qAbs(centreIn(*strip, name) - centre) <= 3, name);
        above = centre;
    }
}

void TestTextsFit::treeFitsThePage_data()
{
    topStrips_data();
}

// At the designed window size the tree, under its filter bar, shows its whole viewport and its
// sideways scroll bar: the last rows and the long labels can be reached.
void TestTextsFit::treeFitsThePage()
{
    QFETCH(QString, language);
    if (qApp->devicePixelRatio() != 1.0)
        QSKIP("The designed size is given at the default scale; larger scales are bounded by the screen.");
    Language::apply(language);
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(869, 611));
    form.pageControl()->setCurrentIndex(2);
    auto* models = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
    QVERIFY(models);
    // The model with the longest labels: they need the sideways scroll bar at the tree's designed width.
    const int lumo = models->findText(QStringLiteral("Lumo"));
    models->setCurrentIndex(lumo);
    Q_EMIT models->activated(lumo);

    ParameterTree* tree = form.treeView();
    QTRY_VERIFY(tree->horizontalScrollBar()->isVisible());
    for (const QWidget* part :
         {static_cast<const QWidget*>(tree->viewport()), static_cast<const QWidget*>(tree->horizontalScrollBar())}) {
        const QRect shown = shownPart(part);
        QVERIFY2(shown == part->rect(), qPrintable(QStringLiteral("%1: %2x%3 of which %4x%5 in view")
                                                       .arg(QString::fromLatin1(part->metaObject()->className()))
                                                       .arg(part->width())
                                                       .arg(part->height())
                                                       .arg(shown.width())
                                                       .arg(shown.height())));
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
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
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
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    for (QWidget* dialog : {static_cast<QWidget*>(form.settingsDialog()), static_cast<QWidget*>(form.aboutBox())}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QStringList clipped = clippedTexts(*dialog, *dialog);
        dialog->hide();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
}

void TestTextsFit::lineWindow_data()
{
    topStrips_data();
}

// The line window opens within the screen's free area, each of its pages shows every text whole,
// and so does a port's tile.
void TestTextsFit::lineWindow()
{
    QFETCH(QString, language);
    Language::apply(language);
    AppSettings settings(m_home->filePath(QStringLiteral("line.ini")));
    test::ScriptedPrompts prompts;
    LineWindow line(settings, prompts);
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    const QRect free = line.screen()->availableGeometry();
    QVERIFY2(free.contains(line.frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                                                                 .arg(line.frameGeometry().width())
                                                                 .arg(line.frameGeometry().height())
                                                                 .arg(line.frameGeometry().x())
                                                                 .arg(line.frameGeometry().y())
                                                                 .arg(free.width())
                                                                 .arg(free.height())));
    auto* tabs = line.findChild<QTabWidget*>(QStringLiteral("LineTabs"));
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QTRY_VERIFY(tabs->currentWidget()->isVisible());
        QStringList clipped;
        QTRY_VERIFY2_WITH_TIMEOUT((clipped = clippedTexts(line, *tabs)).isEmpty(),
                                  qPrintable(clipped.join(QLatin1Char('\n'))), 2000);
    }
    PortTile tile(QStringLiteral("/dev/ttyUSB0"));
    tile.showPhase(session::UnitPhase::Identifying);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    const QStringList clipped = clippedTexts(tile, tile);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
