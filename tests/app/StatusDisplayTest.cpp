/*
 * Checks what the main window shows for the host selected in the status list: its last update
 * time, the address it points to and the traffic light. Each test starts the window from the same
 * three hosts, drives it with selections and ticks, and reads fake controls that count writes as
 * well as hold values. The light compares the host's confirmed address with the text in the
 * current-address field, so a test either lets a tick fill that field or sets it before selecting.
 */
#include "MainWindowFixture.h"

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using platform::Picture;

class StatusDisplay : public MainWindowFixture {
protected:
    void SetUp() override {
        WriteSettings("[config]\nconnection=1\n"
                      "[alpha]\npassword=a\nlastupdate=Mar 5 2003 14:07\npointsto=10.0.0.7\nlasttried=10.0.0.7\n"
                      "[bravo]\npassword=b\n"
                      "[loop]\npointsto=127.0.0.1\nlasttried=127.0.0.1\n");
        SetAddress("10.0.0.7");
        Start();
    }
};

TEST_F(StatusDisplay, BeforeAnySelectionTheTicksChangeNothing) {
    Tick();
    Tick();
    EXPECT_EQ(controls.txtLastUpdate.writes, 0);
    EXPECT_EQ(controls.txtPointsTo.writes, 0);
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightUnlit);
}

TEST_F(StatusDisplay, TicksRewriteNoFieldAndNoLightThatShowsWhatItShouldAlready) {
    controls.lstStatusHosts.UserSelect("alpha");
    Tick();
    // The counts start after the first tick has filled everything, so a later rise means that the
    // same content was written again.
    const int address = controls.txtCurrentIP.writes;
    const int lastUpdate = controls.txtLastUpdate.writes;
    const int pointsTo = controls.txtPointsTo.writes;
    const int light = controls.imgStatus.shows;
    Tick();
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.writes, address);
    EXPECT_EQ(controls.txtLastUpdate.writes, lastUpdate);
    EXPECT_EQ(controls.txtPointsTo.writes, pointsTo);
    EXPECT_EQ(controls.imgStatus.shows, light);

    // Proves that the skipped writes come from a comparison. Alpha turns red and not yellow
    // because bravo, started by the first tick and still unanswered, is the one in flight.
    SetAddress("10.0.0.8");
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "10.0.0.8");
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightRed);
}

TEST_F(StatusDisplay, SelectingAHostShowsItAtOnce) {
    controls.txtCurrentIP.SetText("10.0.0.7");
    controls.lstStatusHosts.UserSelect("alpha");
    EXPECT_EQ(controls.txtLastUpdate.Text(), "Mar 5 2003 14:07");
    EXPECT_EQ(controls.txtPointsTo.Text(), "10.0.0.7");
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightGreen);

    controls.lstStatusHosts.UserSelect("bravo");
    // Bravo has neither key in the file, so both fields show their default words.
    EXPECT_EQ(controls.txtLastUpdate.Text(), "Never");
    EXPECT_EQ(controls.txtPointsTo.Text(), "Nothing");
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightRed);
}

TEST_F(StatusDisplay, TheLightFollowsTheInFlightStateThenTheConfirmedAddress) {
    struct Case {
        const char* name;
        std::string selected;
        std::string current;
        std::string inFlightFor; // empty: nothing in flight
        Picture light;
    };
    const Case cases[] = {
        {"in flight for the selected host", "alpha", "10.0.0.7", "alpha", Picture::TrafficLightYellow},
        {"in flight for another host", "alpha", "10.0.0.7", "bravo", Picture::TrafficLightGreen},
        {"confirmed address is current", "alpha", "10.0.0.7", "", Picture::TrafficLightGreen},
        {"confirmed address is old", "alpha", "10.0.0.8", "", Picture::TrafficLightRed},
        {"nothing confirmed", "bravo", "10.0.0.7", "", Picture::TrafficLightRed},
        {"loopback confirmed while loopback is current", "loop", "127.0.0.1", "", Picture::TrafficLightGreen},
        {"exact text only", "alpha", "10.0.0.07", "", Picture::TrafficLightRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls.txtCurrentIP.SetText(c.current);
        // Clears the previous row's flight. Field and flight must both be set before the
        // selection, which is what redraws the light here.
        window->Update = {};
        if (!c.inFlightFor.empty()) {
            window->Update.Begin(c.inFlightFor);
        }
        controls.lstStatusHosts.UserSelect(c.selected);
        EXPECT_EQ(controls.imgStatus.picture, c.light);
    }
}

TEST_F(StatusDisplay, AHostInFlightShowsYellowWithItsNewAttemptTimeThenGreen) {
    clock.now = {2026, 12, 22, 9, 30};
    controls.lstStatusHosts.UserSelect("bravo");
    Tick(); // the update tick starts bravo; the status tick shows it
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightYellow);
    EXPECT_EQ(controls.txtLastUpdate.Text(), "Dec 22 2026 09:30");
    // The answer comes between ticks; the next tick's refresh then shows the address it stored.
    ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "1015"));
    Tick();
    EXPECT_EQ(controls.txtPointsTo.Text(), "10.0.0.7");
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightGreen);
}

TEST_F(StatusDisplay, WithoutASelectionTheLastContentStays) {
    controls.txtCurrentIP.SetText("10.0.0.7");
    controls.lstStatusHosts.UserSelect("alpha");
    // Index -1 clears the selection.
    controls.lstStatusHosts.UserSelect(-1);
    Tick();
    EXPECT_EQ(controls.txtPointsTo.Text(), "10.0.0.7");
    EXPECT_EQ(controls.imgStatus.picture, Picture::TrafficLightGreen);
}

} // namespace
} // namespace quorvik::test
