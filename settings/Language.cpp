/*
 * Reduces a language choice to ru or en, swaps the application's translators to match and
 * remembers what was applied. A run starts in applyForRun: takeOption pulls --lang out of the
 * arguments, the stored setting stands in when it was absent, and apply does the swap. The
 * translator pointers and the two remembered strings are process-wide state that apply alone
 * changes, so it belongs on the application's thread, once the application object exists.
 */
#include "settings/Language.h"

#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace zr {

namespace {

// Owned by the application object, so they go with it; the pointers only find them again.
QPointer<QTranslator> g_ours;
QPointer<QTranslator> g_qts;
QString g_current = QString::fromLatin1(Language::Russian);
QString g_choice = QString::fromLatin1(Language::Russian);

void remove(QPointer<QTranslator>& translator)
{
    // Null before the first installation, after a failed load, and once the application object has
    // deleted its children.
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// Loads `file` from `folder` into a new translator of the application and installs it; nothing
// when the file is missing (the texts then stay as written).
QPointer<QTranslator> install(const QString& file, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file, folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace

QString Language::normalised(const QString& choice)
{
    const QString value = choice.trimmed().toLower();
    if (value == QLatin1String(English) || value == QLatin1String(System))
        return value;
    return QString::fromLatin1(Russian);
}

QString Language::resolved(const QString& choice, const QStringList& uiLanguages)
{
    const QString value = normalised(choice);
    if (value != QLatin1String(System))
        return value;
    // What follows the language code is cut off before comparing: de-DE, ru-RU, en-US gives ru, as
    // de is skipped and ru comes before en.
    for (const QString& language : uiLanguages) {
        const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (code == QLatin1String(Russian) || code == QLatin1String(English))
            return code;
    }
    return QString::fromLatin1(English);
}

QString Language::resolved(const QString& choice)
{
    return resolved(choice, QLocale::system().uiLanguages());
}

void Language::apply(const QString& choice, QtTexts qtTexts)
{
    const QString language = resolved(choice);
    // Removed first: a translator installed later is asked first, and each removal and
    // installation already sends LanguageChange to every widget.
    remove(g_ours);
    remove(g_qts);
    if (qtTexts == QtTexts::Follow)
        g_qts = install(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Russian leaves g_ours null after the removal above, so the source texts show.
    if (language != QLatin1String(Russian))
        g_ours = install(QStringLiteral("zrconfig_") + language, QStringLiteral(":/i18n"));
    g_current = language;
    g_choice = normalised(choice);
}

QString Language::current()
{
    return g_current;
}

QString Language::choice()
{
    return g_choice;
}

Result<QString> Language::takeOption(QStringList& arguments)
{
    const QString name = QStringLiteral("--lang");
    QString chosen;
    // No step in the loop header: after a removal the next argument has slid into place i, so
    // advancing there would skip it.
    for (qsizetype i = 1; i < arguments.size();) {
        QString value;
        qsizetype taken = 0;
        if (arguments[i] == name) {
            if (i + 1 >= arguments.size())
                return Failure{QStringLiteral("--lang takes ru, en or system.")};
            value = arguments[i + 1];
            taken = 2;
        } else if (arguments[i].startsWith(name + QLatin1Char('='))) {
            value = arguments[i].mid(name.size() + 1);
            taken = 1;
        } else {
            ++i;
            continue;
        }
        const QString lowered = value.trimmed().toLower();
        // normalised turns an unknown value into ru, so only a value off the list comes back
        // changed: EN passes as en, while de, and an empty value too, is refused.
        if (normalised(lowered) != lowered)
            return Failure{QStringLiteral("--lang takes ru, en or system, not \"%1\".").arg(value)};
        arguments.remove(i, taken);
        chosen = lowered;
    }
    return chosen;
}

Outcome Language::applyForRun(QStringList& arguments, const AppSettings& settings, QtTexts qtTexts)
{
    const Result<QString> taken = takeOption(arguments);
    if (!taken)
        return Failure{taken.error()};
    const QString choice = taken.value();
    // Empty means only that the option was absent, since takeOption refuses an empty value.
    apply(choice.isEmpty() ? settings.value(Setting::Language) : choice, qtTexts);
    return {};
}

} // namespace zr
