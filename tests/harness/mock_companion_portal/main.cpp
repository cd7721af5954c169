// The mock companion portal as a process for the harness driver. It prints "portal " + its address on its
// first line, then answers one line per command read from its standard input:
//   "drop"    -> the M3U playlist leaves the sync; answers "dropped " + its local source id
//   "secrets" -> answers "secret " + each device key received, then "end"
// It ends when its standard input closes.

#include "mock_companion_portal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    nimbral::testing::MockCompanionPortal portal;
    std::cout << "portal " << portal.baseUrl().toStdString() << std::endl;

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&portal, &input] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        if (command == "drop") {
            std::cout << "dropped " << portal.dropM3uPlaylist().toStdString() << std::endl;
        } else if (command == "secrets") {
            for (const QString &secret : portal.receivedDeviceSecrets())
                if (!secret.isEmpty()) std::cout << "secret " << secret.toStdString() << '\n';
            std::cout << "end" << std::endl;
        } else {
            std::cout << "unknown command" << std::endl;
        }
    });
    return QCoreApplication::exec();
}
