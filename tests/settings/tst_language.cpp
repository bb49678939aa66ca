#include "settings/AppSettings.h"
#include "settings/Language.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace zr;

class TestLanguage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolved_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("desktop");
        QTest::addColumn<QString>("expected");
        const QStringList german{QStringLiteral("de-DE"), QStringLiteral("de")};
        QTest::newRow("russian") << QStringLiteral("ru") << german << QStringLiteral("ru");
        QTest::newRow("english") << QStringLiteral("en") << german << QStringLiteral("en");
        QTest::newRow("unknown value reads as the default") << QStringLiteral("fr") << german << QStringLiteral("ru");
        QTest::newRow("empty reads as the default") << QString() << german << QStringLiteral("ru");
        QTest::newRow("system, Russian desktop")
            << QStringLiteral("system") << QStringList{QStringLiteral("ru-RU")} << QStringLiteral("ru");
        QTest::newRow("system, first known wins")
            << QStringLiteral("System")
            << QStringList{QStringLiteral("uk-UA"), QStringLiteral("en-GB"), QStringLiteral("ru-RU")}
            << QStringLiteral("en");
        QTest::newRow("system, neither") << QStringLiteral("system") << german << QStringLiteral("en");
    }

    void resolved()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, desktop);
        QFETCH(QString, expected);
        QCOMPARE(Language::resolved(choice, desktop), expected);
    }

    void takeOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("left");
        const QString p = QStringLiteral("prog");
        const QString cmd = QStringLiteral("ports");
        QTest::newRow("absent") << QStringList{p, cmd} << true << QString() << QStringList{p, cmd};
        QTest::newRow("separate value") << QStringList{p, QStringLiteral("--lang"), QStringLiteral("en"), cmd} << true
                                        << QStringLiteral("en") << QStringList{p, cmd};
        QTest::newRow("joined value, after the command")
            << QStringList{p, cmd, QStringLiteral("--lang=RU")} << true << QStringLiteral("ru") << QStringList{p, cmd};
        QTest::newRow("system") << QStringList{p, QStringLiteral("--lang=system")} << true << QStringLiteral("system")
                                << QStringList{p};
        QTest::newRow("unknown value") << QStringList{p, QStringLiteral("--lang"), QStringLiteral("de")} << false
                                       << QString() << QStringList{p, QStringLiteral("--lang"), QStringLiteral("de")};
        QTest::newRow("value missing") << QStringList{p, QStringLiteral("--lang")} << false << QString()
                                       << QStringList{p, QStringLiteral("--lang")};
    }

    void takeOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(QString, choice);
        QFETCH(QStringList, left);
        const Result<QString> taken = Language::takeOption(arguments);
        QCOMPARE(taken.ok(), ok);
        QCOMPARE(taken.value(), choice);
        QCOMPARE(taken.error().isEmpty(), ok);
        QCOMPARE(arguments, left);
    }

    // The option holds for the run; without it the stored choice does; a bad option applies nothing.
    void applyForRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("applied");
        const QString program = QStringLiteral("zrconfig");
        QTest::newRow("option over stored") << QStringList{program, QStringLiteral("--lang"), QStringLiteral("en")}
                                            << QStringLiteral("ru") << true << QStringLiteral("en");
        QTest::newRow("stored without option")
            << QStringList{program} << QStringLiteral("en") << true << QStringLiteral("en");
        QTest::newRow("nothing stored") << QStringList{program} << QString() << true << QStringLiteral("ru");
        QTest::newRow("bad option") << QStringList{program, QStringLiteral("--lang=fr")} << QStringLiteral("en")
                                    << false << QStringLiteral("ru");
    }

    void applyForRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, stored);
        QFETCH(bool, ok);
        QFETCH(QString, applied);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        AppSettings settings(folder.filePath(QStringLiteral("settings.ini")));
        if (!stored.isNull())
            settings.setValue(Setting::Language, stored);
        Language::apply(QStringLiteral("ru"));
        const Outcome outcome = Language::applyForRun(arguments, settings, Language::QtTexts::Keep);
        QCOMPARE(outcome.ok(), ok);
        QCOMPARE(outcome.error().isEmpty(), ok);
        QCOMPARE(Language::current(), applied);
        if (ok)
            QCOMPARE(arguments, QStringList{QStringLiteral("zrconfig")});
        Language::apply(QStringLiteral("ru"));
    }

    // The English translation is compiled in; Russian needs none and leaves the sources as written.
    void applySwitchesTheTexts()
    {
        const char* context = "zr::WindowActions";
        QCOMPARE(QCoreApplication::translate(context, "Прочитать"), QStringLiteral("Прочитать"));
        Language::apply(QStringLiteral("en"));
        QCOMPARE(Language::current(), QStringLiteral("en"));
        QCOMPARE(QCoreApplication::translate(context, "Прочитать"), QStringLiteral("Read"));
        Language::apply(QStringLiteral("ru"));
        QCOMPARE(Language::current(), QStringLiteral("ru"));
        QCOMPARE(QCoreApplication::translate(context, "Прочитать"), QStringLiteral("Прочитать"));
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
