// The output of the system programs behind the utility toggles (nmcli,
// rfkill, gsettings, pactl): whatever they print, reading it never crashes
// and every answer stays in its range.

#include "FuzzSupport.h"

#include "platform/linux/LinuxSystemControls.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString output = QString::fromUtf8(fuzz::inputBytes(data, size));
    LinuxSystemControls::nmcliRadioEnabled(output);
    if (const std::optional<QString> name = LinuxSystemControls::nmcliActiveNetwork(output))
        PIERLANE_FUZZ_CHECK(name->size() <= output.size());
    LinuxSystemControls::rfkillPower(output, QStringLiteral("wlan"));
    LinuxSystemControls::rfkillPower(output, QStringLiteral("bluetooth"));
    LinuxSystemControls::gsettingsBool(output);
    if (const std::optional<int> percent = LinuxSystemControls::pactlVolumePercent(output))
        PIERLANE_FUZZ_CHECK(*percent >= 0 && *percent <= 9999);
    LinuxSystemControls::pactlMute(output);
    return 0;
}
