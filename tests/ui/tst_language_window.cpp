#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/Language.h"
#include "support/ScriptedPrompts.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

using namespace zr;

namespace {

bool hasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every text a widget shows or tells (captions, titles, hints, items, accessible names) that holds
// Cyrillic, as "object: text". The language chooser names each language in that language, and the
// logs keep the lines written before the switch; both are left out.
QStringList cyrillicTexts(QWidget* root)
{
    QStringList found;
    auto check = [&found](const QObject* owner, const QString& text) {
        if (hasCyrillic(text))
            found.append(owner->objectName() + QLatin1String(": ") + text);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // The tab bar's own scroll buttons are named by Qt once, in the language of their making.
        if (w->objectName() == QLatin1String("LLanguage") || w->objectName() == QLatin1String("ScrollLeftButton") ||
            w->objectName() == QLatin1String("ScrollRightButton"))
            continue;
        check(w, w->windowTitle());
        check(w, w->toolTip());
        check(w, w->statusTip());
        check(w, w->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(w))
            check(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            check(w, button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w))
            check(w, box->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(w, tabs->tabText(i));
        }
        if (auto* menu = qobject_cast<QMenu*>(w))
            check(w, menu->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            check(w, edit->placeholderText());
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && w->objectName() != QLatin1String("CBLanguage")) {
            for (int i = 0; i < combo->count(); ++i)
                check(w, combo->itemText(i));
        }
        if (w->objectName() == QLatin1String("Memo"))
            check(w, qobject_cast<QTextEdit*>(w)->toPlainText());
    }
    for (QAction* action : root->findChildren<QAction*>()) {
        check(action, action->text());
        check(action, action->toolTip());
        check(action, action->statusTip());
    }
    return found;
}

// Chooses a language in the settings dialog, as the operator does, and presses OK.
void chooseInSettings(MainWindow& form, const char* language)
{
    QTimer::singleShot(0, &form, [&form, language]() {
        SettingsDialog* dialog = form.settingsDialog();
        QTRY_VERIFY(dialog->isVisible());
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("CBLanguage"));
        box->setCurrentIndex(box->findData(QString::fromLatin1(language)));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
    });
    form.findChild<QAction*>(QStringLiteral("AOpenSettingForm"))->trigger();
}

QString buttonText(const QWidget& root, const char* name)
{
    return root.findChild<QAbstractButton*>(QLatin1String(name))->text();
}

} // namespace

class TestLanguageWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QFile::remove(AppPaths::settingsFilePath());
        Language::apply(QString::fromLatin1(Language::Russian));
    }

    void cleanup() { Language::apply(QString::fromLatin1(Language::Russian)); }

    void russianUntilChosen()
    {
        MainWindow form(std::make_shared<test::ScriptedPrompts>());
        QCOMPARE(buttonText(form, "BReadConfig"), QStringLiteral("Прочитать"));
        QCOMPARE(form.settingsDialog()->findChild<QComboBox*>(QStringLiteral("CBLanguage"))->currentIndex(), 0);
    }

    // The choice applies to the open windows at once and is stored with the other settings.
    void englishEverywhereOnceChosen()
    {
        auto form = std::make_unique<MainWindow>(std::make_shared<test::ScriptedPrompts>());
        chooseInSettings(*form, Language::English);
        QTRY_COMPARE(buttonText(*form, "BReadConfig"), QStringLiteral("Read"));

        for (QWidget* window : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->settingsDialog()),
                                static_cast<QWidget*>(form->aboutBox())}) {
            const QStringList left = cyrillicTexts(window);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        }
        QCOMPARE(form->settingsDialog()->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(form->findChild<QMenu*>(QStringLiteral("MFile"))->title(), QStringLiteral("File"));

        form->close();
        form.reset();
        QCOMPARE(AppSettings().value(Setting::Language), QStringLiteral("en"));

        // Back to Russian the same way: the texts defined for the window return unchanged.
        MainWindow again(std::make_shared<test::ScriptedPrompts>());
        chooseInSettings(again, Language::Russian);
        QTRY_COMPARE(buttonText(again, "BReadConfig"), QStringLiteral("Прочитать"));
        QCOMPARE(again.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("Настройки"));
    }

    // A language given for one run (--lang) is not stored unless the operator changes it.
    void oneRunChoiceIsNotStored()
    {
        Language::apply(QString::fromLatin1(Language::English));
        auto form = std::make_unique<MainWindow>(std::make_shared<test::ScriptedPrompts>());
        QCOMPARE(buttonText(*form, "BReadConfig"), QStringLiteral("Read"));
        chooseInSettings(*form, Language::English);
        form->close();
        form.reset();
        QVERIFY(!AppSettings().contains(Setting::Language.key));
    }

    void settingsRowShowsTheRunningLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored Russian, run in English") << "ru"
                                                        << "en"
                                                        << "English";
        QTest::newRow("stored English, run in Russian") << "en"
                                                        << "ru"
                                                        << "Русский";
    }

    // The dialog shows the running language from its making, before the window fills it for an
    // opening: shown by itself (as the pictures are drawn), it must not offer the stored one.
    void settingsRowShowsTheRunningLanguageOnceBuilt()
    {
        {
            AppSettings settings;
            settings.setValue(Setting::Language, QStringLiteral("ru"));
        }
        Language::apply(QString::fromLatin1(Language::English));
        MainWindow form(std::make_shared<test::ScriptedPrompts>());
        auto* row = form.settingsDialog()->findChild<QComboBox*>(QStringLiteral("CBLanguage"));
        QCOMPARE(row->currentText(), QStringLiteral("English"));
        QCOMPARE(form.settingsDialog()->language(), QStringLiteral("en"));
    }

    // Under a language given for one run, the dialog's row shows that language, not the stored
    // one; OK with the row untouched keeps the stored choice, a changed row is stored.
    void settingsRowShowsTheRunningLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, run);
        QFETCH(QString, shown);
        {
            AppSettings settings;
            settings.setValue(Setting::Language, stored);
        }
        // What the program does with "--lang" before it builds the window.
        Language::apply(run);
        auto form = std::make_unique<MainWindow>(std::make_shared<test::ScriptedPrompts>());
        QString seen;
        QTimer::singleShot(0, form.get(), [&form, &seen]() {
            SettingsDialog* dialog = form->settingsDialog();
            QTRY_VERIFY(dialog->isVisible());
            seen = dialog->findChild<QComboBox*>(QStringLiteral("CBLanguage"))->currentText();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
        });
        form->findChild<QAction*>(QStringLiteral("AOpenSettingForm"))->trigger();
        QCOMPARE(seen, shown);
        QCOMPARE(Language::current(), run);
        form->close();
        form.reset();
        QCOMPARE(AppSettings().value(Setting::Language), stored);

        // The operator changes the row to the stored language: it is applied, and stays stored.
        form = std::make_unique<MainWindow>(std::make_shared<test::ScriptedPrompts>());
        chooseInSettings(*form, stored.toLatin1().constData());
        QCOMPARE(Language::current(), stored);
        form->close();
        form.reset();
        QCOMPARE(AppSettings().value(Setting::Language), stored);
    }
};

QTEST_MAIN(TestLanguageWindow)
#include "tst_language_window.moc"
