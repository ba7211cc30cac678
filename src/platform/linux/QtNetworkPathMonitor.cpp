/*
 * Tells callers how the machine reaches the network and over what kind of link, by translating
 * Qt's process-wide network information into the project's own values. The watch() call makes sure
 * a backend is loaded and gives null when there is none. The object it returns forwards Qt's two
 * change signals as a bare call without details, so a caller asks current() for the new path.
 */
#include "platform/linux/QtNetworkPathMonitor.h"

#include <QNetworkInformation>
#include <QObject>

namespace pierlane {

namespace {

// Borrows the information object and never deletes it, since Qt owns it for the whole process.
class QtNetworkPathWatch final : public NetworkPathWatch {
public:
    QtNetworkPathWatch(QNetworkInformation* information, std::function<void()> changed)
        : m_information(information)
    {
        // The two signals are independent: a change of network that alters both reachability and
        // medium calls the handler twice.
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, &m_context,
                         [changed] { changed(); });
        QObject::connect(information, &QNetworkInformation::transportMediumChanged, &m_context,
                         [changed] { changed(); });
    }

    NetworkPath current() const override
    {
        // Read from Qt on every call, nothing is remembered. Wi-Fi without internet access, for
        // example, can give local with wifi.
        NetworkPath path;
        switch (m_information->reachability()) {
        case QNetworkInformation::Reachability::Unknown: path.reachability = NetworkReachability::unknown; break;
        case QNetworkInformation::Reachability::Disconnected:
            path.reachability = NetworkReachability::disconnected;
            break;
        case QNetworkInformation::Reachability::Local: path.reachability = NetworkReachability::local; break;
        case QNetworkInformation::Reachability::Site: path.reachability = NetworkReachability::site; break;
        case QNetworkInformation::Reachability::Online: path.reachability = NetworkReachability::online; break;
        }
        switch (m_information->transportMedium()) {
        case QNetworkInformation::TransportMedium::Unknown: path.medium = NetworkMedium::unknown; break;
        case QNetworkInformation::TransportMedium::Ethernet: path.medium = NetworkMedium::ethernet; break;
        case QNetworkInformation::TransportMedium::Cellular: path.medium = NetworkMedium::cellular; break;
        case QNetworkInformation::TransportMedium::WiFi: path.medium = NetworkMedium::wifi; break;
        case QNetworkInformation::TransportMedium::Bluetooth: path.medium = NetworkMedium::bluetooth; break;
        }
        return path;
    }

private:
    QNetworkInformation* m_information;
    // The connections go with the watch.
    QObject m_context;
};

} // namespace

std::unique_ptr<NetworkPathWatch> QtNetworkPathMonitor::watch(std::function<void()> changed)
{
    // Qt keeps one information object for the process, made on the first
    // load of its backend.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return nullptr;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information)
        return nullptr;
    return std::make_unique<QtNetworkPathWatch>(information, std::move(changed));
}

} // namespace pierlane
