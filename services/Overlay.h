#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controller/PlatformServices.h"
#include "services/OverlayDrawing.h"

class MainQueue;
struct Font;

// One thing the overlay shows over the game: an alert, the update prompt,
// the sign-in panel, a list view or a full-screen house ad.
struct OverlayPanel {
    enum class Kind { Alert, UpdatePrompt, SignIn, List, Interstitial, Video };
    Kind kind = Kind::Alert;
    std::string title;
    std::string message;
    // List views: one text per row.
    std::vector<std::string> rows;
    bool hasTextField = false;
    bool numberPad = false;
    std::vector<AlertAction> buttons;
    // The button Escape presses; -1: Escape does nothing.
    int escapeButton = -1;
    // Escape closes the panel without pressing any button.
    bool escapeDismisses = false;
    // Seconds after opening before any button takes a press (ad close).
    double buttonsAfter = 0.0;
    // Seconds of countdown shown; when it runs out, onCountdownEnd is posted.
    double countdown = 0.0;
    std::function<void()> onCountdownEnd;
    // A bundle picture shown on full-screen panels, and the frame of it
    // shown (empty: all of its painted area).
    std::string picture;
    overlaydraw::PictureFrame pictureFrame;
    // Posted when the panel comes on screen.
    std::function<void()> onOpen;
};

// What a scripted responder answers: the title of the button to press and
// the text to leave in the field first.
struct OverlayAnswer {
    std::string button;
    std::string text;
};

// The one module that draws everything the platform shows over the game
// frame, after it, on the logical screen (800 units wide, y down), and takes
// the player's input while a panel is open. Panels open one at a time in
// the order presented. Every handler is posted to the main queue, so game
// state only changes there. Main thread only.
class Overlay {
public:
    using Clock = std::function<double()>;
    using Responder = std::function<std::optional<OverlayAnswer>(const OverlayPanel&)>;

    explicit Overlay(MainQueue& queue, Clock clock = nullptr);

    void Present(OverlayPanel panel);
    // A panel is open and takes the input.
    bool IsOpen() const { return m_open.has_value(); }
    const OverlayPanel* Current() const { return m_open ? &*m_open : nullptr; }
    size_t Waiting() const { return m_waiting.size(); }

    // The banner strip along the top edge, of the ad's size in points, so it
    // grows with the screen as the interface does: on a phone a point is one
    // of the interface's 800 units across, on a pad 1/1024 of its width. It
    // lies over the game: a finger that comes down on it is its own.
    void SetBanner(bool shown, std::string text, float widthPoints, float heightPoints);
    bool BannerShown() const { return m_bBanner; }

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    // A finger while no panel is open, in logical units: true when it is the
    // banner's, which does nothing with it, and false when it is the game's.
    // A finger that comes down on the shown banner stays the banner's until
    // it lifts, wherever it moves; one that comes down elsewhere stays the
    // game's. Fingers carry no names, so a move or a lift is the finger
    // last seen nearest to it.
    bool BannerTakes(TouchPhase phase, float x, float y);

    // Opens the next panel, runs countdowns and asks the responder. Called
    // once a frame.
    void Update();
    // Draws the banner and the open panel; the GL context must be current.
    void Draw(Font& font, float logicalWidth, float logicalHeight, int pixelWidth, int pixelHeight);

    // Input while open, in logical units; false when nothing is open and
    // the game should have it.
    bool TouchBegan(float x, float y);
    bool TouchEnded(float x, float y);
    // Key names as SDL gives them ("Escape", "Return", "Backspace", "Up",
    // "Down", "Left", "Right", "Tab").
    bool Key(const std::string& name);
    bool TextInput(const std::string& utf8);

    // Presses a button of the open panel by index (when it takes presses).
    bool Press(int button);
    bool PressTitle(const std::string& title);
    const std::string& FieldText() const { return m_text; }
    int Focus() const { return m_focus; }
    // Seconds left on the open panel's countdown, and until its buttons work.
    double CountdownLeft() const;
    double ButtonsLockedFor() const;

    // Tests answer panels with this instead of a player: asked once per
    // panel, as soon as its buttons take presses.
    void SetResponder(Responder responder) { m_responder = std::move(responder); }

    // Where the panel's buttons are, for touches: button i as x, y, w, h.
    struct Box {
        float x, y, w, h;
        bool Contains(float px, float py) const {
            return px >= x && px <= x + w && py >= y && py <= y + h;
        }
    };
    std::vector<Box> ButtonBoxes(float logicalWidth, float logicalHeight) const;

    // Longest text the field keeps, in bytes.
    static constexpr size_t kMaxFieldBytes = 64;
    // How many list rows show at once at the most; a short screen shows fewer.
    static constexpr int kListRows = 7;
    int ListRowsShown(float logicalWidth, float logicalHeight) const;

    // Where a full-screen house ad puts its title (centre y and the most
    // half width it may take), its picture and its message (centre y).
    struct FullScreenLayout {
        float titleY, titleHalfWidth;
        Box picture;
        float messageY;
    };
    static FullScreenLayout FullScreenBoxes(float logicalWidth, float logicalHeight);

private:
    Box PanelBox(float logicalWidth, float logicalHeight) const;
    Box BannerBox(float logicalWidth, bool pad) const;
    // -1 closes without a button.
    void Close(int button);
    bool ButtonsLive() const;

    MainQueue& m_queue;
    Clock m_clock;
    std::optional<OverlayPanel> m_open;
    std::deque<OverlayPanel> m_waiting;
    double m_openedAt = 0.0;
    bool m_bCountdownDone = false;
    std::string m_text;
    int m_focus = 0;
    int m_pressed = -1;
    int m_scroll = 0;
    // The responder is asked once per panel.
    bool m_bAsked = false;
    bool m_bBanner = false;
    std::string m_bannerText;
    float m_bannerWidthPoints = 0.0f;
    float m_bannerHeightPoints = 0.0f;
    Responder m_responder;
    float m_lastWidth = 800.0f;
    float m_lastHeight = 450.0f;
    bool m_bLastPad = false;
    // Fingers down while no panel is open, where last seen and whose.
    struct Finger {
        float x, y;
        bool banner;
    };
    std::vector<Finger> m_fingers;
    // More are a lift that never came: the oldest is dropped.
    static constexpr size_t kMaxFingers = 10;
    overlaydraw::PictureCache m_pictures;
};
