#pragma once
// The browser's build only (web_main.cpp): the frame loop belongs to the page. Internal to
// platform/app.

#include <memory>

namespace platform
{

class AppSession;

/// Hands `session` to the browser's main loop and returns at once (main then returns too); the
/// session lives on the heap until its loop ends.
int RunInBrowser(std::unique_ptr<AppSession> session);

} // namespace platform
