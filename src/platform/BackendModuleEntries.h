#pragma once

// What the backend modules export (see BackendModule.h): each module's file
// name and its C functions with their types. The application's proxies
// (ModuleAudioDevices, ModuleCaptureSources, ModuleKeychain,
// ModuleCalendarStore, ModuleTextRecognizer, ModulePdfPageRenderer,
// ModuleImageCodec, ModulePdfDocumentEngine, ModuleMessageDigests,
// ModuleSignatureVerifier, ModuleReadOnlyDatabases, ModuleWebSocketClients,
// ModuleHttpTransport, ModuleNetworkPathMonitor, ModuleDesktopSettings)
// resolve
// them; the modules' entry files in platform/linux define them.
//
// Objects cross the boundary only as the plain interfaces. Where a backend
// is a QObject, the module compiles its own copy of the interface's meta
// object, so the application never connects to the backend's signals itself:
// the factory takes the function to call on each change and connects it
// inside the module.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace pierlane {

class AudioDevices;
class CalendarStore;
class DesktopSettings;
struct CaptureDevice;
class ImageCodec;
class HttpTransport;
class Keychain;
class MessageDigests;
class NetworkPathMonitor;
class PdfDocumentEngine;
class PdfPageRenderer;
class ReadOnlyDatabases;
class SignatureVerifier;
class SpeechRecognizer;
class TextRecognizer;
class WebSocketClients;

// The sound server's client library (libpulse) and what it brings: the
// default output the notch follows and the microphone the permissions read.
namespace SoundServerModule {
inline constexpr const char* fileName = "pierlane_sound_server.so";
// A new follower of the default output of the sound server at `server`
// (empty: the session's), owned by the caller and living on the calling
// thread; `changed` is called there after each of its changes.
inline constexpr const char* audioDevicesSymbol = "pierlane_create_audio_devices";
using AudioDevicesFactory = AudioDevices* (*)(const QString& server, std::function<void()> changed);
// Whether the sound server at `server` lists a capture source that is not a
// monitor, answered within `deadlineMilliseconds`. Any thread.
inline constexpr const char* captureSourcesSymbol = "pierlane_capture_source_present";
using CaptureSourcesRead = bool (*)(const QString& server, qint64 deadlineMilliseconds);
// The capture sources of the sound server at `server` that are not
// monitors, the default first (PulseCaptureSources::sources), into
// `sources`; false when the server did not answer within
// `deadlineMilliseconds`. Any thread.
inline constexpr const char* captureSourceListSymbol = "pierlane_capture_source_list";
using CaptureSourceList = bool (*)(const QString& server, qint64 deadlineMilliseconds, QList<CaptureDevice>* sources);
} // namespace SoundServerModule

// The Secret Service client (libsecret) and the GLib object stack it brings.
namespace KeyringModule {
inline constexpr const char* fileName = "pierlane_keyring.so";
// A new keychain in the session's keyring, owned by the caller.
inline constexpr const char* keychainSymbol = "pierlane_create_keychain";
using KeychainFactory = Keychain* (*)();
} // namespace KeyringModule

// The iCalendar library (libical).
namespace CalendarFilesModule {
inline constexpr const char* fileName = "pierlane_calendar_files.so";
// A new store over the iCalendar files in `folder`, owned by the caller and
// living on the calling thread; `changed` is called there after each of its
// changes.
inline constexpr const char* storeSymbol = "pierlane_create_calendar_store";
using StoreFactory = CalendarStore* (*)(const QString& folder, std::function<void()> changed);
} // namespace CalendarFilesModule

// The speech recogniser (PocketSphinx) and its models.
namespace SpeechRecognizerModule {
inline constexpr const char* fileName = "pierlane_speech_recognizer.so";
// A new recogniser, owned by the caller; any thread.
inline constexpr const char* recognizerSymbol = "pierlane_create_speech_recognizer";
using RecognizerFactory = SpeechRecognizer* (*)();
// Voice following's streaming recogniser, owned by the caller; any thread.
inline constexpr const char* streamingRecognizerSymbol = "pierlane_create_streaming_speech_recognizer";
} // namespace SpeechRecognizerModule

// The text recogniser (Tesseract with its English data).
namespace TextRecognizerModule {
inline constexpr const char* fileName = "pierlane_text_recognizer.so";
// A new recogniser, owned by the caller; any thread.
inline constexpr const char* recognizerSymbol = "pierlane_create_text_recognizer";
using RecognizerFactory = TextRecognizer* (*)();
} // namespace TextRecognizerModule

// Message digests and signature checks through OpenSSL's libcrypto.
namespace MessageDigestsModule {
inline constexpr const char* fileName = "pierlane_message_digests.so";
// A new set of digests, owned by the caller; any thread.
inline constexpr const char* digestsSymbol = "pierlane_create_message_digests";
using DigestsFactory = MessageDigests* (*)();
// A new signature verifier, owned by the caller; any thread.
inline constexpr const char* signatureVerifierSymbol = "pierlane_create_signature_verifier";
using SignatureVerifierFactory = SignatureVerifier* (*)();
} // namespace MessageDigestsModule

// The PDF page renderer (Poppler).
namespace PdfPageRendererModule {
inline constexpr const char* fileName = "pierlane_pdf_pages.so";
// A new renderer, owned by the caller; any thread.
inline constexpr const char* rendererSymbol = "pierlane_create_pdf_page_renderer";
using RendererFactory = PdfPageRenderer* (*)();
} // namespace PdfPageRendererModule

// The image codecs beyond Qt's plugins, one module per system library:
// libheif (with its HEVC coders), OpenJPEG and giflib. Each exports the same
// factory, which makes a new codec owned by the caller; any thread.
namespace ImageCodecModules {
inline constexpr const char* heifFileName = "pierlane_heif_codec.so";
inline constexpr const char* jpeg2000FileName = "pierlane_jpeg2000_codec.so";
inline constexpr const char* gifWriterFileName = "pierlane_gif_writer.so";
inline constexpr const char* codecSymbol = "pierlane_create_image_codec";
using CodecFactory = ImageCodec* (*)();
} // namespace ImageCodecModules

// The PDF structure engine (qpdf).
namespace PdfDocumentEngineModule {
inline constexpr const char* fileName = "pierlane_pdf_structure.so";
// A new engine, owned by the caller; any thread.
inline constexpr const char* engineSymbol = "pierlane_create_pdf_document_engine";
using EngineFactory = PdfDocumentEngine* (*)();
} // namespace PdfDocumentEngineModule

// Read-only database connections through SQLite (libsqlite3).
namespace ReadOnlyDatabasesModule {
inline constexpr const char* fileName = "pierlane_read_only_databases.so";
// A new opener, owned by the caller; any thread.
inline constexpr const char* databasesSymbol = "pierlane_create_read_only_databases";
using DatabasesFactory = ReadOnlyDatabases* (*)();
} // namespace ReadOnlyDatabasesModule

// Client WebSocket connections through Qt WebSockets.
namespace WebSocketClientsModule {
inline constexpr const char* fileName = "pierlane_web_sockets.so";
// A new maker of connections, owned by the caller; its connections live on
// the thread that asks for each.
inline constexpr const char* clientsSymbol = "pierlane_create_web_socket_clients";
using ClientsFactory = WebSocketClients* (*)();
} // namespace WebSocketClientsModule

// Qt Network with what it links (Kerberos, libproxy, Brotli): HTTP exchanges
// and the network path.
namespace NetworkModule {
inline constexpr const char* fileName = "pierlane_network.so";
// A new transport, owned by the caller; any thread.
inline constexpr const char* transportSymbol = "pierlane_create_http_transport";
using TransportFactory = HttpTransport* (*)();
// A new network path monitor, owned by the caller; its watches live on the
// main thread.
inline constexpr const char* pathMonitorSymbol = "pierlane_create_network_path_monitor";
using PathMonitorFactory = NetworkPathMonitor* (*)();
} // namespace NetworkModule

// The desktop's settings through GIO (GSettings) and the GLib object stack
// it brings.
namespace DesktopSettingsModule {
inline constexpr const char* fileName = "pierlane_desktop_settings.so";
// A new reader and writer of the desktop's settings, owned by the caller;
// any thread.
inline constexpr const char* settingsSymbol = "pierlane_create_desktop_settings";
using SettingsFactory = DesktopSettings* (*)();
} // namespace DesktopSettingsModule

} // namespace pierlane
