// Every text of the three windows shows whole at the scale the test runs at (QT_SCALE_FACTOR
// is set per ctest entry): a widget is at least as wide as its text needs, a wrapping label
// as tall, or it elides on purpose and carries the whole text in its tooltip.

#include "support/ScriptedPrompts.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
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

// The widgets of `window` whose text is cut, each described.
QStringList clippedTexts(const QWidget& window)
{
    QStringList clipped;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->width() <= 0)
            continue;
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
    void mainWindowPages();
    void dialogs();
};

void TestTextsFit::mainWindowPages()
{
    TForm1 form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    QStringList clipped;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QTRY_VERIFY(pages->currentWidget()->isVisible());
        clipped << clippedTexts(form);
    }
    clipped.removeDuplicates();
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

void TestTextsFit::dialogs()
{
    TForm1 form(std::make_shared<test::ScriptedPrompts>());
    for (QWidget* dialog : {static_cast<QWidget*>(form.settingsDialog()), static_cast<QWidget*>(form.aboutBox())}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QStringList clipped = clippedTexts(*dialog);
        dialog->hide();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
