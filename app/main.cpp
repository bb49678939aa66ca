#include "settings/AppSettings.h"
#include "settings/Language.h"
#include "ui/ApplicationIdentity.h"
#include "ui/FirstPaintProbe.h"
#include "ui/QtOperatorPrompts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <cstdio>
#include <exception>

namespace {

// An error that escapes a handler is shown in a box and the program goes on running, instead of
// taking the operator's unsaved work down with it.
class ZrApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            zr::QtOperatorPrompts().warning(activeWindow(), QString::fromLocal8Bit(error.what()));
        } catch (...) {
            zr::QtOperatorPrompts().warning(activeWindow(), QCoreApplication::translate("main", "Внутренняя ошибка"));
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    ZrApplication app(argc, argv);
    zr::setApplicationIdentity();

    // "--lang ru|en|system" holds for this run only; without it the stored choice does.
    QStringList arguments = QApplication::arguments();
    const zr::Result<QString> taken = zr::Language::takeOption(arguments);
    if (!taken) {
        std::fprintf(stderr, "zrconfig: %s\n", qPrintable(taken.error()));
        return 1;
    }
    QString language = taken.value();
    if (language.isEmpty())
        language = zr::AppSettings().value(zr::Setting::Language);
    zr::Language::apply(language);

    zr::TForm1 form;
    zr::FirstPaintProbe::install(form);
    form.show();
    return QApplication::exec();
}
