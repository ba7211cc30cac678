#pragma once

// The presentation export window. Its views are not built yet: asking for
// the window opens nothing; the request and its files are only kept.

#include <QList>
#include <QObject>
#include <QUrl>

namespace pierlane {

class PresentationPDFWindowController : public QObject {
    Q_OBJECT

public:
    explicit PresentationPDFWindowController(QObject* parent = nullptr);

    // Shows the presentation export window for the files (none exists yet).
    void show(const QList<QUrl>& urls);
    // How many times the window was asked for.
    int showCount() const { return m_showCount; }
    // The files of the last request.
    const QList<QUrl>& lastUrls() const { return m_lastUrls; }

private:
    int m_showCount = 0;
    QList<QUrl> m_lastUrls;
};

} // namespace pierlane
