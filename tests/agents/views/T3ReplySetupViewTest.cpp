/*
 * Checks the T3 setup form on a connector whose pairing, host and credential store are scripted
 * through a Rig. A typical test sets the rig's answers, builds the view on its connector, and uses
 * SetupFace to fill in the address, click and read back what is shown. A connect runs from the
 * view through pairing to the host's exchange and the store, and the connector's state decides
 * whether the form or the connected rows appear. Where that takes the event loop, the test calls
 * settle() before its checks.
 */
#include "agents/T3ReplyError.h"
#include "agents/T3ReplyTestConnector.h"
#include "agents/views/T3ReplySetupView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <utility>
#include <vector>

using namespace pierlane;
using namespace pierlane::t3ReplyTest;

namespace {

const QString kAddress = QStringLiteral("http://127.0.0.1:3773");
// The note expected when the store keeps credentials and no locked keyring has been met.
const QString kSavedNote =
    QString::fromUtf8("Uses your installed t3 pair command. Credentials are saved in the keyring.");

// The form as the user sees it.
struct SetupFace {
    explicit SetupFace(T3ReplySetupView& view)
        : view(view)
    {
    }
    template <typename T> T* part(const char* name) const
    {
        T* found = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Asks whether the part would be visible if the view were shown, so most of these tests never
    // show the view.
    bool shows(const char* name) const
    {
        QWidget* widget = part<QWidget>(name);
        return widget && widget->isVisibleTo(&view);
    }
    QString text(const char* name) const { return part<QLabel>(name)->text(); }
    QLineEdit* field() const { return part<QLineEdit>("t3-setup-endpoint"); }
    QPushButton* connect() const { return part<QPushButton>("t3-setup-connect"); }
    // nullopt stands for a hidden error row, which differs from a row shown with an empty text.
    std::optional<QString> error() const
    {
        if (!shows("t3-setup-error"))
            return std::nullopt;
        return text("t3-setup-error");
    }

    T3ReplySetupView& view;
};

// Makes several passes because handling one event can post another. The number is fixed, so work
// that needs more than four passes is not waited for.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

TEST(T3ReplySetupView, AFreshViewOffersTheLocalAddressAndConnect)
{
    Rig rig;
    T3ReplySetupView view(*rig.connector);
    SetupFace face(view);
    EXPECT_EQ(face.field()->text(), kAddress);
    EXPECT_TRUE(face.field()->isEnabled());
    EXPECT_EQ(face.field()->accessibleName(), QStringLiteral("Local T3 server URL"));
    EXPECT_EQ(face.connect()->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(face.connect()->isEnabled());
    EXPECT_FALSE(face.shows("t3-setup-cancel"));
    EXPECT_EQ(face.text("t3-setup-title"), QStringLiteral("Connect T3 Code"));
    EXPECT_EQ(face.text("t3-setup-explanation"),
              QStringLiteral("Allow PierLane to read thread activity and send input to your selected T3 thread."));
    EXPECT_EQ(face.text("t3-setup-note"), kSavedNote);
    EXPECT_EQ(face.error(), std::nullopt);
    EXPECT_FALSE(face.shows("t3-setup-connected-title"));
}

// The store's keeps flag is set before the view is built, because the note has to be right from
// the start, with no connect in between.
TEST(T3ReplySetupView, TheNoteSaysWhereTheCredentialIsKept)
{
    struct Case {
        const char* name;
        bool persistent;
        QString note;
    };
    const std::vector<Case> cases = {
        {"a keyring service runs", true, kSavedNote},
        {"no keyring service", false,
         QStringLiteral("Uses your installed t3 pair command. No keyring is running, so the credential lasts until "
                        "PierLane quits.")},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.store->keeps = c.persistent;
        T3ReplySetupView view(*rig.connector);
        EXPECT_EQ(SetupFace(view).text("t3-setup-note"), c.note) << c.name;
    }
}

TEST(T3ReplySetupView, ShowsEachConnectorState)
{
    struct Case {
        const char* name;
        // Brings a fresh form into the state named by the row, through the rig and the form's own
        // controls.
        std::function<void(Rig&, SetupFace&)> act;
        bool connectedRows;
        QString connectTitle;
        bool connectEnabled;
        bool fieldEnabled;
        bool cancel;
        std::optional<QString> error;
    };
    const std::vector<Case> cases = {
        {"an address that fails validation",
         [](Rig&, SetupFace& face) {
             face.field()->setText(QStringLiteral("http://example.com:3773"));
             face.connect()->click();
         },
         false, QStringLiteral("Connect"), true, true, false, message(T3ReplyError::invalidEndpoint)},
        {"connecting",
         [](Rig& rig, SetupFace& face) {
             // Holding the pairing leaves the connect unfinished, so the connecting state is still
             // there after settle().
             rig.pairing->hold = true;
             face.connect()->click();
         },
         false, QString::fromUtf8("Connecting\xE2\x80\xA6"), false, false, true, std::nullopt},
        {"cancelled while connecting",
         [](Rig& rig, SetupFace& face) {
             rig.pairing->hold = true;
             face.connect()->click();
             // Cancelling is not an error: the form is ready for another try and the error row
             // stays hidden.
             face.part<QPushButton>("t3-setup-cancel")->click();
         },
         false, QStringLiteral("Connect"), true, true, false, std::nullopt},
        {"paired",
         [](Rig& rig, SetupFace& face) {
             rig.host->exchangeAnswer = rig.credential(3'600);
             face.connect()->click();
         },
         true, QStringLiteral("Connect"), true, true, false, std::nullopt},
        {"connected with a credential about to expire",
         [](Rig& rig, SetupFace& face) {
             // Takes the same path as the paired row, but with 20 in place of 3'600 the credential
             // is turned down, and the form stays with the authorizationFailed text.
             rig.host->exchangeAnswer = rig.credential(20);
             face.connect()->click();
         },
         false, QStringLiteral("Connect"), true, true, false, message(T3ReplyError::authorizationFailed)},
    };
    for (const auto& c : cases) {
        Rig rig;
        T3ReplySetupView view(*rig.connector);
        SetupFace face(view);
        c.act(rig, face);
        settle();
        EXPECT_EQ(face.shows("t3-setup-connected-title"), c.connectedRows) << c.name;
        EXPECT_EQ(face.shows("t3-setup-title"), !c.connectedRows) << c.name;
        if (c.connectedRows) {
            EXPECT_EQ(face.text("t3-setup-connected-title"), QStringLiteral("T3 Code connected")) << c.name;
            EXPECT_EQ(face.text("t3-setup-address"), kAddress) << c.name;
            EXPECT_TRUE(face.shows("t3-setup-disconnect")) << c.name;
            // The form's own columns are compared only while the form is showing.
            continue;
        }
        EXPECT_EQ(face.connect()->text(), c.connectTitle) << c.name;
        EXPECT_EQ(face.connect()->isEnabled(), c.connectEnabled) << c.name;
        EXPECT_EQ(face.field()->isEnabled(), c.fieldEnabled) << c.name;
        EXPECT_EQ(face.shows("t3-setup-cancel"), c.cancel) << c.name;
        EXPECT_EQ(face.error(), c.error) << c.name;
    }
}

// The store fails with the same credentialUnavailable error in both rows, so the difference in
// wording comes from lockedKeyring alone. A locked keyring changes the error, which explains how
// to unlock it, and also the note, which must stop saying that credentials are saved.
TEST(T3ReplySetupView, PairingWithALockedKeyringSaysItIsLockedAndNeverThatTheCredentialIsSaved)
{
    struct Case {
        const char* name;
        bool locked;
        QString error;
        QString note;
    };
    const std::vector<Case> cases = {
        {"the keyring is locked", true,
         QStringLiteral("The keyring is locked, so PierLane cannot keep its credential. Unlock it (log in again, or "
                        "unlock the login keyring in your desktop's passwords app, such as Passwords and Keys or "
                        "KWallet), then connect again."),
         QStringLiteral("Uses your installed t3 pair command. The keyring is locked, so the credential is not saved "
                        "until you unlock it.")},
        {"the keyring refuses for another reason", false,
         QStringLiteral("PierLane could not access its own credential in the keyring."), kSavedNote},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.host->exchangeAnswer = rig.credential(3'600);
        rig.store->saveError = T3ReplyError::credentialUnavailable;
        T3ReplySetupView view(*rig.connector);
        SetupFace face(view);
        EXPECT_EQ(face.text("t3-setup-note"), kSavedNote);
        // Set after the view is built and its first note checked, so the new note shows that the
        // view looks at the keyring again once pairing has failed.
        rig.store->lockedKeyring = c.locked;
        face.connect()->click();
        settle();
        EXPECT_FALSE(face.shows("t3-setup-connected-title"));
        EXPECT_EQ(face.error(), std::optional<QString>(c.error));
        EXPECT_EQ(face.text("t3-setup-note"), c.note);
        // Keychain is the macOS term, while the texts of this view speak of a keyring.
        EXPECT_FALSE(face.error()->contains(QStringLiteral("Keychain")));
    }
}

TEST(T3ReplySetupView, TheErrorRowNamesItselfForAccessibility)
{
    Rig rig;
    T3ReplySetupView view(*rig.connector);
    SetupFace face(view);
    face.field()->setText(QStringLiteral("localhost"));
    face.connect()->click();
    EXPECT_EQ(face.error(), message(T3ReplyError::invalidEndpoint));
    // The visible row holds the bare message. The prefix tells screen reader users what kind of
    // text they have reached.
    EXPECT_EQ(face.part<QLabel>("t3-setup-error")->accessibleName(),
              QStringLiteral("Connection error: ") + message(T3ReplyError::invalidEndpoint));
}

TEST(T3ReplySetupView, TheAddressGoesToTheConnectorAsTyped)
{
    // Sent with the button, or with Return in the address field.
    const std::pair<const char*, bool> ways[] = {{"Connect clicked", false}, {"Return pressed", true}};
    for (const auto& [name, withReturn] : ways) {
        SCOPED_TRACE(name);
        Rig rig;
        T3ReplySetupView view(*rig.connector);
        SetupFace face(view);
        face.field()->setText(QStringLiteral(" http://127.0.0.1:3773"));
        if (withReturn) {
            // Sent straight to the field, so neither focus nor a visible window is needed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(face.field(), &press);
        } else {
            face.connect()->click();
        }
        // Not trimmed: the connector refuses the leading blank itself.
        EXPECT_TRUE(rig.host->descriptorCalls.empty());
        EXPECT_EQ(face.error(), message(T3ReplyError::invalidEndpoint));
    }
}

// Pairing is done before the view exists, so the view must take up the connector's current state
// when it is built and not wait for a change. Disconnecting also removes the stored credential,
// once.
TEST(T3ReplySetupView, DisconnectReturnsToTheForm)
{
    Rig rig;
    rig.pair(3'600);
    T3ReplySetupView view(*rig.connector);
    SetupFace face(view);
    EXPECT_TRUE(face.shows("t3-setup-connected-title"));
    face.part<QPushButton>("t3-setup-disconnect")->click();
    EXPECT_EQ(rig.connector->state().phase, T3ReplyConnector::Phase::disconnected);
    EXPECT_TRUE(face.shows("t3-setup-title"));
    EXPECT_EQ(face.error(), std::nullopt);
    EXPECT_EQ(rig.store->removes, 1);
}

// Hiding the view ends a connect under way, and a late pairing result must not revive it. The
// check is on the connector, which ends as failed with a general message.
TEST(T3ReplySetupView, DisappearingDuringAConnectCancelsIt)
{
    Rig rig;
    rig.pairing->hold = true;
    // The host has a good answer ready, so if the late token were exchanged after all, the
    // connector could end up connected and the phase check would catch it.
    rig.host->exchangeAnswer = rig.credential(3'600);
    T3ReplySetupView view(*rig.connector);
    // Needed because hiding a widget that was never shown sends it no hide event.
    view.show();
    SetupFace face(view);
    face.connect()->click();
    EXPECT_TRUE(view.working());
    view.hide();
    EXPECT_FALSE(view.working());
    EXPECT_EQ(rig.connector->state(),
              T3ReplyConnector::State::failed(QStringLiteral("Could not connect to T3 Code. Try again.")));
    // The token that arrives late changes nothing.
    rig.pairing->held(rig.pairing->outcome);
    // Lets work started by the late token run first, as the checks below could otherwise pass too
    // early.
    settle();
    EXPECT_EQ(rig.connector->state().phase, T3ReplyConnector::Phase::failed);
    EXPECT_TRUE(rig.host->exchangeCalls.empty());
}

// The factory gives null when there is no connector, so a caller must be ready for no widget. The
// parent is declared after the rig and is destroyed before it, along with its children, while the
// connector still exists.
TEST(T3ReplySetupView, TheComposersFactoryServesOnlyTheHostConnector)
{
    Rig rig;
    QWidget parent;
    const auto factory = T3ReplySetupView::factory();
    EXPECT_NE(dynamic_cast<T3ReplySetupView*>(factory(rig.connector.get(), &parent)), nullptr);
    EXPECT_EQ(factory(nullptr, &parent), nullptr);
}

} // namespace
