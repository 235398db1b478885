// Small questions about the platform the application runs on.
#pragma once

class HelperFunction {
public:
    HelperFunction() = delete;

    // Whether the window system draws a window's own title field over a themed title bar.
    // Never here: a window keeps the frame the window manager gives it, so the theme's
    // background strip draws the title itself.
    static bool isYosemite() { return false; }
    // Whether the application runs confined (the container's variable is set).
    static bool isSandboxed();
    // Writes the user's settings.
    static void saveUserConfig();
};
