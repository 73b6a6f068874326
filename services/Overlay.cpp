/*
 * Keeps a queue of panels and shows the front one over the game, along with an optional banner
 * strip. Present queues a panel, and Update opens the next one when none is open, fires its
 * countdown callback and asks the responder once its buttons take presses. Close clears the open
 * panel, posts the chosen button's handler with the field text and calls Update again, so the next
 * waiting panel opens at once. Key, TextInput and the touch methods act only on the open panel.
 * Touch hits and list scrolling use the size and pad shape that the last Draw recorded.
 */
#include "services/Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/graphics/Font.h"
#include "engine/system/Clock.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"

namespace {

constexpr float kDialogWidth = 470.0f;
constexpr float kDialogHeight = 210.0f;
constexpr float kFieldHeight = 46.0f;
constexpr float kButtonHeight = 46.0f;
constexpr float kListWidth = 560.0f;
constexpr float kRowHeight = 34.0f;
// Where list rows start below the panel's top edge.
constexpr float kListTop = 72.0f;
constexpr float kCloseWidth = 150.0f;
// The banner's text takes this share of its height.
constexpr float kBannerTextShare = 0.44f;
// A pad's width in points, landscape.
constexpr float kPadPointsAcross = 1024.0f;

// Interstitials and videos cover the whole screen and put their buttons in the top right corner;
// every other kind is a centred panel.
bool FullScreen(OverlayPanel::Kind kind) {
    return kind == OverlayPanel::Kind::Interstitial || kind == OverlayPanel::Kind::Video;
}

// Drops the last whole UTF-8 character.
void PopCharacter(std::string* text) {
    // Pops bytes until it removes one that is not a continuation byte (10xxxxxx), so a three-byte
    // character such as "€" takes three pops; an empty string is left as it is.
    while (!text->empty()) {
        const unsigned char last = static_cast<unsigned char>(text->back());
        text->pop_back();
        if ((last & 0xC0) != 0x80) {
            return;
        }
    }
}

// The typed text that a field keeps: printable characters only, digits only
// on a number pad, and no more than the field holds.
std::string Admit(const std::string& typed, bool numberPad, size_t room) {
    std::string out;
    size_t i = 0;
    while (i < typed.size()) {
        const unsigned char lead = static_cast<unsigned char>(typed[i]);
        // The lead byte gives the character's length: below 0x80 one byte, 0xC0 to 0xDF two, 0xE0
        // to 0xEF three, 0xF0 and up four; a stray continuation byte gives 0.
        size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
        // Scanning stops at the first malformed or cut-off character, so everything after it is
        // dropped, not just the bad bytes.
        if (length == 0 || i + length > typed.size()) {
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < length; ++k) {
            ok = ok && (static_cast<unsigned char>(typed[i + k]) & 0xC0) == 0x80;
        }
        if (!ok) {
            break;
        }
        // Multi-byte characters always count as printable; a single byte must be at least a space
        // and not DEL, so tabs and newlines are skipped without stopping the scan.
        const bool printable = length > 1 || (lead >= 0x20 && lead != 0x7F);
        const bool digit = lead >= '0' && lead <= '9';
        if (printable && (!numberPad || digit)) {
            // Stops at the first character that would overflow room, so part of a character is
            // never appended; e.g. with room 2 and "a€", "a" fits (0+1≤2) but "€" does not
            // (1+3>2), leaving "a".
            if (out.size() + length > room) {
                break;
            }
            out.append(typed, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace

Overlay::Overlay(MainQueue& queue, Clock clock) : m_queue(queue), m_clock(std::move(clock)) {
    // Without a given clock, countdowns and button locks run on the system monotonic time; a given
    // clock sets the time they are measured against.
    if (!m_clock) {
        m_clock = [] { return sys::MonotonicTime(); };
    }
}

void Overlay::Present(OverlayPanel panel) {
    // Update runs at once, so presenting while nothing is open opens this panel and posts its
    // onOpen within this call.
    m_waiting.push_back(std::move(panel));
    Update();
}

void Overlay::SetBanner(bool shown, std::string text, float widthPoints, float heightPoints) {
    m_bBanner = shown;
    m_bannerText = std::move(text);
    m_bannerWidthPoints = widthPoints;
    m_bannerHeightPoints = heightPoints;
}

void Overlay::Update() {
    // One clock read serves both the opening time and the countdown check below.
    const double now = m_clock();
    if (!m_open && !m_waiting.empty()) {
        m_open = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The panel takes every touch from now on, lifts included.
        m_fingers.clear();
        m_openedAt = now;
        // A countdown of zero or less is finished from the start, so its onCountdownEnd is never
        // posted.
        m_bCountdownDone = m_open->countdown <= 0.0;
        m_text.clear();
        m_pressed = -1;
        m_scroll = 0;
        m_bAsked = false;
        // Return presses the first button that does not cancel.
        m_focus = 0;
        // With only cancel buttons, or none, focus stays on index 0.
        for (size_t i = 0; i < m_open->buttons.size(); ++i) {
            if (m_open->buttons[i].style != AlertAction::Cancel) {
                m_focus = static_cast<int>(i);
                break;
            }
        }
        if (m_open->onOpen) {
            // onOpen is posted, not called, so it runs from the main queue after this Update
            // returns.
            m_queue.Post(m_open->onOpen);
        }
    }
    if (!m_open) {
        return;
    }
    // Fires once per panel, on the first Update at or after the deadline, so it can come up to a
    // frame late.
    if (!m_bCountdownDone && now - m_openedAt >= m_open->countdown) {
        m_bCountdownDone = true;
        if (m_open->onCountdownEnd) {
            m_queue.Post(m_open->onCountdownEnd);
        }
    }
    // The responder is asked only when buttons are live, so both buttonsAfter and countdown have
    // passed; if it returns nothing the panel waits for the player, and it is not asked again.
    if (m_responder && !m_bAsked && ButtonsLive()) {
        m_bAsked = true;
        if (std::optional<OverlayAnswer> answer = m_responder(*m_open)) {
            // The answer's text goes through the same filter as typing; an unknown button title
            // presses nothing and leaves the panel open.
            m_text = Admit(answer->text, m_open->numberPad, kMaxFieldBytes);
            PressTitle(answer->button);
        }
    }
}

double Overlay::CountdownLeft() const {
    if (!m_open || m_bCountdownDone) {
        return 0.0;
    }
    // Clamped at zero because between Updates the time can pass before the countdown is marked
    // done.
    return std::max(0.0, m_open->countdown - (m_clock() - m_openedAt));
}

double Overlay::ButtonsLockedFor() const {
    if (!m_open) {
        return 0.0;
    }
    // Buttons stay locked until the later of the two; e.g. buttonsAfter 5 and countdown 15 lock
    // them for 15 seconds.
    const double locked = std::max(m_open->buttonsAfter, m_open->countdown);
    return std::max(0.0, locked - (m_clock() - m_openedAt));
}

bool Overlay::ButtonsLive() const {
    // Requiring the flag as well as the time means a press cannot close the panel before Update
    // has posted onCountdownEnd.
    return m_open && m_bCountdownDone && ButtonsLockedFor() <= 0.0;
}

bool Overlay::Press(int button) {
    // Presses on locked buttons or on indexes out of range are refused with false, leaving the
    // panel open.
    if (!ButtonsLive() || button < 0 || button >= static_cast<int>(m_open->buttons.size())) {
        return false;
    }
    Close(button);
    return true;
}

bool Overlay::PressTitle(const std::string& title) {
    if (!m_open) {
        return false;
    }
    for (size_t i = 0; i < m_open->buttons.size(); ++i) {
        // The first button whose title matches exactly is pressed.
        if (m_open->buttons[i].title == title) {
            return Press(static_cast<int>(i));
        }
    }
    return false;
}

void Overlay::Close(int button) {
    // The panel is moved out and m_open reset first, so the posted handler and the Update below
    // see no open panel.
    OverlayPanel panel = std::move(*m_open);
    m_open.reset();
    std::function<void(const std::string&)> handler;
    if (button >= 0) {
        handler = std::move(panel.buttons[static_cast<size_t>(button)].handler);
    }
    if (handler) {
        // The text is copied into the posted call because m_text is cleared next and reused by the
        // following panel.
        m_queue.Post([handler = std::move(handler), text = m_text] { handler(text); });
    }
    m_text.clear();
    Update();
}

bool Overlay::Key(const std::string& name) {
    if (!m_open) {
        return false;
    }
    const int count = static_cast<int>(m_open->buttons.size());
    // escapeButton comes first and is refused while buttons are locked; escapeDismisses closes
    // through Close(-1), which does not check the lock.
    if (name == "Escape") {
        if (m_open->escapeButton >= 0) {
            Press(m_open->escapeButton);
        } else if (m_open->escapeDismisses) {
            Close(-1);
        }
    } else if (name == "Return" || name == "Keypad Enter" || name == "Space") {
        // On panels with a text field, Space is left to text input; elsewhere it acts like Return.
        if (name != "Space" || !m_open->hasTextField) {
            Press(m_focus);
        }
    } else if (name == "Backspace") {
        PopCharacter(&m_text);
    } else if ((name == "Left" || name == "Right" || name == "Tab") && count > 0) {
        // Left adds count-1, one step back modulo count; e.g. with 3 buttons and focus 0, Left
        // gives 2 and Right or Tab gives 1.
        m_focus = (m_focus + (name == "Left" ? count - 1 : 1)) % count;
    } else if (name == "Up" || name == "Down") {
        const int rows = static_cast<int>(m_open->rows.size());
        // Scrolling stops once the last row is in view; e.g. with 10 rows and 7 shown, the top row
        // ranges from 0 to 3.
        const int last = std::max(0, rows - ListRowsShown(m_lastWidth, m_lastHeight));
        m_scroll = std::clamp(m_scroll + (name == "Up" ? -1 : 1), 0, last);
    }
    // Every key is taken while a panel is open, unknown ones included, so none reaches the game.
    return true;
}

bool Overlay::TextInput(const std::string& utf8) {
    if (!m_open) {
        return false;
    }
    // Only as much of the input as fits in the bytes left is added.
    if (m_open->hasTextField && m_text.size() < kMaxFieldBytes) {
        m_text += Admit(utf8, m_open->numberPad, kMaxFieldBytes - m_text.size());
    }
    return true;
}

bool Overlay::TouchBegan(float x, float y) {
    if (!m_open) {
        return false;
    }
    m_pressed = -1;
    // Boxes come from the last drawn size; where several boxes hold the point, the last one wins.
    const std::vector<Box> boxes = ButtonBoxes(m_lastWidth, m_lastHeight);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].Contains(x, y)) {
            m_pressed = static_cast<int>(i);
        }
    }
    // Touches anywhere are taken while a panel is open, button or not.
    return true;
}

bool Overlay::TouchEnded(float x, float y) {
    if (!m_open) {
        return false;
    }
    const std::vector<Box> boxes = ButtonBoxes(m_lastWidth, m_lastHeight);
    const int pressed = m_pressed;
    m_pressed = -1;
    // A button is pressed only when the finger lifts inside the box it came down in; sliding off
    // presses nothing.
    if (pressed >= 0 && pressed < static_cast<int>(boxes.size()) &&
        boxes[static_cast<size_t>(pressed)].Contains(x, y)) {
        // Focus moves to the touched button even when Press refuses it because the buttons are
        // still locked.
        m_focus = pressed;
        Press(pressed);
    }
    return true;
}

bool Overlay::BannerTakes(TouchPhase phase, float x, float y) {
    if (phase == TouchPhase::Began) {
        const bool banner = m_bBanner && BannerBox(m_lastWidth, m_bLastPad).Contains(x, y);
        if (m_fingers.size() >= kMaxFingers) {
            m_fingers.erase(m_fingers.begin());
        }
        m_fingers.push_back({x, y, banner});
        return banner;
    }
    auto nearest = m_fingers.end();
    float best = 0.0f;
    for (auto f = m_fingers.begin(); f != m_fingers.end(); ++f) {
        // Squared distance is enough to compare; on a tie the earlier finger wins, as only a
        // strictly smaller distance replaces it.
        const float d = (f->x - x) * (f->x - x) + (f->y - y) * (f->y - y);
        if (nearest == m_fingers.end() || d < best) {
            nearest = f;
            best = d;
        }
    }
    // A finger that came down before anyone watched is the game's.
    if (nearest == m_fingers.end()) {
        return false;
    }
    const bool banner = nearest->banner;
    if (phase == TouchPhase::Moved) {
        nearest->x = x;
        nearest->y = y;
    } else {
        // Ended and Cancelled both drop the finger; Moved updates its place so the next event
        // matches it.
        m_fingers.erase(nearest);
    }
    return banner;
}

Overlay::Box Overlay::BannerBox(float w, bool pad) const {
    // A phone is about as many points across as the interface's 800 units,
    // so a point is a unit there; a pad is 1024 points across. Along the top
    // edge, between the money counters: the bottom holds the tab bar.
    const float perPoint = pad ? w / kPadPointsAcross : 1.0f;
    const float bw = m_bannerWidthPoints * perPoint;
    const float bh = m_bannerHeightPoints * perPoint;
    // Centred along the top edge; e.g. a 320 by 50 point banner on a pad at w=800 scales by
    // 800/1024 to 250 by about 39, starting at x=275.
    return {w * 0.5f - bw * 0.5f, 0.0f, bw, bh};
}

Overlay::Box Overlay::PanelBox(float w, float h) const {
    // Full-screen kinds, and the case with no open panel, take the whole screen.
    if (!m_open || FullScreen(m_open->kind)) {
        return {0.0f, 0.0f, w, h};
    }
    float panelW = kDialogWidth;
    // A panel without a message needs no room for one.
    float panelH = m_open->message.empty() ? kDialogHeight - 60.0f : kDialogHeight;
    if (m_open->hasTextField) {
        panelH += kFieldHeight + 10.0f;
    }
    if (m_open->kind == OverlayPanel::Kind::List) {
        panelW = kListWidth;
        // Lists ignore the message and text-field sizes; e.g. on a 450-unit screen they are
        // min(430, 70+7*34+70) = 378 tall.
        panelH = std::min(h - 20.0f, 70.0f + kListRows * kRowHeight + 70.0f);
    }
    return {(w - panelW) * 0.5f, (h - panelH) * 0.5f, panelW, panelH};
}

Overlay::FullScreenLayout Overlay::FullScreenBoxes(float w, float h) {
    // Top row: the title centred between the screen's edges but kept clear
    // of the close button or countdown box in the top right corner. Bottom:
    // the message. The picture fills what is between, centred both ways.
    constexpr float kGap = 16.0f;
    FullScreenLayout l;
    l.titleY = 16.0f + kButtonHeight * 0.5f;
    // The title may reach from the centre to just short of the close column; e.g. at w=800 its
    // half width is 400-186 = 214, and never below 40.
    l.titleHalfWidth = std::max(40.0f, w * 0.5f - (20.0f + kCloseWidth + kGap));
    l.messageY = h - 34.0f;
    const float top = 16.0f + kButtonHeight + kGap;
    const float bottom = l.messageY - 13.0f - kGap;
    const float pictureW = w * 0.8f;
    // e.g. at h=450 the picture runs from y=78 to 387, 309 tall; on screens too short for title
    // and message its height is clamped to zero.
    l.picture = {(w - pictureW) * 0.5f, top, pictureW, std::max(0.0f, bottom - top)};
    return l;
}

int Overlay::ListRowsShown(float w, float h) const {
    // Rows run from under the title to above the buttons; a short screen
    // shows fewer of them rather than letting the last run under the buttons.
    const float room = PanelBox(w, h).h - kListTop - kButtonHeight - 20.0f;
    // e.g. h=450 gives a 378 panel, room 378-72-46-20 = 240 and 240/34 = 7 rows; at least one row
    // shows even when room is negative.
    return std::clamp(static_cast<int>(room / kRowHeight), 1, kListRows);
}

std::vector<Overlay::Box> Overlay::ButtonBoxes(float w, float h) const {
    std::vector<Box> boxes;
    if (!m_open) {
        return boxes;
    }
    const size_t count = m_open->buttons.size();
    if (FullScreen(m_open->kind)) {
        for (size_t i = 0; i < count; ++i) {
            // Buttons sit right-aligned in the top row, kCloseWidth apart, so the last one ends 30
            // units from the right edge.
            boxes.push_back({w - 20.0f - kCloseWidth * static_cast<float>(count - i), 16.0f,
                             kCloseWidth - 10.0f, kButtonHeight});
        }
        return boxes;
    }
    const Box panel = PanelBox(w, h);
    const float left = panel.x + 20.0f;
    const float bottom = panel.y + panel.h - 16.0f;
    const float span = panel.w - 40.0f;
    const float gap = 12.0f;
    // Buttons share the panel's inner width evenly with 12-unit gaps; e.g. an alert 470 wide with
    // 2 buttons gives each (430-12)/2 = 209.
    const float each = count > 0 ? (span - gap * static_cast<float>(count - 1)) / count : span;
    for (size_t i = 0; i < count; ++i) {
        boxes.push_back({left + (each + gap) * static_cast<float>(i), bottom - kButtonHeight, each,
                         kButtonHeight});
    }
    return boxes;
}

void Overlay::Draw(Font& font, float w, float h, int pixelWidth, int pixelHeight) {
    // Recorded here for the touch hits, list scrolling and banner hits that come between frames.
    m_lastWidth = w;
    m_lastHeight = h;
    m_bLastPad = sys::IsPadShape(pixelWidth, pixelHeight);
    if (!m_bBanner && !m_open) {
        return;
    }
    overlaydraw::Begin(w, h, pixelWidth, pixelHeight);
    // The banner is left out under full-screen ads; under other panels it is drawn first, so the
    // dimming layer covers it.
    if (m_bBanner && !(m_open && FullScreen(m_open->kind))) {
        const Box banner = BannerBox(w, m_bLastPad);
        const float bw = banner.w;
        const float bh = banner.h;
        overlaydraw::Rect(banner.x, 0.0f, bw, bh, {0.96f, 0.78f, 0.16f, 1.0f});
        overlaydraw::Frame(banner.x, 0.0f, bw, bh, {0.3f, 0.2f, 0.0f, 1.0f});
        overlaydraw::Text(font, m_bannerText, w * 0.5f, bh * 0.5f, bh * kBannerTextShare,
                          bw * 0.5f - 0.2f * bh, {0.15f, 0.1f, 0.0f, 1.0f});
    }
    if (!m_open) {
        overlaydraw::End();
        return;
    }
    const OverlayPanel& p = *m_open;
    const std::vector<Box> boxes = ButtonBoxes(w, h);
    const bool live = ButtonsLive();
    if (FullScreen(p.kind)) {
        overlaydraw::Rect(0.0f, 0.0f, w, h, {0.05f, 0.07f, 0.12f, 1.0f});
        const FullScreenLayout l = FullScreenBoxes(w, h);
        if (!p.picture.empty()) {
            overlaydraw::Picture(m_pictures, p.picture.c_str(), l.picture.x + l.picture.w * 0.5f,
                                 l.picture.y + l.picture.h * 0.5f, l.picture.w, l.picture.h,
                                 p.pictureFrame);
        }
        overlaydraw::Text(font, p.title, w * 0.5f, l.titleY, 40.0f, l.titleHalfWidth,
                          {1.0f, 0.85f, 0.3f, 1.0f});
        overlaydraw::Text(font, p.message, w * 0.5f, l.messageY, 26.0f, w * 0.45f,
                          {1.0f, 1.0f, 1.0f, 1.0f});
        char line[64];
        // Shows the longer of the two waits, rounded up, so 0.2 seconds left shows 1.
        const double left = std::max(CountdownLeft(), ButtonsLockedFor());
        if (left > 0.0) {
            std::snprintf(line, sizeof line, "%d", static_cast<int>(std::ceil(left)));
            overlaydraw::Rect(w - 20.0f - kCloseWidth + 10.0f, 16.0f, kCloseWidth - 20.0f,
                              kButtonHeight, {0.2f, 0.2f, 0.25f, 0.9f});
            overlaydraw::Text(font, line, w - 20.0f - kCloseWidth * 0.5f,
                              16.0f + kButtonHeight * 0.5f, 28.0f, 60.0f, {1.0f, 1.0f, 1.0f, 1.0f});
        }
    } else {
        overlaydraw::Rect(0.0f, 0.0f, w, h, {0.0f, 0.0f, 0.0f, 0.55f});
        const Box panel = PanelBox(w, h);
        const float panelW = panel.w;
        const float panelH = panel.h;
        const float x0 = panel.x;
        const float y0 = panel.y;
        overlaydraw::Rect(x0, y0, panelW, panelH, {0.12f, 0.14f, 0.19f, 0.97f});
        overlaydraw::Frame(x0, y0, panelW, panelH, {0.45f, 0.5f, 0.6f, 1.0f});
        overlaydraw::Text(font, p.title, w * 0.5f, y0 + 34.0f, 30.0f, panelW * 0.5f - 24.0f,
                          {1.0f, 1.0f, 1.0f, 1.0f});
        if (p.escapeDismisses) {
            overlaydraw::Text(font, "Esc: close", x0 + panelW - 10.0f, y0 + 12.0f, 15.0f, 60.0f,
                              {0.55f, 0.6f, 0.7f, 1.0f}, 1);
        }
        float y = y0 + kListTop;
        if (p.kind == OverlayPanel::Kind::List) {
            // An empty list shows its message in place of rows.
            if (p.rows.empty()) {
                overlaydraw::Text(font, p.message, w * 0.5f, y + kRowHeight, 24.0f,
                                  panelW * 0.5f - 30.0f, {0.75f, 0.78f, 0.85f, 1.0f});
            }
            const int rows = static_cast<int>(p.rows.size());
            const int shown = ListRowsShown(w, h);
            for (int i = m_scroll; i < rows && i < m_scroll + shown; ++i) {
                const float ry = y + static_cast<float>(i - m_scroll) * kRowHeight;
                // Stripes go on even row indexes of the whole list, so each stripe stays with its
                // row as the list scrolls.
                if ((i & 1) == 0) {
                    overlaydraw::Rect(x0 + 16.0f, ry, panelW - 32.0f, kRowHeight,
                                      {0.17f, 0.2f, 0.27f, 1.0f});
                }
                overlaydraw::Text(font, p.rows[static_cast<size_t>(i)], x0 + 28.0f,
                                  ry + kRowHeight * 0.5f, 23.0f, panelW * 0.5f - 30.0f,
                                  {0.92f, 0.94f, 1.0f, 1.0f}, -1);
            }
            if (rows > shown) {
                char range[64];
                std::snprintf(range, sizeof range, "%d-%d of %d", m_scroll + 1,
                              std::min(rows, m_scroll + shown), rows);
                overlaydraw::Text(font, range, x0 + panelW - 24.0f, y0 + 34.0f, 18.0f, 80.0f,
                                  {0.6f, 0.65f, 0.75f, 1.0f}, 1);
            }
        } else {
            for (const std::string& text :
                 overlaydraw::WrapLines(font, p.message, 24.0f, panelW - 48.0f, 3)) {
                overlaydraw::Text(font, text, w * 0.5f, y, 24.0f, panelW * 0.5f - 24.0f,
                                  {0.85f, 0.88f, 0.95f, 1.0f});
                y += 28.0f;
            }
        }
        if (p.hasTextField) {
            const float fy =
                boxes.empty() ? y0 + panelH - 70.0f : boxes[0].y - kFieldHeight - 12.0f;
            overlaydraw::Rect(x0 + 20.0f, fy, panelW - 40.0f, kFieldHeight,
                              {0.95f, 0.96f, 0.98f, 1.0f});
            overlaydraw::Text(font, m_text + "|", x0 + 30.0f, fy + kFieldHeight * 0.5f, 26.0f,
                              panelW * 0.5f - 40.0f, {0.1f, 0.1f, 0.15f, 1.0f}, -1);
        }
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        const AlertAction& action = p.buttons[i];
        overlaydraw::Color fill = {0.2f, 0.45f, 0.85f, 1.0f};
        if (action.style == AlertAction::Cancel) {
            fill = {0.33f, 0.35f, 0.42f, 1.0f};
        } else if (action.style == AlertAction::Destructive) {
            fill = {0.8f, 0.22f, 0.2f, 1.0f};
        }
        // Locked buttons are greyed on panels but left out entirely on full-screen ads, where the
        // countdown box takes their place.
        if (!live) {
            fill = {0.3f, 0.3f, 0.3f, 0.6f};
        }
        if (FullScreen(p.kind) && !live) {
            continue;
        }
        overlaydraw::Rect(b.x, b.y, b.w, b.h, fill);
        // The focus frame shows only once buttons are live and there is more than one to choose
        // from.
        if (static_cast<int>(i) == m_focus && live && boxes.size() > 1) {
            overlaydraw::Frame(b.x - 2.0f, b.y - 2.0f, b.w + 4.0f, b.h + 4.0f,
                               {1.0f, 1.0f, 1.0f, 1.0f});
        }
        overlaydraw::Text(font, action.title, b.x + b.w * 0.5f, b.y + b.h * 0.5f, 26.0f,
                          b.w * 0.5f - 8.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    }
    overlaydraw::End();
}
