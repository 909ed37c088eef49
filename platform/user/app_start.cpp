// app_start.cpp: the application object of the process: a QApplication, or
// a QCoreApplication for a process without a display.
#include "platform/user/app_start.h"

#include "platform/user/dde_transport.h"
#include "platform/user/fonts.h"
#include "platform/user/icons.h"
#include "platform/user/layer_style.h"
#include "platform/without_display.h"

#include <QApplication>
#include <QThreadPool>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win16u {

namespace {

// What a failed start names: the program, and the display it could not open.
std::string gCannotOpen;
QtMessageHandler gOtherMessages = nullptr;

// Qt ends the process with a fatal message when no platform could start.
// The process ends here instead, saying so, with status 1 (not an abort).
void Start_Messages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type != QtFatalMsg) {
        gOtherMessages(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n", gCannotOpen.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// The value of a window system option in argv, or null.
const char *Option_Value(int argc, char **argv, const char *name) {
    const char *value = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            value = argv[i + 1];
        }
    }
    return value;
}

// "tarnel: cannot open the display ":0"", or why there is none to open.
std::string Cannot_Open(int argc, char **argv) {
    std::string text = argc > 0 && argv[0] != nullptr ? argv[0] : "program";
    text = text.substr(text.rfind('/') + 1) + ": cannot open the display";
    const char *platform = Option_Value(argc, argv, "-platform");
    if (platform == nullptr) {
        platform = std::getenv("QT_QPA_PLATFORM");
    }
    if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0) {
        return text + " of the window system platform \"" + platform + "\"";
    }
    const char *display = Option_Value(argc, argv, "-display");
    if (display == nullptr) {
        display = std::getenv("DISPLAY");
    }
    if (display == nullptr || *display == '\0') {
        return text + ": DISPLAY is not set";
    }
    return text + " \"" + display + "\"";
}

// strftime gives English names and numbers keep a '.', whatever the user's locale.
void useCLocaleForTimesAndNumbers() {
    std::setlocale(LC_TIME, "C");
    std::setlocale(LC_NUMERIC, "C");
}

// Qt's painter hands a fill of many lines (a scroll bar's) to its pool of
// threads, and starts them on the first such fill: the first frame waited
// for five threads being made, and each such fill since wakes five. One
// thread, started with the application, makes them while the window is
// still being built, and is woken once for each.
void StartPaintThread() {
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->start([] {});
}

} // namespace

void StartWindowSystem(int &argc, char **argv) {
    if (QCoreApplication::instance())
        return;
    gCannotOpen = Cannot_Open(argc, argv);
    gOtherMessages = qInstallMessageHandler(Start_Messages);
    new QApplication(argc, argv);
    qInstallMessageHandler(gOtherMessages);
    QApplication::setStyle(MakeLayerStyle());
    StartPaintThread();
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
    win16u::EnsureDdeTransport();
    return win16u::DdeTransportRunning();
}
