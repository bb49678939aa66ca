#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrconfig"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZRxxx Configurator"));

    zr::TForm1 form;
    form.show();
    return QApplication::exec();
}
