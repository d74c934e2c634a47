/*
 * Checks the network interfaces, keeps the process-wide offline switch and locates the data
 * folder; the switch does not influence the interface check.
 */
#include "core/SystemState.h"

#include <atomic>

#include <QStandardPaths>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {
std::atomic<bool> g_workOffline{false};
}

bool IsInternetConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* a = list; a && !connected; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before
        // sa_family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        connected = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return connected;
}

bool IsWorkOffline() { return g_workOffline.load(); }

void SetWorkOffline(bool offline) { g_workOffline.store(offline); }

QString GetAppDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
