// The yardstick of bench_startup: the smallest Qt Widgets program with a main window. It answers
// the same start-up probe as zrconfig and links nothing but Qt Widgets.
//   bench_minimal_window [WIDTHxHEIGHT]     the window at its own size, or at the one given
#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    if (const QStringList size = QApplication::arguments().value(1).split(QLatin1Char('x')); size.size() == 2)
        window.resize(size.at(0).toInt(), size.at(1).toInt());
    zr::FirstPaintProbe::install(window);
    window.show();
    return QApplication::exec();
}
