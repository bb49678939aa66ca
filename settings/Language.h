#pragma once

#include "base/Outcome.h"

#include <QString>
#include <QStringList>

namespace zr {

class AppSettings;

// The language of the operator's texts. The sources are written in Russian, so Russian needs no
// translation of ours; English comes from the translation compiled into the program, and Qt's own
// texts (standard buttons, edit menus) from the translations Qt ships, where they are installed.
class Language final
{
public:
    // The values of the setting and of --lang.
    static constexpr const char* Russian = "ru";
    static constexpr const char* English = "en";
    static constexpr const char* System = "system";

    // "ru", "en" or "system"; anything else reads as the default, Russian.
    static QString normalised(const QString& choice);
    // The language a choice shows: "ru" or "en". "system" takes the first of the desktop's
    // preferred languages that we have; a desktop preferring neither gets English, which a
    // reader of another language is likelier to read than Russian.
    static QString resolved(const QString& choice, const QStringList& uiLanguages);
    static QString resolved(const QString& choice);

    // Whether Qt's own texts (standard buttons, the command-line parser's help) follow too. The
    // command line keeps them English, as its own texts are.
    enum class QtTexts
    {
        Follow,
        Keep
    };

    // Installs the translations of `choice` in place of those installed before. Open widgets
    // receive QEvent::LanguageChange. Needs the application object.
    static void apply(const QString& choice, QtTexts qtTexts = QtTexts::Follow);
    // The language installed by the last apply(): "ru" or "en" (Russian before any).
    static QString current();
    // The choice given to the last apply(): "ru", "en" or "system".
    static QString choice();

    // Takes every "--lang X" and "--lang=X" out of the arguments (the first one, the program's
    // path, is never taken); the last one holds. Fails when a value is not one of ru, en, system;
    // the choice is empty when the option is absent.
    static Result<QString> takeOption(QStringList& arguments);

    // The start of a run of either program: takes --lang out of the arguments and applies it, or
    // else the choice stored in `settings`. Fails, applying nothing, on a bad --lang value.
    static Outcome applyForRun(QStringList& arguments, const AppSettings& settings, QtTexts qtTexts);
};

} // namespace zr
