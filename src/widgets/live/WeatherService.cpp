/*
 * Drives one refresh at a time through two steps that answer later: connect(), start() or a timer
 * tick leads to requestLocation(), the provider's answer to fetch(), and the end of the request to
 * forecastEnded(), which updates the shown values and the budget. m_locationRequested marks the
 * first step and m_task the second, and either one blocks a new refresh. Each request carries the
 * value m_generation had when it began; stop(), a denial and a newer request raise the counter, so
 * an outdated end changes nothing. Access is checked again at each step because it can be
 * withdrawn in between.
 */
#include "widgets/live/WeatherService.h"

#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryLocationProvider.h"

#include <QGuiApplication>
#include <QTimer>
#include <QUrlQuery>

namespace pierlane {

namespace {

// What one forecast request gathers while it runs.
struct ForecastTransfer {
    QByteArray body;
    // Stays 0 when no head arrives, which fails the test for 200 below.
    int status = 0;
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
    // Queued, so the handler runs later from the event loop and not inside the emitting call; it
    // reads the authorization as it stands by then.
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
    // Only a real change is announced, and the member is stored first so that a slot reads the new
    // value. The setters run one after another, so a slot on changed() can see the new temperature
    // beside the old condition.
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
        // A session still open means the question is pending; another click does not ask twice.
        if (m_permissionFocus)
            return;
        m_permissionFocus = std::make_unique<PermissionFocusSession>(m_handoff, m_notifications,
                                                                     PermissionFocusSession::focusWindow());
        m_location->requestAuthorization();
        return;
    case LocationProvider::Authorization::denied:
    case LocationProvider::Authorization::restricted:
        setCondition(locationMissingCondition);
        m_handoff.open(SettingsTarget{SettingsTarget::Kind::settingsRow, locationSettingsRow});
        return;
    case LocationProvider::Authorization::granted:
        // Forced, so neither the back-off nor the freshness test applies. No timer is armed here;
        // forecastEnded() does that.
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
    // Raised so that a request end still on its way counts as outdated even if start() follows at
    // once.
    ++m_generation;
    m_enabled = false;
    // Cleared, or requestLocation() would refuse after the next start() if the old location never
    // arrives.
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
    // Cancelled: its end reaches nothing.
    m_task.reset();
    if (m_taskDeadline)
        m_taskDeadline->stop();
}

void WeatherService::clearIfDenied()
{
    if (!denied())
        return;
    // A denial wipes the forecast and its history but leaves m_enabled set: with the budget and
    // m_lastForecast empty, access granted later can start a refresh at once through
    // authorizationChanged().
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
    // Asked last, since a true answer records the attempt; asked earlier, a call blocked by a
    // pending step would use up the 5 seconds for nothing.
    if (!m_budget.begin(now(), force))
        return;
    // Set before the call: a provider that answers at once clears the flag in its handler, and
    // setting it afterwards would block later refreshes.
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
    // A missing location counts as a failed refresh, so the next unforced try waits 120 seconds
    // after the first failure in a row.
    m_budget.failed(now());
    setCondition(locationUnavailableCondition);
}

void WeatherService::authorizationChanged()
{
    if (m_location->authorization() != LocationProvider::Authorization::undetermined)
        finishPermissionFocus();
    // Runs while disabled too, so a temperature still shown after stop() disappears once access is
    // denied.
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
    // Trailing slashes go because forecastPath brings its own: an endpoint path of /api/ gives
    // /api/v1/forecast.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + forecastPath);
    QUrlQuery query;
    // Rounded to two decimals, so 48.85837 is sent as 48.86; QString::number writes a full stop in
    // any locale.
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
    // Nothing is kept between requests: no cookies are stored or sent.
    HttpRequest request;
    request.url = forecastUrl(m_options.endpoint, latitude, longitude);

    auto transfer = std::make_shared<ForecastTransfer>();
    const qint64 limit = m_options.maximumResponseBytes;
    m_task = startHttpExchange(
        m_options.transport.get(), request,
        HttpHandlers{[transfer](const HttpHead& head) { transfer->status = head.status; },
                     // Reads as the answer streams in; one past the limit
                     // ends the request.
                     [this, transfer, limit, generation](const QByteArray& chunk) {
                         transfer->body += chunk;
                         if (transfer->body.size() > limit)
                             forecastEnded(generation, {}, false);
                     },
                     [this, transfer, generation](const HttpOutcome& outcome) {
                         const bool answered = outcome.failure == HttpFailure::none && transfer->status == 200;
                         forecastEnded(generation, answered ? transfer->body : QByteArray(), answered);
                     }});
    if (!m_taskDeadline) {
        m_taskDeadline = new QTimer(this);
        m_taskDeadline->setSingleShot(true);
    }
    // Removes the previous request's handler, or one more would pile up on this reused timer with
    // each fetch.
    m_taskDeadline->disconnect(this);
    QObject::connect(m_taskDeadline, &QTimer::timeout, this, [this, generation] { forecastEnded(generation, {}, false); });
    m_taskDeadline->start(m_options.timeoutMilliseconds);
}

void WeatherService::forecastEnded(int generation, const QByteArray& body, bool answered)
{
    const bool current = generation == m_generation;
    // An end from an older request must not drop the exchange that replaced it.
    if (current && m_task) {
        m_task.reset();
        m_taskDeadline->stop();
    }

    std::optional<WeatherReading> reading;
    if (answered)
        reading = decodeForecast(body);

    if (!m_enabled || !current)
        return; // stopped, denied or superseded meanwhile: dropped
    if (reading) {
        if (!granted())
            return;
        // One instant serves both records, so start() and the budget measure age from the same
        // moment.
        m_lastForecast = now();
        m_budget.succeeded(*m_lastForecast);
        const WeatherDescription description = describe(reading->weatherCode);
        setTemperature(reading->temperature);
        setCondition(description.condition);
        setSymbol(description.symbol);
    } else {
        // Also reached by a 200 answer that does not decode. This only sets the earliest time for
        // an unforced try and schedules nothing.
        m_budget.failed(now());
        setCondition(m_temperature ? offlineCondition : unavailableCondition);
    }
    // Arms the timer for a refresh begun by connect() without start().
    installTimer();
}

} // namespace pierlane
