// The yardstick of bench_startup: the smallest Qt Widgets program with a main window. It answers
// the same start-up probe as zrconfig and links nothing but Qt Widgets.
#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    zr::FirstPaintProbe::install(window);
    window.show();
    return QApplication::exec();
}
