// app_start.cpp: the QApplication of the process.
#include "platform/user/app_start.h"

#include "platform/user/fonts.h"
#include "platform/user/icons.h"
#include "platform/user/layer_style.h"

#include <QApplication>

#include <clocale>

namespace win16u {

void StartWindowSystem(int &argc, char **argv) {
    if (QCoreApplication::instance())
        return;
    new QApplication(argc, argv);
    QApplication::setStyle(MakeLayerStyle());
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop entry is named for the executable, as its windows' class.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    AddProgramIconFolder();
    std::setlocale(LC_TIME, "C");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace win16u
