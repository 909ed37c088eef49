// app_start.cpp: the application object of the process: a QApplication, or
// a QCoreApplication for a process without a display.
#include "platform/user/app_start.h"

#include "platform/user/dde_transport.h"
#include "platform/user/fonts.h"
#include "platform/user/icons.h"
#include "platform/user/layer_style.h"
#include "platform/without_display.h"

#include <QApplication>

#include <clocale>

namespace win16u {

namespace {

// strftime gives English names and numbers keep a '.', whatever the user's locale.
void useCLocaleForTimesAndNumbers() {
    std::setlocale(LC_TIME, "C");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

void StartWindowSystem(int &argc, char **argv) {
    if (QCoreApplication::instance())
        return;
    new QApplication(argc, argv);
    QApplication::setStyle(MakeLayerStyle());
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop entry is named for the executable, as its windows' class.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    AddProgramIconFolder();
    useCLocaleForTimesAndNumbers();
}

void StartWithoutDisplay(int &argc, char **argv) {
    if (QCoreApplication::instance())
        return;
    new QCoreApplication(argc, argv);
    useCLocaleForTimesAndNumbers();
}

bool HasDisplay() {
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace win16u

void StartWithoutDisplay(int &argc, char **argv) {
    win16u::StartWithoutDisplay(argc, argv);
}

bool OnSessionBus() {
    return win16u::DdeTransportRunning();
}
