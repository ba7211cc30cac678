#include "widgets/live/WeatherService.h"

#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryLocationProvider.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace pierlane {

namespace {

// What one forecast request gathers while it runs.
struct ForecastTransfer {
    QByteArray body;
    bool failedLocally = false; // too large or past the time-out
};

} // namespace

WeatherService::WeatherService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                               std::shared_ptr<LocationProvider> location, WeatherServiceOptions options,
                               QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_notifications(notifications)
    , m_location(location ? std::move(location)
                          : std::make_shared<MemoryLocationProvider>(LocationProvider::Authorization::denied))
    , m_options(std::move(options))
{
    QObject::connect(m_location.get(), &LocationProvider::locationUpdated, this,
                     &WeatherService::locationDelivered);
    QObject::connect(m_location.get(), &LocationProvider::locationFailed, this, &WeatherService::locationFailed);
    QObject::connect(m_location.get(), &LocationProvider::authorizationChanged, this,
                     &WeatherService::authorizationChanged, Qt::QueuedConnection);
}

WeatherService::~WeatherService()
{
    cancelTask();
}

QDateTime WeatherService::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

bool WeatherService::granted() const { return m_location->isGranted(); }
bool WeatherService::denied() const { return m_location->isDenied(); }
bool WeatherService::isTimerArmed() const { return m_timer != nullptr; }

// ---- Published values ----

void WeatherService::setTemperature(std::optional<double> temperature)
{
    if (temperature == m_temperature)
        return;
    m_temperature = temperature;
    emit temperatureChanged();
    emit changed();
}

void WeatherService::setCondition(const QString& condition)
{
    if (condition == m_condition)
        return;
    m_condition = condition;
    emit conditionChanged();
    emit changed();
}

void WeatherService::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    emit symbolChanged();
    emit changed();
}

// ---- Actions ----

void WeatherService::connect()
{
    ++m_connectCount;
    m_enabled = true;
    switch (m_location->authorization()) {
    case LocationProvider::Authorization::undetermined:
        if (m_permissionFocus)
            return;
        m_permissionFocus = std::make_unique<PermissionFocusSession>(m_handoff, m_notifications,
                                                                     PermissionFocusSession::focusWindow());
        m_location->requestAuthorization();
        return;
    case LocationProvider::Authorization::denied:
    case LocationProvider::Authorization::restricted:
        setCondition(locationMissingCondition);
        m_handoff.open(locationSettingsDestination);
        return;
    case LocationProvider::Authorization::granted:
        requestLocation(true);
        return;
    }
}

void WeatherService::start()
{
    ++m_startCount;
    m_enabled = true;
    if (!granted()) {
        clearIfDenied();
        return;
    }
    installTimer();
    if (!m_lastForecast || m_lastForecast->secsTo(now()) >= refreshIntervalSeconds)
        requestLocation(false);
}

void WeatherService::stop()
{
    ++m_stopCount;
    finishPermissionFocus();
    ++m_generation;
    m_enabled = false;
    m_locationRequested = false;
    delete m_timer;
    m_timer = nullptr;
    cancelTask();
    m_location->stopUpdatingLocation();
}

void WeatherService::timerTick()
{
    requestLocation(false);
}

// ---- Steps ----

void WeatherService::finishPermissionFocus()
{
    if (!m_permissionFocus)
        return;
    m_permissionFocus->finish();
    m_permissionFocus.reset();
}

void WeatherService::cancelTask()
{
    if (!m_task)
        return;
    QNetworkReply* reply = m_task;
    m_task = nullptr;
    // Cancelled: its end reaches nothing.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WeatherService::clearIfDenied()
{
    if (!denied())
        return;
    ++m_generation;
    cancelTask();
    m_locationRequested = false;
    setTemperature(std::nullopt);
    m_lastForecast.reset();
    setCondition(locationMissingCondition);
    m_budget.reset();
    delete m_timer;
    m_timer = nullptr;
}

void WeatherService::installTimer()
{
    if (!m_enabled || !granted() || m_timer)
        return;
    m_timer = new QTimer(this);
    // A coarse timer may drift by 5 % (90 s here); the refresh allows 60 s.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(refreshIntervalSeconds * 1000);
    QObject::connect(m_timer, &QTimer::timeout, this, &WeatherService::timerTick);
    m_timer->start();
}

void WeatherService::requestLocation(bool force)
{
    if (!m_enabled || !granted() || m_locationRequested || m_task)
        return;
    if (!m_budget.begin(now(), force))
        return;
    m_locationRequested = true;
    m_location->requestLocation();
}

void WeatherService::locationDelivered(const LocationCoordinate& coordinate)
{
    m_locationRequested = false;
    if (m_enabled && granted())
        fetch(coordinate.latitude, coordinate.longitude);
}

void WeatherService::locationFailed()
{
    m_locationRequested = false;
    if (!m_enabled)
        return;
    m_budget.failed(now());
    setCondition(locationUnavailableCondition);
}

void WeatherService::authorizationChanged()
{
    if (m_location->authorization() != LocationProvider::Authorization::undetermined)
        finishPermissionFocus();
    clearIfDenied();
    if (m_enabled) {
        // What start() does, without counting a call from the store.
        if (!granted())
            return;
        installTimer();
        if (!m_lastForecast || m_lastForecast->secsTo(now()) >= refreshIntervalSeconds)
            requestLocation(false);
    }
}

// ---- The forecast request ----

QUrl WeatherService::forecastUrl(const QUrl& endpoint, double latitude, double longitude)
{
    QUrl url = endpoint;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + forecastPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), QString::number(latitude, 'f', 2));
    query.addQueryItem(QStringLiteral("longitude"), QString::number(longitude, 'f', 2));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    url.setQuery(query);
    return url;
}

std::optional<WeatherReading> WeatherService::decodeForecast(const QByteArray& body)
{
    return WeatherForecast::decode(body);
}

WeatherDescription WeatherService::describe(int code)
{
    return WeatherForecast::describe(code);
}

void WeatherService::fetch(double latitude, double longitude)
{
    cancelTask();
    const int generation = ++m_generation;
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // Nothing is kept between requests: no cookies are stored or sent.
        m_network->setCookieJar(nullptr);
    }
    QNetworkRequest request(forecastUrl(m_options.endpoint, latitude, longitude));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = m_network->get(request);
    m_task = reply;

    auto transfer = std::make_shared<ForecastTransfer>();
    const qint64 limit = m_options.maximumResponseBytes;
    // Reads as the answer streams in; one past the limit ends the request.
    auto gather = [reply, transfer, limit] {
        if (transfer->failedLocally)
            return false;
        transfer->body += reply->read(limit + 1 - transfer->body.size());
        if (transfer->body.size() > limit || reply->bytesAvailable() > 0) {
            transfer->failedLocally = true;
            transfer->body.clear();
            return false;
        }
        return true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, this, [reply, gather] {
        if (!gather())
            reply->abort();
    });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, transfer] {
        transfer->failedLocally = true;
        reply->abort();
    });
    deadline->start(m_options.timeoutMilliseconds);
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, transfer, gather, generation] {
        if (reply->isOpen())
            gather();
        forecastEnded(reply, generation, transfer->failedLocally ? QByteArray() : transfer->body,
                      transfer->failedLocally);
    });
}

void WeatherService::forecastEnded(QNetworkReply* reply, int generation, const QByteArray& body, bool failedLocally)
{
    const bool current = generation == m_generation;
    if (current && m_task == reply)
        m_task = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    std::optional<WeatherReading> reading;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!failedLocally && reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200)
        reading = decodeForecast(body);

    if (!m_enabled || !current)
        return; // stopped, denied or superseded meanwhile: dropped
    if (reading) {
        if (!granted())
            return;
        m_lastForecast = now();
        m_budget.succeeded(*m_lastForecast);
        const WeatherDescription description = describe(reading->weatherCode);
        setTemperature(reading->temperature);
        setCondition(description.condition);
        setSymbol(description.symbol);
    } else {
        m_budget.failed(now());
        setCondition(m_temperature ? offlineCondition : unavailableCondition);
    }
    installTimer();
}

} // namespace pierlane
