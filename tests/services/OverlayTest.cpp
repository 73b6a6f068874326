// The overlay's panels without drawing: order, buttons, the text field,
// Escape, locked buttons and countdowns, touches, and the scripted responder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "services/Overlay.h"
#include "services/ScriptedResponder.h"

namespace {

// Overlay fixture: its clock reads `now` and its handlers go to `queue`. Button handlers record
// "title:text", so tests can see which button ran and with what field text.
struct OverlayFixture : ::testing::Test {
    MainQueue queue;
    double now = 100.0;
    // Declared after `queue` and `now`, because members are constructed in declaration order and
    // the overlay is built from both.
    Overlay overlay{queue, [this] { return now; }};
    std::vector<std::string> answers;

    AlertAction Button(const std::string& title, AlertAction::Style style = AlertAction::Default) {
        return {title, style,
                [this, title](const std::string& text) { answers.push_back(title + ":" + text); }};
    }
    OverlayPanel Alert(const std::string& title, std::vector<AlertAction> buttons) {
        OverlayPanel p;
        p.title = title;
        p.buttons = std::move(buttons);
        return p;
    }
};

TEST_F(OverlayFixture, PanelsOpenOneAtATimeAndHandlersRunOnlyFromTheQueue) {
    // The second Present only queues its panel. Return presses the focused button of the first
    // panel, and the second panel opens at once, while A's handler waits for the drain.
    overlay.Present(Alert("first", {Button("A")}));
    overlay.Present(Alert("second", {Button("B")}));
    ASSERT_TRUE(overlay.IsOpen());
    EXPECT_EQ("first", overlay.Current()->title);
    EXPECT_EQ(1u, overlay.Waiting());
    EXPECT_TRUE(overlay.Key("Return"));
    EXPECT_TRUE(answers.empty()) << "the handler waits for the main queue";
    EXPECT_EQ("second", overlay.Current()->title);
    queue.Drain();
    EXPECT_EQ(std::vector<std::string>{"A:"}, answers);
    EXPECT_TRUE(overlay.PressTitle("B"));
    EXPECT_FALSE(overlay.IsOpen());
    queue.Drain();
    EXPECT_EQ((std::vector<std::string>{"A:", "B:"}), answers);
    // Key returns false when no panel is open, so the game gets the key.
    EXPECT_FALSE(overlay.Key("Return")) << "with nothing open the game has the keys";
}

TEST_F(OverlayFixture, TextFieldKeepsWhatItMayAndHandsItToTheButton) {
    struct Case {
        bool numberPad;
        std::vector<std::string> typed;
        std::string kept;
    };
    // A number pad keeps digits only, dropping letters and control bytes. Free text keeps
    // printable and multi-byte characters but drops control bytes. A trailing lead byte with no
    // continuation is dropped, and 100 digits are cut to kMaxFieldBytes.
    const Case cases[] = {
        {true, {"1", "2a", "3"}, "123"},
        {true, {"12", "\x7f", "\n", "4"}, "124"},
        {false, {"Ch", "\xC3\xA9", "\x01", "!"}, "Ch\xC3\xA9!"},
        {false, {"ab\xC3"}, "ab"},
        {true, {std::string(100, '7')}, std::string(Overlay::kMaxFieldBytes, '7')},
    };
    for (const Case& c : cases) {
        answers.clear();
        OverlayPanel p = Alert("Channel", {Button("Cancel", AlertAction::Cancel), Button("Go")});
        p.hasTextField = true;
        p.numberPad = c.numberPad;
        p.escapeButton = 0;
        overlay.Present(std::move(p));
        for (const std::string& t : c.typed) {
            overlay.TextInput(t);
        }
        EXPECT_EQ(c.kept, overlay.FieldText());
        // Focus starts at index 1 because index 0 is the Cancel button.
        EXPECT_EQ(1, overlay.Focus()) << "Return presses the first button that does not cancel";
        overlay.Key("Return");
        queue.Drain();
        EXPECT_EQ(std::vector<std::string>{"Go:" + c.kept}, answers);
    }
    // This panel has no text field, so TextInput is ignored and FieldText stays empty.
    overlay.Present(Alert("Channel", {Button("Cancel", AlertAction::Cancel), Button("Go")}));
    overlay.TextInput("9");
    EXPECT_EQ("", overlay.FieldText()) << "no field, nothing typed";
}

TEST_F(OverlayFixture, BackspaceRemovesAWholeCharacter) {
    OverlayPanel p = Alert("Name", {Button("Ok")});
    p.hasTextField = true;
    overlay.Present(std::move(p));
    // "a" followed by one three-byte character. The first Backspace removes all three bytes, the
    // second removes "a", and the third, on an empty field, changes nothing.
    overlay.TextInput("a\xE2\x82\xAC");
    overlay.Key("Backspace");
    EXPECT_EQ("a", overlay.FieldText());
    overlay.Key("Backspace");
    overlay.Key("Backspace");
    EXPECT_EQ("", overlay.FieldText());
}

// Three Escape paths: escapeButton 1 presses Cancel; escapeDismisses closes the update prompt
// without running any handler; with neither set, Escape leaves the panel open.
TEST_F(OverlayFixture, EscapePressesTheCancelButtonOrClosesOrDoesNothing) {
    OverlayPanel cancel = Alert("alert", {Button("Ok"), Button("Cancel", AlertAction::Cancel)});
    cancel.escapeButton = 1;
    overlay.Present(std::move(cancel));
    overlay.Key("Escape");
    queue.Drain();
    EXPECT_EQ(std::vector<std::string>{"Cancel:"}, answers);

    OverlayPanel prompt = Alert("update", {Button("Ok")});
    prompt.kind = OverlayPanel::Kind::UpdatePrompt;
    prompt.escapeDismisses = true;
    overlay.Present(std::move(prompt));
    overlay.Key("Escape");
    queue.Drain();
    EXPECT_FALSE(overlay.IsOpen());
    EXPECT_EQ(std::vector<std::string>{"Cancel:"}, answers) << "closed without pressing Ok";

    overlay.Present(Alert("stuck", {Button("Ok")}));
    overlay.Key("Escape");
    EXPECT_TRUE(overlay.IsOpen());
}

TEST_F(OverlayFixture, LockedButtonsAndCountdownRunOnTheClock) {
    int ended = 0;
    OverlayPanel video;
    video.kind = OverlayPanel::Kind::Video;
    video.countdown = 15.0;
    video.onCountdownEnd = [&] { ++ended; };
    video.buttons.push_back(Button("Close", AlertAction::Cancel));
    overlay.Present(std::move(video));
    // At 14.9 s Close is refused and 0.1 s of countdown is left. Two Updates past 15 s queue
    // onCountdownEnd only once.
    now += 14.9;
    overlay.Update();
    EXPECT_FALSE(overlay.Press(0));
    EXPECT_NEAR(0.1, overlay.CountdownLeft(), 1e-9);
    now += 0.1;
    overlay.Update();
    overlay.Update();
    queue.Drain();
    EXPECT_EQ(1, ended);
    EXPECT_TRUE(overlay.Press(0));

    OverlayPanel ad;
    ad.kind = OverlayPanel::Kind::Interstitial;
    ad.buttonsAfter = 5.0;
    ad.buttons.push_back(Button("Close", AlertAction::Cancel));
    overlay.Present(std::move(ad));
    // The lock counts from presentation, with no Update needed: 4 s after Present, 1 s remains,
    // and at exactly 5 s Press works. The interstitial has no countdown callback, so `ended` stays
    // 1.
    now += 4.0;
    EXPECT_FALSE(overlay.Press(0));
    EXPECT_NEAR(1.0, overlay.ButtonsLockedFor(), 1e-9);
    now += 1.0;
    EXPECT_TRUE(overlay.Press(0));
    queue.Drain();
    EXPECT_EQ(1, ended);
}

TEST_F(OverlayFixture, ATouchPressesTheButtonItBeganAndEndedOn) {
    overlay.Present(Alert("two", {Button("Left"), Button("Right")}));
    const std::vector<Overlay::Box> boxes = overlay.ButtonBoxes(800.0f, 450.0f);
    ASSERT_EQ(2u, boxes.size());
    const Overlay::Box& right = boxes[1];
    const float cx = right.x + right.w / 2;
    const float cy = right.y + right.h / 2;
    // Began on one button and ended on the other: nothing.
    overlay.TouchBegan(boxes[0].x + 2, boxes[0].y + 2);
    overlay.TouchEnded(cx, cy);
    EXPECT_TRUE(overlay.IsOpen());
    // Outside every button: taken, nothing pressed.
    EXPECT_TRUE(overlay.TouchBegan(5.0f, 5.0f));
    overlay.TouchEnded(5.0f, 5.0f);
    EXPECT_TRUE(overlay.IsOpen());
    overlay.TouchBegan(cx, cy);
    overlay.TouchEnded(cx, cy);
    queue.Drain();
    EXPECT_EQ(std::vector<std::string>{"Right:"}, answers);
    EXPECT_FALSE(overlay.TouchBegan(cx, cy));
}

TEST_F(OverlayFixture, ScriptedResponderAnswersEachPanelOnceWhenItsButtonsWork) {
    ScriptedResponder responder;
    responder.Attach(overlay);
    // The responder answers by button title. "Go" is pressed with "42" as its field text, and the
    // answer has arrived once the queue is drained.
    responder.Add("Go", "42");
    OverlayPanel field = Alert("Channel", {Button("Cancel", AlertAction::Cancel), Button("Go")});
    field.hasTextField = true;
    field.numberPad = true;
    overlay.Present(std::move(field));
    queue.Drain();
    EXPECT_EQ(std::vector<std::string>{"Go:42"}, answers);

    OverlayPanel ad;
    ad.title = "ad";
    ad.kind = OverlayPanel::Kind::Interstitial;
    ad.buttonsAfter = 3.0;
    ad.buttons.push_back(Button("Close", AlertAction::Cancel));
    responder.Add("Close");
    overlay.Present(std::move(ad));
    // An Update before 3 s leaves the ad open; the first Update at 3 s presses Close.
    overlay.Update();
    EXPECT_TRUE(overlay.IsOpen()) << "not asked while the close is locked";
    now += 3.0;
    overlay.Update();
    EXPECT_FALSE(overlay.IsOpen());

    overlay.Present(Alert("unanswered", {Button("Ok")}));
    overlay.Update();
    overlay.Update();
    EXPECT_TRUE(overlay.IsOpen());
    // Seen lists each panel once, answered or not, even though the unanswered panel went through
    // two Updates.
    EXPECT_EQ((std::vector<std::string>{"Channel", "ad", "unanswered"}), responder.Seen());
}

TEST_F(OverlayFixture, BannerTakesNoInput) {
    overlay.SetBanner(true, "house ad", 320.0f, 50.0f);
    EXPECT_TRUE(overlay.BannerShown());
    // TouchBegan and Key return false with only the banner shown, so the game gets the input.
    EXPECT_FALSE(overlay.TouchBegan(400.0f, 440.0f));
    EXPECT_FALSE(overlay.Key("Escape"));
}

// A list shows as many rows as fit between its title and its Done button:
// seven on a 16:9 screen, fewer on a wide and short one, never one under the
// button.
TEST_F(OverlayFixture, AListShowsTheRowsThatFitAboveItsButton) {
    OverlayPanel p;
    p.kind = OverlayPanel::Kind::List;
    p.title = "Leaderboards";
    // Twelve rows, more than kListRows, so the count shown is limited by the room available.
    p.rows.assign(12, "SPEED   #1   Tester   1200");
    p.buttons = {{"Done", AlertAction::Default, nullptr}};
    overlay.Present(std::move(p));
    overlay.Update();
    // The heights are about 449.8 units (16:9) and 600 (4:3), and both fit kListRows. 2436x1125
    // gives about 369.5 units, which fits six.
    EXPECT_EQ(Overlay::kListRows, overlay.ListRowsShown(800.0f, 800.0f * 750 / 1334));
    EXPECT_EQ(Overlay::kListRows, overlay.ListRowsShown(800.0f, 800.0f * 768 / 1024));
    const int wide = overlay.ListRowsShown(800.0f, 800.0f * 1125 / 2436);
    EXPECT_EQ(6, wide);
}

// Two fingers at once, one come down on the banner and one on the game: each
// stays with what it came down on, wherever it moves, until it lifts; with
// the banner gone a finger on its place is the game's.
TEST_F(OverlayFixture, AFingerIsTheBannersOnlyWhenItCameDownOnIt) {
    using Phase = Overlay::TouchPhase;
    // A phone's 320 x 50 banner on the 800-unit screen: x 240..560, y 0..50.
    overlay.SetBanner(true, "ad", 320.0f, 50.0f);
    struct Step {
        Phase phase;
        float x, y;
        bool banner;
    };
    // Who owns a touch is decided when it begins: x 240..560 and y 0..50, edges included (239
    // misses, 560,50 hits). Later Moved, Ended and Cancelled steps follow that decision wherever
    // the finger is, and a Moved with no Began is the game's.
    const Step steps[] = {
        {Phase::Began, 400.0f, 20.0f, true},    // on the banner
        {Phase::Began, 400.0f, 300.0f, false},  // on the game
        {Phase::Moved, 400.0f, 80.0f, true},    // the banner's finger, now off it
        {Phase::Moved, 380.0f, 290.0f, false},  // the game's
        {Phase::Ended, 400.0f, 85.0f, true},    // the banner's lifts off it
        {Phase::Moved, 390.0f, 30.0f, false},   // the game's, now over the banner
        {Phase::Ended, 392.0f, 28.0f, false},   // and lifted there
        {Phase::Began, 239.0f, 25.0f, false},   // beside it
        {Phase::Cancelled, 239.0f, 25.0f, false},
        {Phase::Began, 560.0f, 50.0f, true},  // on its corner
        {Phase::Cancelled, 560.0f, 50.0f, true},
        {Phase::Moved, 400.0f, 20.0f, false},  // a finger nobody saw come down
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(s.phase) << " " << s.x << "," << s.y);
        EXPECT_EQ(s.banner, overlay.BannerTakes(s.phase, s.x, s.y));
    }
    // Once the banner is hidden, even a Began inside its old area goes to the game.
    overlay.SetBanner(false, "ad", 320.0f, 50.0f);
    EXPECT_FALSE(overlay.BannerTakes(Phase::Began, 400.0f, 20.0f)) << "no banner shown";
    EXPECT_FALSE(overlay.BannerTakes(Phase::Ended, 400.0f, 20.0f));
}

}  // namespace
