// raw_client.cpp: a DDE client made by hand on the session bus, as a script
// would make one, for the tests of what the server does with entries for a
// client that cannot take them. It initiates with the server, asks for
// entries with requests or an advise, and then leaves the bus at once
// (exit) or stays on it without the object that a client of the layer
// exports (stay).
//
//   zovdq_dde_raw_client <server's bus name> <queue> <requests>|advise exit|stay
//
// It prints "ready <server window>" once what it asks is on the bus.
#include "tests/support/dde_session.h"

#include "platform/dde.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString server = QString::fromLocal8Bit(argv[1]);
    const QByteArray queue(argv[2]);
    const bool advise = std::strcmp(argv[3], "advise") == 0;
    const int requests = advise ? 1 : std::atoi(argv[3]);
    const bool stay = std::strcmp(argv[4], "stay") == 0;
    constexpr ushort kWindow = 7;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage initiate =
        QDBusMessage::createMethodCall(server, "/org/tarnel/Dde", "org.tarnel.Dde", "Initiate");
    initiate.setArguments({QVariant::fromValue(kWindow), QVariant(QByteArray("ZOVDQ")),
                           QVariant(QByteArray("SYSA"))});
    const QDBusMessage acks = bus.call(initiate, QDBus::Block, 5000);
    if (acks.type() != QDBusMessage::ReplyMessage || acks.arguments().size() != 3)
        return 3;
    const HWND serverWindow = acks.arguments()[0].value<ushort>();
    for (int i = 0; i < requests; ++i) {
        QVariantList args =
            ddetest::PostHead(serverWindow, kWindow, advise ? WM_DDE_ADVISE : WM_DDE_REQUEST);
        if (advise) // options: no fAckReq, CF_TEXT
            ddetest::AddHalf(args, 2, 1, 0x2002, 4, QByteArray("\0\0\1\0", 4));
        else
            ddetest::AddHalf(args, 0, CF_TEXT, 0, 0, {});
        ddetest::AddHalf(args, 1, 0, 0, static_cast<uint>(queue.size()), queue);
        QDBusMessage post =
            QDBusMessage::createMethodCall(server, "/org/tarnel/Dde", "org.tarnel.Dde", "Post");
        post.setArguments(args);
        bus.send(post);
    }
    // Once the bus has answered a call, it has every post sent before it.
    bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    std::printf("ready %u\n", serverWindow);
    std::fflush(stdout);
    if (!stay)
        _exit(0);
    return app.exec();
}
