#include "app/TfrmQuorvik.h"

#include "http/HttpUrl.h"
#include "platform/Utf8Codec.h"
#include "settings/SettingsKeys.h"
#include "update/ServiceAddress.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvik {

namespace {

constexpr const char* kTitle = "Settings";
constexpr const char* kDialup = "Dial-up";
constexpr const char* kCableDsl = "Cable/DSL";
constexpr const char* kBehindRouter = "Cable/DSL behind a router";
constexpr const char* kOtherService = "Other";
constexpr int kCheckEveryMost = 86400; // once a day

// A path as the dialog shows it: paths are UTF-8 on every build, the dialog's texts in the
// program's own encoding (the ANSI code page on Windows); one that it cannot hold stays as it is.
std::string ShownPath(const platform::ITextCodec* programText, const std::string& path) {
    if (!programText) {
        return path;
    }
    const std::optional<std::u16string> wide = platform::Utf8Codec().ToUtf16(path);
    const std::optional<std::string> shown = wide ? programText->FromUtf16(*wide) : std::nullopt;
    return shown.value_or(path);
}

// Check-IP services that answer over https with the IPv4 address alone, as plain text, which the
// reply's reader takes as it stands; each is reached over IPv4 only, so that it never tells an
// IPv6 address instead.
constexpr std::array<std::string_view, 3> kKnownCheckIp = {
    "https://api.ipify.org",
    "https://checkip.amazonaws.com",
    "https://ipv4.icanhazip.com",
};

// The dialog's fields and buttons.
namespace id {
constexpr const char* kConnection = "connection";
constexpr const char* kCheckIp = "checkip";
constexpr const char* kCheckIpUrl = "checkipurl";
constexpr const char* kCheckIp6 = "checkip6";
constexpr const char* kService = "service";
constexpr const char* kCheckEvery = "checkevery";
constexpr const char* kLog = "log";
constexpr const char* kNotify = "notify";
constexpr const char* kWatch = "watch";
constexpr const char* kFile = "file";
constexpr const char* kTest = "test";
constexpr const char* kTest6 = "test6";
constexpr const char* kOpenFolder = "folder";
} // namespace id

// The [config] keys that the dialog holds, in the order OK writes them: each key's text, or none
// while the file lacks it.
constexpr std::array<std::string_view, 8> kDialogKeys = {
    keys::kConnection, keys::kCheckIp, keys::kCheckIp6, keys::kService,
    keys::kCheckEvery, keys::kLog,     keys::kNotify,   keys::kWatch,
};
using ConfigValues = std::map<std::string_view, std::optional<std::string>>;

ConfigValues ReadConfig(SettingsFile& settings) {
    ConfigValues values;
    for (const std::string_view key : kDialogKeys) {
        values[key] = settings.ReadValue(keys::kConfigSection, key);
    }
    return values;
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool IsKnownCheckIp(std::string_view url) {
    for (const std::string_view known : kKnownCheckIp) {
        if (known == url) {
            return true;
        }
    }
    return false;
}

// Opt-in keys are offered ticked: a key the file lacks starts as "1".
std::string OfferedTicked(const std::optional<std::string>& stored) {
    return !stored || WholeNumber(*stored) == keys::kOn ? "1" : "0";
}

// The fields as the file holds them now; `connection` is the type this run uses, for a file that
// names none.
struct ShownSettings {
    std::string connection;
    std::string checkIp;
    std::string checkIpUrl;
    std::string checkIp6;
    std::string service;
    std::string checkEvery;
};

ShownSettings Shown(const ConfigValues& stored, std::uint8_t connectionType) {
    ShownSettings shown;
    const std::string checkIp = stored.at(keys::kCheckIp).value_or("");
    const std::optional<int> connection = WholeNumber(stored.at(keys::kConnection).value_or(""));
    const bool dialup = connection ? *connection == keys::kDialup : connectionType == keys::kDialup;
    shown.connection = dialup ? kDialup : checkIp.empty() ? kCableDsl : kBehindRouter;
    if (checkIp.empty() || IsKnownCheckIp(checkIp)) {
        shown.checkIp = checkIp.empty() ? std::string(kKnownCheckIp.front()) : checkIp;
    } else {
        shown.checkIp = kOtherService;
        shown.checkIpUrl = checkIp;
    }
    shown.checkIp6 = stored.at(keys::kCheckIp6).value_or("");
    shown.service = stored.at(keys::kService).value_or("");
    const std::string& every = stored.at(keys::kCheckEvery).value_or("");
    shown.checkEvery = WholeNumber(every) ? every : std::to_string(keys::kCheckEveryDefault);
    return shown;
}

platform::FormField Field(const char* fieldId, platform::FieldKind kind, const char* label, std::string text,
                          std::string hint) {
    platform::FormField field;
    field.id = fieldId;
    field.kind = kind;
    field.label = label;
    field.text = std::move(text);
    field.hint = std::move(hint);
    return field;
}

platform::FormRequest SettingsForm(const ShownSettings& shown, const ConfigValues& stored,
                                   const std::string& serviceBase, const std::string& logPath,
                                   const std::string& settingsPath) {
    using platform::FieldKind;
    platform::FormField connection =
        Field(id::kConnection, FieldKind::Choice, "&Connection:", shown.connection,
              "Dial-up: the address of the dial-up link. Cable/DSL: the address of this computer's own name. "
              "Behind a router: the router's public address, which a check-IP service tells.");
    connection.choices = {kDialup, kCableDsl, kBehindRouter};
    platform::FormField checkIp =
        Field(id::kCheckIp, FieldKind::Choice, "Check-&IP service:", shown.checkIp,
              "A service that tells the public address of the router in front of this computer.");
    checkIp.choices.assign(kKnownCheckIp.begin(), kKnownCheckIp.end());
    checkIp.choices.emplace_back(kOtherService);
    platform::FormField every = Field(id::kCheckEvery, FieldKind::Number, "Ask &every (seconds):", shown.checkEvery,
                                      "How often the check-IP services are asked: 60 seconds or more.");
    every.minimum = keys::kCheckEveryLeast;
    every.maximum = kCheckEveryMost;

    platform::FormRequest request;
    request.title = kTitle;
    request.fields = {
        connection,
        checkIp,
        Field(id::kCheckIpUrl, FieldKind::Text, "Check-IP &address:", shown.checkIpUrl,
              "The service's address, beginning with https:// or http://."),
        every,
        Field(id::kCheckIp6, FieldKind::Text, "Check-IP service for IP&v6:", shown.checkIp6,
              "A service that tells the public IPv6 address (https://api6.ipify.org, for one), for the hosts "
              "updated for IPv6. Empty: this computer's own IPv6 address."),
        Field(id::kService, FieldKind::Text, "&Update service:", shown.service,
              "The update service of every host that names none of its own: http:// or https://, its name "
              "and a port. Empty: " +
                  serviceBase),
        Field(id::kLog, FieldKind::Check, "Keep a &log file", OfferedTicked(stored.at(keys::kLog)),
              logPath.empty() ? "Every Debug line also goes, dated, to a log file."
                              : "Every Debug line also goes, dated, to " + logPath),
        Field(id::kNotify, FieldKind::Check, "&Notify me of failures", OfferedTicked(stored.at(keys::kNotify)),
              "A desktop notification when a host is refused or keeps failing, and when it is up to date again."),
        Field(id::kWatch, FieldKind::Check, "&Follow changes to the settings file",
              OfferedTicked(stored.at(keys::kWatch)),
              "A host added to the file by another program is listed, and one removed leaves the lists, "
              "without a restart."),
        Field(id::kFile, FieldKind::Note, "&Settings file:", settingsPath,
              "Where Quorvik keeps these settings and its hosts."),
    };
    request.buttons = {
        {id::kTest, "&Test Check-IP Service"}, {id::kTest6, "Test IPv&6 Service"}, {id::kOpenFolder, "Open Fol&der"}};
    return request;
}

// What each connection pick shows: the check-IP fields only behind a router, its address only for
// a service of the user's own; the IPv6 one on cable/DSL, where it is asked; how often, while
// either is asked.
void ShowFieldsFor(platform::IForm& form) {
    const std::string connection = form.Text(id::kConnection);
    const bool router = connection == kBehindRouter;
    const bool cable = router || connection == kCableDsl;
    form.SetVisible(id::kCheckIp, router);
    form.SetVisible(id::kCheckIpUrl, router && form.Text(id::kCheckIp) == kOtherService);
    form.SetVisible(id::kCheckIp6, cable);
    form.SetVisible(id::kCheckEvery, router || (cable && !form.Text(id::kCheckIp6).empty()));
    form.SetEnabled(id::kTest, router);
    form.SetEnabled(id::kTest6, cable);
}

bool AsksCheckIp6(platform::IForm& form) {
    return form.Text(id::kConnection) != kDialup && !form.Text(id::kCheckIp6).empty();
}

std::string ChosenCheckIp(platform::IForm& form) {
    const std::string choice = form.Text(id::kCheckIp);
    return choice == kOtherService ? form.Text(id::kCheckIpUrl) : choice;
}

// Why OK cannot close the dialog, or empty.
std::string Refusal(platform::IForm& form) {
    if (form.Text(id::kConnection) == kBehindRouter) {
        const std::string url = ChosenCheckIp(form);
        if (url.empty()) {
            form.Focus(id::kCheckIpUrl);
            return "Enter the address of the check-IP service, or pick one of the list.";
        }
        if (!ParseHttpUrl(url)) {
            form.Focus(id::kCheckIpUrl);
            return "The check-IP service's address must begin with http:// or https://.";
        }
    }
    if (AsksCheckIp6(form) && !ParseHttpUrl(form.Text(id::kCheckIp6))) {
        form.Focus(id::kCheckIp6);
        return "The IPv6 check-IP service's address must begin with http:// or https://.";
    }
    if (form.Text(id::kConnection) == kBehindRouter || AsksCheckIp6(form)) {
        const std::optional<int> every = WholeNumber(form.Text(id::kCheckEvery));
        if (!every || *every < keys::kCheckEveryLeast || *every > kCheckEveryMost) {
            form.Focus(id::kCheckEvery);
            return "Ask the check-IP service every 60 to 86400 seconds.";
        }
    }
    // The rule by which the update cycle takes or refuses the key.
    if (const std::string service = form.Text(id::kService); !service.empty()) {
        if (const ServiceAddress address = ReadServiceAddress(service, ""); !address.Usable()) {
            form.Focus(id::kService);
            return "The update service cannot be used: " + address.problem;
        }
    }
    return {};
}

// The keys as OK leaves them. A text field left as it was shown keeps the key as it stands, so
// that a default shown in place of a missing key is not written; the boxes are written as they
// are, ticked or not.
ConfigValues Accepted(platform::IForm& form, const ConfigValues& stored, const ShownSettings& shown) {
    ConfigValues after = stored;
    const std::string connection = form.Text(id::kConnection);
    after[keys::kConnection] = std::to_string(connection == kDialup ? keys::kDialup : keys::kCableDsl);
    if (connection == kBehindRouter) {
        const std::string url = ChosenCheckIp(form);
        if (url != stored.at(keys::kCheckIp).value_or("")) {
            after[keys::kCheckIp] = url;
        }
    } else if (connection == kCableDsl) {
        after[keys::kCheckIp] = std::nullopt; // without a check-IP service the machine's own name tells
    }
    if (connection != kDialup) {
        if (const std::string url6 = form.Text(id::kCheckIp6); url6 != shown.checkIp6) {
            after[keys::kCheckIp6] = url6.empty() ? std::nullopt : std::optional<std::string>(url6);
        }
    }
    if (connection == kBehindRouter || AsksCheckIp6(form)) {
        if (const std::string every = form.Text(id::kCheckEvery); every != shown.checkEvery) {
            after[keys::kCheckEvery] = every;
        }
    }
    if (const std::string service = form.Text(id::kService); service != shown.service) {
        after[keys::kService] = service.empty() ? std::nullopt : std::optional<std::string>(service);
    }
    const std::pair<const char*, std::string_view> boxes[] = {
        {id::kLog, keys::kLog}, {id::kNotify, keys::kNotify}, {id::kWatch, keys::kWatch}};
    for (const auto& [box, key] : boxes) {
        after[key] = form.Text(box) == "1" ? std::to_string(keys::kOn) : std::to_string(keys::kOff);
    }
    return after;
}

// OK was pressed for these keys: a write that failed is told with its reason, never passed over.
std::string NotSavedText(const SettingsError& error) {
    return std::string("The settings were not all saved.\r\r") + error.what();
}

} // namespace

void TfrmQuorvik::OpenSettings() {
    if (!SettingsFile) {
        return;
    }
    const ConfigValues stored = ReadConfig(*SettingsFile);
    const ShownSettings shown = Shown(stored, ConnectionType);
    const platform::FormRequest request =
        SettingsForm(shown, stored, services_.updateServiceBase, ShownPath(services_.settingsCodec, services_.logPath),
                     ShownPath(services_.settingsCodec, SettingsFile->Path()));

    ConfigValues after = stored;
    platform::FormHandlers handlers;
    // The dialog opens with the fields that its connection pick shows, and follows the pick.
    handlers.onOpen = [](platform::IForm& form) { ShowFieldsFor(form); };
    handlers.onChange = [](platform::IForm& form, const std::string&) { ShowFieldsFor(form); };
    handlers.onButton = [this](platform::IForm& form, const std::string& button) {
        if (button == id::kTest || button == id::kTest6) {
            const bool ipv6 = button == id::kTest6;
            TestCheckIpService(
                ipv6 ? form.Text(id::kCheckIp6) : ChosenCheckIp(form),
                [&form](const std::string& words, bool) { form.SetOutcome(words); }, ipv6);
        } else if (button == id::kOpenFolder) {
            if (services_.settingsFolder.empty() || !services_.folders.Open(services_.settingsFolder)) {
                form.SetOutcome("Cannot open the folder " +
                                ShownPath(services_.settingsCodec, services_.settingsFolder) + " in the file manager.");
            }
        }
    };
    handlers.onAccept = [&](platform::IForm& form) {
        std::string refusal = Refusal(form);
        if (refusal.empty()) {
            after = Accepted(form, stored, shown);
        }
        return refusal;
    };
    const platform::FormResult result = services_.dialogs.Form(request, handlers);
    // Its test ends with it: nothing is left to tell a dialog that is gone.
    PublicAddressTrial->Stop();
    if (result != platform::FormResult::Accepted) {
        return;
    }
    for (const std::string_view key : kDialogKeys) {
        const std::optional<std::string>& value = after.at(key);
        if (value == stored.at(key)) {
            continue;
        }
        try {
            if (value) {
                SettingsFile->WriteString(keys::kConfigSection, key, *value);
            } else {
                SettingsFile->EraseKey(keys::kConfigSection, key);
            }
        } catch (const SettingsError& error) {
            services_.dialogs.Warning(NotSavedText(error), std::string(kCannotSaveSettings));
            return;
        }
        if (key == keys::kConnection) {
            // From the next tick on, as if it had been read at start.
            ConnectionType = *value == std::to_string(keys::kDialup) ? keys::kDialup : keys::kCableDsl;
        }
    }
    ApplyLogSetting();
}

} // namespace quorvik
