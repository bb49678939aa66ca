#include "app/FontConfigPreload.h"
#include "settings/AppSettings.h"
#include "settings/Language.h"
#include "ui/ApplicationIdentity.h"
#include "ui/FirstPaintProbe.h"
#include "ui/QtOperatorPrompts.h"
#include "ui/WindowStyle.h"
#include "ui/line/LineWindow.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <exception>
#include <memory>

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
    zr::FontConfigPreload fontConfiguration;
    ZrApplication app(argc, argv);
    zr::setApplicationIdentity();
    // Over the style the desktop, -style or QT_STYLE_OVERRIDE chose.
    QApplication::setStyle(new zr::WindowStyle(QStyleFactory::create(QApplication::style()->name())));

    // "--lang ru|en|system" holds for this run only; without it the stored choice does. The
    // settings file is read once, here, and the window goes on with what was read.
    auto settings = std::make_unique<zr::AppSettings>();
    QStringList arguments = QApplication::arguments();
    const zr::Outcome language = zr::Language::applyForRun(arguments, *settings, zr::Language::QtTexts::Follow);
    if (!language) {
        std::fprintf(stderr, "zrconfig: %s\n", qPrintable(language.error()));
        return 1;
    }

    fontConfiguration.wait();
    // "--line" opens the production-line window alone, for a bench that does nothing else.
    if (arguments.contains(QStringLiteral("--line"))) {
        zr::QtOperatorPrompts prompts;
        zr::LineWindow line(*settings, prompts);
        line.show();
        return QApplication::exec();
    }
    zr::MainWindow form(std::move(settings));
    zr::FirstPaintProbe::install(form);
    form.show();
    return QApplication::exec();
}
