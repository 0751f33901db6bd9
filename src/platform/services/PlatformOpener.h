// The platform opener: where URLs, shared texts and the SMS composer leave the client.
//
// Every call is logged and journaled (the journal's platform_calls table). What happens then
// depends on the platform played:
//
//   desktop players   a URL (and the SMS composer, as an "sms:" URL) is opened with the opener
//                     command (`ServiceSettings::openerCommand`, xdg-open) when it is installed.
//                     The command is started directly, without a shell, with the URL as its one
//                     argument, so no text of a script ever reaches a shell. Text that is not
//                     a URL (no scheme, a leading "-" that would read as an option, control
//                     characters) is refused. A shared text is recorded: a desktop has no share
//                     sheet.
//   Android           nothing is called; the values the app would hand to the platform are
//                     recorded: the URL, the shared text, and the SMS composer's intent (action
//                     "android.intent.action.SENDTO" read from the field ACTION_SENDTO of
//                     android.content.Intent, data "smsto:" + number parsed by android.net.Uri,
//                     extra "sms_body", started with startActivity on the current activity).
//   other platforms   recorded, as on Android.
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

class PlatformOpener {
public:
    static void OpenURL(const std::string& url);
    static void ShareText(const std::string& text);
    static void ComposeSms(const std::string& phoneNumber, const std::string& message);

    // URI data escaping: every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX.
    static std::string EscapeDataString(std::string_view text);

    // Waits until every opener command started so far has ended (at most `seconds`); false on
    // time-out. Tests use it; the client never waits for an opener.
    static bool WaitForCommands(double seconds);
};

}  // namespace Engine
