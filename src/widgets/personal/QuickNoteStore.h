#pragma once

// The quick note's one text. It lives in the user defaults under one key,
// read once when the store is made. Every change schedules a write of the
// new text a short pause later (each change restarts the pause, so a burst
// of typing gives one write of its last text); closing the editor writes at
// once. A store without persistence (previews) never reads or writes the
// defaults. Main thread only.

#include <QObject>
#include <QString>

class QTimer;

namespace pierlane {

class UserDefaults;

class QuickNoteStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)

public:
    static inline const QString defaultKey = QStringLiteral("PierLane.quickNote");
    // The pause after the last change before the note is written.
    static constexpr int saveDelayMs = 250;

    // `defaults` null: the note is neither read nor written (a preview's).
    // `saveDelayMs` is the pause before a scheduled write.
    QuickNoteStore(UserDefaults* defaults, const QString& key, bool persistenceEnabled, QObject* parent = nullptr,
                   int saveDelayMs = QuickNoteStore::saveDelayMs);
    ~QuickNoteStore() override;

    const QString& note() const { return m_note; }
    // Publishes the text and schedules its write, also when it is the same
    // text (the write then simply repeats it).
    void setNote(const QString& note);
    // Cancels a scheduled write and, with persistence on, writes the current
    // note now.
    void saveImmediately();

    bool persistenceEnabled() const { return m_persistenceEnabled; }
    const QString& key() const { return m_key; }
    // A write is scheduled and has not run yet.
    bool savePending() const;
    // Changes the note has seen since the store was made; a face compares it
    // to tell whether someone else changed the note meanwhile.
    quint64 revision() const { return m_revision; }

signals:
    void noteChanged(const QString& note);

private:
    void schedulePersistence();
    void write(const QString& text);
    UserDefaults* m_defaults; // null: nothing is read or written
    QString m_key;
    bool m_persistenceEnabled;
    QString m_note;
    // The text the scheduled write will store: the note as it was when the
    // write was scheduled.
    QString m_pendingText;
    QTimer* m_pendingSave = nullptr;
    quint64 m_revision = 0;
};

} // namespace pierlane
